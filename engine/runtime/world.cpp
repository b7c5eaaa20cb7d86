#include "engine/runtime/world.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <unordered_set>

#include "engine/content/asset_database.h"
#include "engine/content/scene_manager.h"
#include "engine/debug/assert.h"
#include "engine/platform/log.h"
#include "engine/routines/routine_scheduler.h"
#include "engine/runtime/world_local.h"
#include "engine/scene/transform.h"

namespace engine
{
namespace detail
{
constinit thread_local World* t_currentWorld = nullptr;

uint32_t NextWorldLocalId()
{
    static std::atomic<uint32_t> next{0};
    return next.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace detail

namespace
{
// The head of this thread's list of live worlds, most recently current first.
constinit thread_local World* t_newestLive = nullptr;
// Serials only tell worlds apart (handles compare them), so their order across threads does
// not matter; 0 stays "no world".
std::atomic<uint32_t> s_nextSerial{1};

// Uses the path given at build time if there is one, else a relative path that depends on the
// working directory.
std::string DefaultAssetsRoot()
{
#ifdef GUARDLINE_ASSETS_DIR
    return GUARDLINE_ASSETS_DIR;
#else
    return "assets";
#endif
}
}  // namespace

World::World(WorldSettings settings) : m_settings(std::move(settings))
{
    m_serial = s_nextSerial.fetch_add(1, std::memory_order_relaxed);
    if (m_serial == 0)
        m_serial = s_nextSerial.fetch_add(1, std::memory_order_relaxed);
    m_thread = std::this_thread::get_id();
    // The generator carries on from the one the constructing thread draws from now, so that a
    // seed set before the world is built holds for the world.
    m_randomState = Random::state();
    MakeCurrent();
    if (m_settings.assetsPath.empty())
        m_settings.assetsPath = DefaultAssetsRoot();
    m_clock.fixedDeltaTime = m_settings.fixedDeltaTime;
    m_clock.maximumDeltaTime = m_settings.maximumDeltaTime;
    m_input.SetMaxTouches(m_settings.maxTouches);
    m_input.SetScreenSize(m_settings.screenWidth, m_settings.screenHeight);
    m_prefs = std::make_unique<PreferenceStore>(m_settings.dataPath);
    m_routines = std::make_unique<RoutineScheduler>(*this);
    m_assets = std::make_unique<AssetDatabase>(*this, m_settings.assetsPath);
    m_scenes = std::make_unique<SceneManagerState>(*this);
    m_persistentScene = m_scenes->CreateScene("DontDestroyOnLoad");
}

World::~World()
{
    ENGINE_ASSERT(std::this_thread::get_id() == m_thread, "world: destroyed on another thread than its own");
    ENGINE_ASSERT(!m_inFrame, "world: destroyed from inside its own frame");
    MakeCurrent();
    m_inTeardown = true;
    // Roots first; each teardown takes its subtree (children first).
    while (!m_objects.empty())
    {
        GameObject* root = m_objects.back().get();
        while (root->transform().parent())
            root = &root->transform().parent()->gameObject();
        TearDown(root);
    }
    m_routines->Clear();
    m_scenes.reset();
    m_assets.reset();
    // Systems go in reverse order of creation: later systems may use earlier ones.
    while (!m_systems.empty())
        m_systems.pop_back();
    m_systemsByType.clear();
    DestroyLocals();
    ENGINE_ASSERT(m_transformChanges.liveTransforms() == 0,
                  "world: a transform of this world outlives it (owned outside its objects and systems)");

    // Leave this thread's list; its most recently current live world (if any) takes over.
    if (m_olderLive)
        m_olderLive->m_newerLive = m_newerLive;
    if (m_newerLive)
        m_newerLive->m_olderLive = m_olderLive;
    else if (t_newestLive == this)
        t_newestLive = m_olderLive;
    if (detail::t_currentWorld == this)
    {
        detail::t_currentWorld = t_newestLive;
        Random::Bind(t_newestLive ? &t_newestLive->m_randomState : nullptr);
    }
}

void World::MakeCurrent()
{
    ENGINE_ASSERT(std::this_thread::get_id() == m_thread, "world: used from another thread than its own");
    if (detail::t_currentWorld == this)
        return;
    detail::t_currentWorld = this;
    Random::Bind(&m_randomState);
    // Move to the front of the thread's list (or join it).
    if (t_newestLive == this)
        return;
    if (m_olderLive)
        m_olderLive->m_newerLive = m_newerLive;
    if (m_newerLive)
        m_newerLive->m_olderLive = m_olderLive;
    m_newerLive = nullptr;
    m_olderLive = t_newestLive;
    if (t_newestLive)
        t_newestLive->m_newerLive = this;
    t_newestLive = this;
}

void* World::AddLocal(uint32_t id, void* value, void (*destroy)(void*))
{
    ENGINE_ASSERT(FindLocal(id) == nullptr, "world: a per-world value made twice");
    if (m_locals.size() <= id)
        m_locals.resize(static_cast<size_t>(id) + 1, nullptr);
    m_locals[id] = value;
    m_localOrder.push_back({id, value, destroy});
    return value;
}

void World::DestroyLocals()
{
    // Newest first; a value's destructor may still reach (or even make) another one, so the
    // list is popped one at a time rather than walked.
    while (!m_localOrder.empty())
    {
        const LocalEntry entry = m_localOrder.back();
        m_localOrder.pop_back();
        m_locals[entry.id] = nullptr;
        entry.destroy(entry.value);
    }
    m_locals.clear();
}

// ---- Object table ----

void World::RegisterObject(Object* object)
{
    uint32_t index;
    if (!m_freeSlots.empty())
    {
        index = m_freeSlots.back();
        m_freeSlots.pop_back();
    }
    else
    {
        index = static_cast<uint32_t>(m_slots.size());
        m_slots.push_back({});
    }
    m_slots[index].object = object;
    object->m_objectId = ObjectId{m_serial, index, m_slots[index].generation};
    object->m_world = this;
    object->m_instanceId = m_nextInstanceId++;
}

void World::ReleaseObject(Object* object)
{
    const ObjectId& id = object->m_objectId;
    if (id.world == m_serial && id.index < m_slots.size() && m_slots[id.index].object == object)
    {
        m_slots[id.index].object = nullptr;
        ++m_slots[id.index].generation;
        m_freeSlots.push_back(id.index);
    }
    object->m_destroyed = true;
    m_transformChanges.HierarchyChanged();
    if (auto* c = dynamic_cast<Component*>(object))
    {
        if (c->m_updateIndex >= 0 && static_cast<size_t>(c->m_updateIndex) < m_components.size() &&
            m_components[static_cast<size_t>(c->m_updateIndex)] == c)
        {
            m_components[static_cast<size_t>(c->m_updateIndex)] = nullptr;
            ++m_deadComponents;
        }
        c->m_updateIndex = -1;
        for (int phase = 0; phase < 3; ++phase)
        {
            const int at = c->m_phaseIndex[phase];
            if (at >= 0 && static_cast<size_t>(at) < m_phaseLists[phase].size() &&
                m_phaseLists[phase][static_cast<size_t>(at)] == c)
                m_phaseLists[phase][static_cast<size_t>(at)] = nullptr;
            c->m_phaseIndex[phase] = -1;
        }
        // Null the entry rather than erase it: tearing down many unstarted components (a scene
        // reload) would otherwise cost quadratic time.
        if (c->m_unstartedIndex >= 0 && static_cast<size_t>(c->m_unstartedIndex) < m_unstarted.size() &&
            m_unstarted[static_cast<size_t>(c->m_unstartedIndex)] == c)
            m_unstarted[static_cast<size_t>(c->m_unstartedIndex)] = nullptr;
        c->m_unstartedIndex = -1;
    }
}

Object* World::Resolve(uint32_t index, uint32_t generation) const
{
    if (index >= m_slots.size())
        return nullptr;
    const Slot& slot = m_slots[index];
    // The destroyed flag is tested as well because TearDown sets it before it frees the slot;
    // handles already read null while OnDestroy handlers run.
    if (slot.generation != generation || !slot.object || slot.object->m_destroyed)
        return nullptr;
    return slot.object;
}

void World::RegisterComponent(Component* component)
{
    RegisterObject(component);
    m_transformChanges.HierarchyChanged();
    component->m_updateIndex = static_cast<int>(m_components.size());
    m_components.push_back(component);
    // Stamped components know their class's table already; others look it up by their type.
    if (!component->m_castTable)
        component->m_castTable = detail::CastTableFor(typeid(*component));
    for (int phase = 0; phase < 3; ++phase)
    {
        if (!(component->m_phaseHooks & (1u << phase)))
            continue;
        component->m_phaseIndex[phase] = static_cast<int>(m_phaseLists[phase].size());
        m_phaseLists[phase].push_back(component);
    }
}

void World::NotifyActivated(Component* component)
{
    // The index test keeps a component from being queued twice when it is enabled repeatedly
    // before its Start; one that has started is not queued again.
    if (!component->m_started && component->m_unstartedIndex < 0)
    {
        component->m_unstartedIndex = static_cast<int>(m_unstarted.size());
        m_unstarted.push_back(component);
    }
}

GameObject* World::CreateGameObject(std::string name)
{
    GameObject* go = CreateGameObjectInactive(std::move(name), m_scenes->ActiveHandle());
    // The flags can be set directly, without ActivateLoaded, because the new object holds just its
    // Transform, which has no Awake or Start to receive.
    go->m_suspended = false;
    go->m_activeInHierarchy = true;
    go->m_everActive = true;
    return go;
}

GameObject* World::CreateGameObjectInactive(std::string name, SceneHandle scene)
{
    std::unique_ptr<GameObject> owned(new GameObject());
    GameObject* go = owned.get();
    go->m_name = std::move(name);
    RegisterObject(go);
    go->m_ownerIndex = m_objects.size();
    m_objects.push_back(std::move(owned));
    go->m_scene = scene;
    go->m_suspended = true;
    go->m_activeInHierarchy = false;
    auto transform = std::make_unique<Transform>();
    transform->BindChanges(m_transformChanges);
    detail::ComponentHooks::Stamp(*transform);
    go->m_transform = transform.get();
    transform->m_awakened = true;
    transform->m_started = true;
    go->AttachComponent(std::move(transform), false);
    return go;
}

void World::ActivateLoaded(const std::vector<GameObject*>& objects)
{
    for (GameObject* go : objects)
        if (go && !go->IsDestroyed())
            go->m_suspended = false;
    // First decide who is active (a child may come before its parent in the file), then run
    // the lifecycle per object in file order.
    std::unordered_set<const GameObject*> loaded(objects.begin(), objects.end());
    // Walks up from an object through its parents. Loaded ones must be active themselves; the
    // first ancestor from outside the set settles the answer. A loaded child under a loaded,
    // inactive parent gives false.
    auto activeChain = [&loaded](const GameObject* go)
    {
        for (const Transform* t = &go->transform(); t; t = t->parent())
        {
            const GameObject& g = t->gameObject();
            if (!loaded.count(&g))
                return g.m_activeInHierarchy;  // an existing parent decides for its subtree
            if (!g.m_activeSelf)
                return false;
        }
        return true;
    };
    std::vector<GameObject*> toActivate;
    for (GameObject* go : objects)
        if (go && !go->IsDestroyed() && activeChain(go))
            toActivate.push_back(go);
    // All flags are set before the first Awake, so a handler that looks at another loaded object
    // sees its final state.
    for (GameObject* go : toActivate)
        go->m_activeInHierarchy = true;
    for (GameObject* go : toActivate)
    {
        // Checked again because a handler of an earlier object may have destroyed or deactivated
        // this one.
        if (go->IsDestroyed() || !go->m_activeInHierarchy)
            continue;
        go->m_everActive = true;
        // Indexed, with the size read on each turn: Awake may add components, which can move the
        // array, and the added ones are visited too.
        for (size_t i = 0; i < go->m_components.size(); ++i)
        {
            Component* c = go->m_components[i].get();
            if (c->IsDestroyed() || !go->m_activeInHierarchy)
                continue;
            if (!c->m_awakened)
            {
                c->m_awakened = true;
                c->Awake();
            }
            // Tested after Awake, which may have disabled the component or deactivated its object.
            // NotifyActivated then queues it for Start in RunStarts.
            if (c->m_enabled && !c->m_enableDelivered && go->m_activeInHierarchy && !c->IsDestroyed())
            {
                c->m_enableDelivered = true;
                c->OnEnable();
                NotifyActivated(c);
            }
        }
    }
}

void World::Destroy(Object* object, double delaySeconds)
{
    if (!object || object->m_destroyed)
        return;
    ENGINE_ASSERT(object->m_world == this, "world: Destroy of an object of another world");
    if (auto* t = dynamic_cast<Transform*>(object))
        object = &t->gameObject();
    const double due = m_clock.time + std::max(0.0, delaySeconds);
    object->m_destroyTime = object->m_destroyPending ? std::min(object->m_destroyTime, due) : due;
    object->m_destroyPending = true;
    m_pendingDestroy.push_back({object->GetObjectId(), due});
    m_earliestDue = std::min(m_earliestDue, due);
}

bool World::IsGoingAway(const Component& component) const
{
    // The common case, asked for every trigger message: no destruction is due and no teardown
    // is under way, so no object on the parent chain can be going (a finished teardown has
    // freed its objects).
    if (m_teardownDepth == 0 && m_clock.time + 1e-9 < m_earliestDue)
        return component.m_destroyed;
    const auto due = [this](const Object& o)
    { return o.m_destroyed || (o.m_destroyPending && o.m_destroyTime <= m_clock.time + 1e-9); };
    if (due(component))
        return true;
    for (const Transform* t = &component.transform(); t; t = t->parent())
        if (due(t->gameObject()))
            return true;
    return false;
}

void World::DestroyImmediate(Object* object)
{
    if (!object || object->m_destroyed)
        return;
    ENGINE_ASSERT(object->m_world == this, "world: DestroyImmediate of an object of another world");
    if (auto* t = dynamic_cast<Transform*>(object))
        object = &t->gameObject();
    if (auto* go = dynamic_cast<GameObject*>(object))
        TearDown(go);
    else if (auto* c = dynamic_cast<Component*>(object))
        DestroyComponentNow(c);
}

void World::DestroyComponentNow(Component* c)
{
    if (c->m_destroyed)
        return;
    c->m_destroyPending = true;
    // OnDisable is sent if an OnEnable was delivered before, and the flag is cleared first so the
    // pair isn't closed twice.
    if (c->m_enableDelivered)
    {
        c->m_enableDelivered = false;
        c->OnDisable();
    }
    // A component that never woke gets no OnDestroy.
    if (c->m_awakened)
        c->OnDestroy();
    // Comes after the handlers, so routines they start on this component end as well, and before
    // the component is freed, since the scheduler finds its routines by pointer.
    m_routines->StopAllOf(*c);
    GameObject* go = c->m_gameObject;
    ReleaseObject(c);
    auto& list = go->m_components;
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->get() == c)
        {
            // Erasing the owning pointer deletes the component, so it must already be out of the
            // world's lists.
            list.erase(it);
            break;
        }
}

void World::TearDown(GameObject* go)
{
    if (go->m_destroyed)
        return;
    struct Depth
    {
        int& depth;
        explicit Depth(int& d) : depth(d) { ++depth; }
        ~Depth() { --depth; }
    } depth(m_teardownDepth);
    go->m_destroyed = true;  // from here on handles read it as gone; re-entrant calls stop here
    go->m_destroyPending = true;
    // Children first.
    std::vector<Transform*> children = go->transform().children();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        TearDown(&(*it)->gameObject());
    for (size_t i = 0; i < go->m_components.size(); ++i)
    {
        Component* c = go->m_components[i].get();
        if (c->m_enableDelivered)
        {
            c->m_enableDelivered = false;
            c->OnDisable();
        }
    }
    for (size_t i = 0; i < go->m_components.size(); ++i)
    {
        Component* c = go->m_components[i].get();
        if (c->m_awakened && !c->m_destroyed)
            c->OnDestroy();
        m_routines->StopAllOf(*c);
    }
    go->transform().DetachFromParent();
    for (Transform* child : go->transform().m_children)
        child->m_parent = nullptr;
    m_transformChanges.ParentLinksChanged();
    m_transformChanges.HierarchyChanged();
    go->transform().m_children.clear();
    for (auto& c : go->m_components)
    {
        m_routines->StopAllOf(*c);
        ReleaseObject(c.get());
    }
    // Free the slot of the object itself (m_destroyed is already set, so do it by hand).
    const ObjectId& id = go->m_objectId;
    if (id.index < m_slots.size() && m_slots[id.index].object == go)
    {
        m_slots[id.index].object = nullptr;
        ++m_slots[id.index].generation;
        m_freeSlots.push_back(id.index);
    }
    // Swap-remove from the owning list.
    size_t index = go->m_ownerIndex;
    std::unique_ptr<GameObject> owned = std::move(m_objects[index]);
    if (index + 1 != m_objects.size())
    {
        m_objects[index] = std::move(m_objects.back());
        m_objects[index]->m_ownerIndex = index;
    }
    m_objects.pop_back();
    owned.reset();
}

void World::DontDestroyOnLoad(GameObject* object)
{
    if (!object || object->IsDestroyed())
        return;
    ENGINE_ASSERT(object->m_world == this, "world: DontDestroyOnLoad of an object of another world");
    if (object->transform().parent())
    {
        Log::Warning("DontDestroyOnLoad only works for root objects ('" + object->name() + "')");
        return;
    }
    SetSceneRecursive(object, m_persistentScene);
}

void World::SetSceneRecursive(GameObject* object, SceneHandle scene)
{
    // Objects store their own scene, so a move has to visit the whole subtree.
    object->m_scene = scene;
    for (Transform* child : object->transform().children())
        SetSceneRecursive(&child->gameObject(), scene);
}

// A plain name matches any active object; a path starts at a root. "Ui/Panel/Ok" looks for a root
// "Ui" and asks its transform for "Panel/Ok". With nothing after the slash, the whole text is
// compared as a name. The first match in creation order wins.
GameObject* World::Find(std::string_view name) const
{
    std::string_view first = name;
    std::string_view rest;
    if (auto slash = name.find('/'); slash != std::string_view::npos)
    {
        first = name.substr(0, slash);
        rest = name.substr(slash + 1);
    }
    for (Component* c : m_components)
    {
        auto* t = c ? c->As<Transform>() : nullptr;
        if (!t || t->IsDestroyed())
            continue;
        GameObject& go = t->gameObject();
        if (go.m_suspended || !go.activeInHierarchy())
            continue;
        if (rest.empty())
        {
            if (go.name() == name)
                return &go;
        }
        else if (!t->parent() && go.name() == first)
        {
            // If this root lacks the rest of the path, the search goes on, so another root with
            // the same name gets its turn.
            if (Transform* found = t->Find(rest); found && found->gameObject().activeInHierarchy())
                return &found->gameObject();
        }
    }
    return nullptr;
}

GameObject* World::FindWithTag(std::string_view tag) const
{
    auto all = FindGameObjectsWithTag(tag);
    return all.empty() ? nullptr : all.front();
}

// Lists active objects in creation order. It scans all components and picks out the transforms, so
// its cost grows with the whole world.
std::vector<GameObject*> World::FindGameObjectsWithTag(std::string_view tag) const
{
    std::vector<GameObject*> out;
    for (Component* c : m_components)
    {
        auto* t = c ? c->As<Transform>() : nullptr;
        if (!t || t->IsDestroyed())
            continue;
        GameObject& go = t->gameObject();
        if (go.activeInHierarchy() && go.tag() == tag)
            out.push_back(&go);
    }
    return out;
}

// Unlike the searches by name and tag, this includes inactive objects.
std::vector<GameObject*> World::GetRootObjects(SceneHandle scene) const
{
    std::vector<GameObject*> out;
    for (Component* c : m_components)
    {
        auto* t = c ? c->As<Transform>() : nullptr;
        if (!t || t->IsDestroyed() || t->parent())
            continue;
        GameObject& go = t->gameObject();
        if (go.m_scene == scene && !go.IsDestroyed())
            out.push_back(&go);
    }
    return out;
}

// Created on first use; until then RunFrame has nothing to poll.
const std::shared_ptr<HttpClient>& World::http()
{
    if (!m_http)
        m_http = std::make_shared<HttpClient>();
    return m_http;
}

// ---- Frame loop ----

void World::RunStarts()
{
    // Start may enable or create other components; they are started in the same pass.
    for (size_t i = 0; i < m_unstarted.size(); ++i)
    {
        Component* c = m_unstarted[i];
        // A component that isn't active now is passed over and stays queued for a later pass.
        if (!c || c->m_started || c->IsDestroyed() || !c->isActiveAndEnabled())
            continue;
        c->m_started = true;
        c->Start();
    }
    // Keep those that are still waiting (disabled before their first Start).
    std::vector<Component*> waiting;
    for (Component* c : m_unstarted)
    {
        if (!c)
            continue;
        // Started components leave with index -1. Waiting ones get their place in the new list,
        // which ReleaseObject needs to null the right entry.
        c->m_unstartedIndex = -1;
        if (!c->m_started && !c->IsDestroyed())
        {
            c->m_unstartedIndex = static_cast<int>(waiting.size());
            waiting.push_back(c);
        }
    }
    m_unstarted.swap(waiting);
}

void World::RunPhase(int phase)
{
    // Indexed, and bounded by the size at the start: components created during the pass (and
    // appended) wait for the next one, and the list may grow meanwhile.
    std::vector<Component*>& list = m_phaseLists[phase];
    const size_t n = list.size();
    for (size_t i = 0; i < n; ++i)
    {
        Component* c = list[i];
        // Tested right before each call, since a handler earlier in the pass may have disabled or
        // destroyed the component. One that hasn't had its Start is skipped.
        if (!c || !c->m_started || !c->m_enabled || c->m_destroyed || !c->m_gameObject->m_activeInHierarchy)
            continue;
        if (phase == 0)
            c->FixedUpdate();
        else if (phase == 1)
            c->Update();
        else
            c->LateUpdate();
    }
}

void World::RunFrame(double realDeltaSeconds)
{
    MakeCurrent();
    ENGINE_ASSERT(!m_inFrame, "world: RunFrame called from inside its own frame");
    // Cleared however the frame ends (a test's throwing assert handler unwinds through it).
    struct InFrame
    {
        bool& flag;
        explicit InFrame(bool& f) : flag(f) { flag = true; }
        ~InFrame() { flag = false; }
    } inFrame(m_inFrame);
    const double real = std::max(0.0, realDeltaSeconds);
    const double unscaled = std::min(real, m_clock.maximumDeltaTime);
    const double scaled = m_clock.gamePaused ? 0.0 : unscaled * std::max(0.0, m_clock.timeScale);
    ++m_clock.frameCount;
    m_clock.unscaledDeltaTime = unscaled;
    m_clock.deltaTime = scaled;
    m_clock.time += scaled;
    m_clock.unscaledTime += unscaled;
    m_clock.realtimeSinceStartup += real;

    // 1. Scene loads requested last frame, then completions queued by systems.
    m_scenes->ProcessPendingLoads();
    for (size_t i = 0; i < m_systems.size(); ++i)
        m_systems[i]->OnFrameStart();

    // 2. Input.
    m_input.BeginFrame();
    for (size_t i = 0; i < m_systems.size(); ++i)
        m_systems[i]->OnInput();
    if (m_http)
        m_http->Poll();

    // 3. Start, before the fixed steps: an object created by a scene load or during the last
    // frame's updates gets its Start before its first FixedUpdate, trigger message and Update.
    RunStarts();

    // 4. Fixed steps, driven by scaled time.
    m_clock.fixedAccumulator += scaled;
    constexpr double EPS = 1e-9;
    while (m_clock.fixedDeltaTime > 0 && m_clock.fixedAccumulator + EPS >= m_clock.fixedDeltaTime)
    {
        m_clock.fixedAccumulator -= m_clock.fixedDeltaTime;
        m_clock.inFixedStep = true;
        m_clock.fixedTime += m_clock.fixedDeltaTime;
        RunPhase(0);
        for (size_t i = 0; i < m_systems.size(); ++i)
            m_systems[i]->OnFixedStep(m_clock.fixedDeltaTime);
        m_clock.inFixedStep = false;
    }
    if (m_clock.fixedAccumulator < 0)
        m_clock.fixedAccumulator = 0;

    // 5. Update, in creation order. Components created during the loop wait for next frame.
    RunPhase(1);

    // 6. Routines.
    m_routines->RunPhase();

    // 7. Animation and other time-driven systems.
    for (size_t i = 0; i < m_systems.size(); ++i)
        m_systems[i]->OnAnimate(scaled, unscaled);

    // 8. LateUpdate.
    RunPhase(2);

    // 9. Render.
    if (onRender)
        onRender();
    for (size_t i = 0; i < m_systems.size(); ++i)
        m_systems[i]->OnRender();

    // 10. End of frame.
    for (size_t i = 0; i < m_systems.size(); ++i)
        m_systems[i]->OnFrameEnd();
    m_scenes->ProcessPendingUnloads();
    CompleteDestructions(false);
    CompactComponents();
}

// A quit request takes effect between frames; the frame in progress runs to its end.
void World::RunFrames(int count, double realDeltaSeconds)
{
    for (int i = 0; i < count && !m_quitRequested; ++i)
        RunFrame(realDeltaSeconds);
}

void World::CompleteDestructions(bool all)
{
    if (m_pendingDestroy.empty())
        return;
    // Destroy calls made by OnDestroy handlers join the same pass.
    std::vector<PendingDestroy> later;
    for (size_t i = 0; i < m_pendingDestroy.size(); ++i)
    {
        PendingDestroy p = m_pendingDestroy[i];
        if (!all && p.atTime > m_clock.time + 1e-9)
        {
            later.push_back(p);
            continue;
        }
        if (Object* o = Resolve(p.id.index, p.id.generation))
            DestroyImmediate(o);
    }
    m_pendingDestroy.swap(later);
    m_earliestDue = std::numeric_limits<double>::infinity();
    for (const PendingDestroy& p : m_pendingDestroy)
        m_earliestDue = std::min(m_earliestDue, p.atTime);
}

// Runs when at least 256 entries are dead and they make up a quarter of the list: 256 suffice
// among 1000 entries, but 2000 entries need 500.
void World::CompactComponents()
{
    // Tombstones keep indices stable during a frame; squeeze them out once many pile up.
    if (m_deadComponents < 256 || m_deadComponents * 4 < m_components.size())
        return;
    size_t out = 0;
    for (size_t i = 0; i < m_components.size(); ++i)
    {
        Component* c = m_components[i];
        if (!c)
            continue;
        c->m_updateIndex = static_cast<int>(out);
        // The write position never passes the read position, so no unread entry is overwritten and
        // creation order is kept.
        m_components[out++] = c;
    }
    m_components.resize(out);
    m_deadComponents = 0;
    for (int phase = 0; phase < 3; ++phase)
    {
        std::vector<Component*>& list = m_phaseLists[phase];
        size_t kept = 0;
        for (Component* c : list)
        {
            if (!c)
                continue;
            // The stored phase index must follow the move, or ReleaseObject would no longer find
            // the entry to null.
            c->m_phaseIndex[phase] = static_cast<int>(kept);
            list[kept++] = c;
        }
        list.resize(kept);
    }
}

// ---- Application notifications ----

void World::SendApplicationPause(bool paused)
{
    MakeCurrent();
    // Fixed at the start, so components created by a handler don't get this notification. Disabled
    // and unstarted components do get it, as long as their object is active.
    const size_t n = m_components.size();
    for (size_t i = 0; i < n; ++i)
    {
        Component* c = m_components[i];
        if (c && !c->m_destroyed && c->m_gameObject->m_activeInHierarchy)
            c->OnApplicationPause(paused);
    }
}

void World::SendApplicationQuit()
{
    MakeCurrent();
    // The notification goes out once; later calls change nothing.
    if (m_quitSent)
        return;
    m_quitSent = true;
    // Makes RunFrames stop before its next frame.
    m_quitRequested = true;
    const size_t n = m_components.size();
    for (size_t i = 0; i < n; ++i)
    {
        Component* c = m_components[i];
        if (c && !c->m_destroyed && c->m_gameObject->m_activeInHierarchy)
            c->OnApplicationQuit();
    }
}

// ---- Static helpers ----

GameObject* CreateGameObject(std::string name)
{
    // With no current world this returns null, and the three helpers below do nothing.
    World* w = World::Current();
    return w ? w->CreateGameObject(std::move(name)) : nullptr;
}

// The helpers act on the object's own world: an object's destruction is queued where its id
// means something, whichever world is current.
void Destroy(Object* object, double delaySeconds)
{
    if (object)
        object->GetWorld().Destroy(object, delaySeconds);
}

void DestroyImmediate(Object* object)
{
    if (object)
        object->GetWorld().DestroyImmediate(object);
}

void DontDestroyOnLoad(GameObject* object)
{
    if (object)
        object->GetWorld().DontDestroyOnLoad(object);
}

}  // namespace engine
