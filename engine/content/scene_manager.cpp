/*
 * Keeps the list of scenes of one world and carries out their loading and unloading. Requests are
 * queued first; ProcessPendingLoads and ProcessPendingUnloads later take the queues and do the
 * work, while LoadSceneNow works at once. A load goes from a parsed content file to a new record,
 * then to built objects, their activation and at last the sceneLoaded event. Records stay after an
 * unload with their loaded flag cleared, so a Scene value kept by a caller can still be checked by
 * its handle. The SceneManager statics forward to the current world and do nothing, or give an
 * empty result, without one.
 */
#include "engine/content/scene_manager.h"

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/content/asset_database.h"
#include "engine/content/content_cache.h"
#include "engine/content/content_loader.h"
#include "engine/platform/log.h"
#include "engine/runtime/world.h"

namespace engine
{
// ---- Scene ----

bool Scene::IsValid() const
{
    // An unloaded scene fails here for good: loading a scene of the same name again makes a new
    // record with a new handle, so old Scene values do not come back to life.
    World* world = World::Current();
    return handle != 0 && world && world->scenes().NameOf(handle) && world->scenes().IsLoaded(handle);
}

bool Scene::isLoaded() const
{
    return IsValid();
}

std::vector<GameObject*> Scene::GetRootGameObjects() const
{
    World* world = World::Current();
    if (!world || !IsValid())
        return {};
    return world->GetRootObjects(handle);
}

// ---- AsyncOperation ----

void AsyncOperation::OnCompleted(std::function<void()> callback)
{
    if (!callback)
        return;
    // An operation without a callback list was never queued, so there is nothing to wait for. A
    // callback added from inside another callback also runs at once, because m_done is set before
    // the callbacks are called.
    if (isDone() || !m_callbacks)
    {
        callback();
        return;
    }
    m_callbacks->push_back(std::move(callback));
}

// ---- SceneManagerState ----

struct SceneManagerState::Impl
{
    // Found by handle through Find. A pointer to a record is good only until the next record is
    // added (a load, CreateScene or the first ModelScene call), since the vector may then move its
    // elements.
    struct Record
    {
        SceneHandle handle = 0;
        std::string name;
        bool loaded = false;
        bool hidden = false;  // the model scene
    };
    struct PendingLoad
    {
        std::string name;
        LoadSceneMode mode;
    };
    struct PendingUnload
    {
        SceneHandle handle;
        std::shared_ptr<AsyncOperation> operation;
    };

    explicit Impl(World& w) : world(w) {}

    Record* Find(SceneHandle handle)
    {
        for (Record& r : records)
            if (r.handle == handle)
                return &r;
        return nullptr;
    }
    const Record* Find(SceneHandle handle) const { return const_cast<Impl*>(this)->Find(handle); }
    // Scenes as the user sees them: loaded, not the persistent one, not hidden.
    bool Listed(const Record& r) const
    {
        return r.loaded && !r.hidden && r.handle != world.persistentScene();
    }
    std::vector<const Record*> ListedScenes() const
    {
        // The pointers lead into `records`: use them before anything can add a scene.
        std::vector<const Record*> out;
        for (const Record& r : records)
            if (Listed(r))
                out.push_back(&r);
        return out;
    }
    std::string ScenePath(std::string_view name) const
    {
        return world.assets().root() + "/scenes/" + std::string(name) + ".json";
    }
    // Destroys every object of a scene at once, then forgets the scene.
    void DestroySceneObjects(SceneHandle handle)
    {
        for (GameObject* root : world.GetRootObjects(handle))
            world.DestroyImmediate(root);
    }
    void AfterUnload(SceneHandle handle)
    {
        // Unloading a scene that is not active changes nothing. With scenes 2, 3 and 5 loaded and
        // 3 active, unloading 3 makes 2 active. If no listed scene is left, `active` stays 0 and
        // ActiveHandle falls back to the persistent scene.
        if (active == handle)
        {
            // Another loaded scene takes over, in load order.
            active = 0;
            for (const Record& r : records)
                if (Listed(r) && r.handle != handle)
                {
                    active = r.handle;
                    break;
                }
        }
    }

    World& world;
    // Every scene this world ever had, in load order; handles are never reused.
    std::vector<Record> records;
    // Starts at 1 because 0 means "no scene" in Scene, `active` and `modelScene`.
    SceneHandle nextHandle = 1;
    SceneHandle active = 0;
    SceneHandle modelScene = 0;
    std::vector<PendingLoad> pendingLoads;
    std::vector<PendingUnload> pendingUnloads;
};

SceneManagerState::SceneManagerState(World& world) : m_impl(std::make_unique<Impl>(world)) {}

SceneManagerState::~SceneManagerState() = default;

bool SceneManagerState::CanLoad(std::string_view name) const
{
    // A plain scene name: no folders, nothing that could leave assets/scenes/.
    if (name.empty() || name.front() == '.' || name.find_first_of("/\\:") != std::string_view::npos ||
        name.find('\0') != std::string_view::npos)
        return false;
    // A scene registered in memory needs no file, but its name must have passed the check above as
    // well.
    if (ContentCache::Instance().RegisteredScene(std::string(name)))
        return true;
    // With an error code the test answers false on a file system failure instead of throwing.
    std::error_code ec;
    return std::filesystem::is_regular_file(m_impl->ScenePath(name), ec);
}

void SceneManagerState::LoadScene(const std::string& name, LoadSceneMode mode)
{
    // Checked already here so that the error appears when the request is made. LoadSceneNow checks
    // again, as the file may have gone by the time the queue is processed.
    if (!CanLoad(name))
    {
        Log::Error("SceneManager: cannot load scene '" + name + "': no such scene (looked for " +
                   m_impl->ScenePath(name) + ")");
        return;
    }
    m_impl->pendingLoads.push_back({name, mode});
}

bool SceneManagerState::LoadSceneNow(const std::string& name, LoadSceneMode mode)
{
    Impl& s = *m_impl;
    if (!CanLoad(name))
    {
        Log::Error("SceneManager: cannot load scene '" + name + "': no such scene (looked for " +
                   s.ScenePath(name) + ")");
        return false;
    }
    // A scene made in memory shadows a file of the same name; files are parsed once per process.
    std::shared_ptr<const content::ContentFile> file = ContentCache::Instance().RegisteredScene(name);
    if (!file)
        file = ContentCache::Instance().SceneFile(s.ScenePath(name));
    // Nothing has been destroyed yet, so a file that cannot be read leaves the loaded scenes as
    // they are.
    if (!file)
        return false;

    if (mode == LoadSceneMode::Single)
    {
        // Handles are collected first, because handlers that run during the destruction may add
        // records and so move the vector.
        std::vector<SceneHandle> old;
        for (const Impl::Record& r : s.records)
            if (s.Listed(r))
                old.push_back(r.handle);
        // All old objects go before the first sceneUnloaded is sent. With A and B loaded, a
        // handler told about A finds B's objects destroyed too, though B is still marked as loaded
        // until its own turn.
        for (SceneHandle h : old)
            s.DestroySceneObjects(h);
        for (SceneHandle h : old)
        {
            Impl::Record* r = s.Find(h);
            if (!r)
                continue;
            r->loaded = false;
            // The name is copied before the event is sent: a handler that loads a scene may move
            // the records and leave `r` dangling.
            Scene gone{h, r->name};
            s.AfterUnload(h);
            sceneUnloaded.Send(gone);
        }
        // Lets the new scene become the active one below. An additive load skips this and keeps
        // the active scene if there is one.
        s.active = 0;
    }

    Impl::Record record;
    record.handle = s.nextHandle++;
    record.name = name;
    record.loaded = true;
    // The record is in place before the objects are built and activated, so their Awake can
    // already look the scene up as loaded. From here on the local copy is used, since those calls
    // may add records.
    s.records.push_back(record);
    if (s.active == 0)
        s.active = record.handle;

    std::vector<GameObject*> objects;
    objects.reserve(file->objects.size());
    std::vector<std::string> stack;
    content::Build(*file, s.world, record.handle, stack, objects);
    s.world.ActivateLoaded(objects);
    sceneLoaded.Send(Scene{record.handle, name}, mode);
    return true;
}

std::shared_ptr<AsyncOperation> SceneManagerState::UnloadSceneAsync(const std::string& name)
{
    Impl& s = *m_impl;
    // If several loaded scenes share the name, the one loaded first is taken.
    Scene scene = GetSceneByName(name);
    if (!scene.handle)
    {
        Log::Error("SceneManager: cannot unload scene '" + name + "': no loaded scene has that name");
        return nullptr;
    }
    for (const Impl::PendingUnload& p : s.pendingUnloads)
        if (p.handle == scene.handle)
            return p.operation;
    auto op = std::make_shared<AsyncOperation>();
    op->m_done = std::make_shared<bool>(false);
    op->m_callbacks = std::make_shared<std::vector<std::function<void()>>>();
    s.pendingUnloads.push_back({scene.handle, op});
    return op;
}

Scene SceneManagerState::GetActiveScene() const
{
    const Impl::Record* r = m_impl->Find(m_impl->active);
    if (!r || !m_impl->Listed(*r))
        return {};
    return Scene{r->handle, r->name};
}

bool SceneManagerState::SetActiveScene(const Scene& scene)
{
    const Impl::Record* r = m_impl->Find(scene.handle);
    if (!r || !m_impl->Listed(*r))
        return false;
    m_impl->active = r->handle;
    return true;
}

Scene SceneManagerState::GetSceneByName(std::string_view name) const
{
    for (const Impl::Record* r : m_impl->ListedScenes())
        if (r->name == name)
            return Scene{r->handle, r->name};
    return {};
}

Scene SceneManagerState::GetSceneAt(int index) const
{
    auto listed = m_impl->ListedScenes();
    if (index < 0 || static_cast<size_t>(index) >= listed.size())
        return {};
    return Scene{listed[static_cast<size_t>(index)]->handle, listed[static_cast<size_t>(index)]->name};
}

int SceneManagerState::sceneCount() const
{
    return static_cast<int>(m_impl->ListedScenes().size());
}

SceneHandle SceneManagerState::ActiveHandle() const
{
    const Impl::Record* r = m_impl->Find(m_impl->active);
    return r && m_impl->Listed(*r) ? r->handle : m_impl->world.persistentScene();
}

SceneHandle SceneManagerState::CreateScene(const std::string& name)
{
    Impl::Record record;
    record.handle = m_impl->nextHandle++;
    record.name = name;
    record.loaded = true;
    m_impl->records.push_back(record);
    return record.handle;
}

SceneHandle SceneManagerState::ModelScene()
{
    if (m_impl->modelScene == 0)
    {
        Impl::Record record;
        record.handle = m_impl->nextHandle++;
        record.name = "(template models)";
        // `loaded` stays false as well, so IsLoaded and Scene::IsValid answer false for this
        // scene.
        record.hidden = true;
        m_impl->records.push_back(record);
        m_impl->modelScene = record.handle;
    }
    return m_impl->modelScene;
}

bool SceneManagerState::IsLoaded(SceneHandle handle) const
{
    const Impl::Record* r = m_impl->Find(handle);
    return r && r->loaded;
}

const std::string* SceneManagerState::NameOf(SceneHandle handle) const
{
    // The pointer leads into the record, so copy the name if a scene may be added while it is in
    // use.
    const Impl::Record* r = m_impl->Find(handle);
    return r ? &r->name : nullptr;
}

// Requests run in the order they were made: of two single-mode loads queued in one frame both are
// carried out, and the second replaces the first.
void SceneManagerState::ProcessPendingLoads()
{
    // Loads requested while these run (from Awake, say) wait for the next frame.
    std::vector<Impl::PendingLoad> loads;
    loads.swap(m_impl->pendingLoads);
    for (const Impl::PendingLoad& load : loads)
        LoadSceneNow(load.name, load.mode);
}

void SceneManagerState::ProcessPendingUnloads()
{
    Impl& s = *m_impl;
    std::vector<Impl::PendingUnload> unloads;
    unloads.swap(s.pendingUnloads);
    for (Impl::PendingUnload& unload : unloads)
    {
        Impl::Record* r = s.Find(unload.handle);
        // A single-mode load may have removed the scene since the request. The operation still
        // completes then, but sceneUnloaded is not sent a second time.
        if (r && r->loaded)
        {
            s.DestroySceneObjects(unload.handle);
            // Re-find: a destruction handler may have loaded a scene and moved the records.
            r = s.Find(unload.handle);
            if (r)
                r->loaded = false;
            s.AfterUnload(unload.handle);
            sceneUnloaded.Send(Scene{unload.handle, r ? r->name : std::string()});
        }
        *unload.operation->m_done = true;
        // Taken out of the operation so that each callback runs once and whatever it captured is
        // released after this pass, even if a caller keeps the operation.
        auto callbacks = std::move(*unload.operation->m_callbacks);
        unload.operation->m_callbacks->clear();
        for (auto& callback : callbacks)
            callback();
    }
}

// ---- SceneManager ----

void SceneManager::LoadScene(const std::string& name, LoadSceneMode mode)
{
    if (World* w = World::Current())
        w->scenes().LoadScene(name, mode);
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(const std::string& name)
{
    World* w = World::Current();
    return w ? w->scenes().UnloadSceneAsync(name) : nullptr;
}

Scene SceneManager::GetActiveScene()
{
    World* w = World::Current();
    return w ? w->scenes().GetActiveScene() : Scene{};
}

bool SceneManager::SetActiveScene(const Scene& scene)
{
    World* w = World::Current();
    return w && w->scenes().SetActiveScene(scene);
}

Scene SceneManager::GetSceneByName(std::string_view name)
{
    World* w = World::Current();
    return w ? w->scenes().GetSceneByName(name) : Scene{};
}

int SceneManager::sceneCount()
{
    World* w = World::Current();
    return w ? w->scenes().sceneCount() : 0;
}

bool SceneManager::CanLoad(std::string_view name)
{
    World* w = World::Current();
    return w && w->scenes().CanLoad(name);
}

}  // namespace engine
