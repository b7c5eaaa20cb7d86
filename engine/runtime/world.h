// The world: owner of every scene object, component, routine, system and service of one running
// game (or one test). Its frame loop runs the phases in this order:
//
//   1. scene loads requested during the previous frame; system OnFrameStart
//   2. input: queued pointer events decide the frame's pointer state; system OnInput (UI events);
//      then the completions of finished HTTP requests, whoever started them
//   3. Start for every enabled component not yet started (before its first fixed step, trigger
//      message and Update)
//   4. fixed steps while the accumulated scaled time holds fixedDeltaTime: FixedUpdate of every
//      component, then system OnFixedStep (physics step and trigger contacts)
//   5. Update of every active, enabled component, in creation order
//   6. routines: next-frame waiters, then those whose wait has elapsed
//   7. system OnAnimate (animators, audio playback)
//   8. LateUpdate
//   9. render hook (window host only); system OnRender
//  10. system OnFrameEnd; deferred destructions and scene unloads complete
//
// Current world. Each thread has at most one current world: the one it constructed or ran last
// (RunFrame, the application notifications and MakeCurrent make a world current on the calling
// thread). When the current world is destroyed, the thread's most recently current live world
// takes its place, whatever order the worlds go in. The engine's static accessors (Time, Input,
// PlayerPrefs, SceneManager, Resources, Random, Destroy, FindObjectOfType, handles, class-wide
// state held in a WorldLocal) act on the current world of the calling thread.
//
// What a world owns, so that nothing leaks between worlds: its objects and their instance
// numbers, the change numbering of its transforms (Transform::changeCounter() and the rest), its
// random generator (a new world starts from the generator state current on the constructing
// thread, so a seed set before the world is built carries over), its systems, and the per-world
// values of every WorldLocal (class-wide events, singleton instances, counters), created on
// first use in the world and destroyed with it. A test makes a fresh world per test.
//
// Threads. A world belongs to the thread that constructs it: build it, run it and destroy it
// there (checked by ENGINE_ASSERT). Different worlds on different threads run side by side with
// nothing shared that either one writes, so N simulations scale with the cores. Safe across
// threads at the same time:
//   - constructing, running and destroying separate worlds, one per thread, including loading
//     scenes and templates, physics, animation, routines and the framework's singletons;
//   - the process-wide registries once they are filled: register every type (the executable's
//     RegisterAllTypes and the like) before the first world starts on another thread, since
//     registration itself is not synchronised;
//   - logging (engine::Log serialises its sink), engine::Event (lock-free), the HTTP worker.
// Not safe: touching one world, its objects, handles or components from any thread but its own;
// changing process-wide configuration while worlds run (the type registry, the asset-root
// defaults, the level tables of the game, the assert handler, the wall-clock offset). A value
// kept in a WorldLocal while no world is current lands in one process-wide fallback that is not
// synchronised: code without a world is main-thread code.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/events/event.h"
#include "engine/input/input.h"
#include "engine/math/random.h"
#include "engine/net/http_client.h"
#include "engine/platform/application.h"
#include "engine/platform/player_prefs.h"
#include "engine/routines/routine.h"
#include "engine/runtime/time.h"
#include "engine/runtime/world_system.h"
#include "engine/scene/component.h"
#include "engine/scene/game_object.h"

namespace engine
{
class SceneManagerState;
class AssetDatabase;
class RoutineScheduler;
class World;

namespace detail
{
// The world current on this thread (see World::Current()); constant-initialised, so reading it
// costs one thread-local load.
extern constinit thread_local World* t_currentWorld;
}  // namespace detail

struct WorldSettings
{
    std::string dataPath;    // data folder; empty keeps preferences in memory only
    std::string assetsPath;  // content root (holds scenes/ and resources/); empty: built-in
    double fixedDeltaTime = 0.02;
    double maximumDeltaTime = 1.0 / 3.0;
    int maxTouches = 5;
    int screenWidth = 1080;
    int screenHeight = 1920;
    bool headless = true;
};

class World
{
public:
    explicit World(WorldSettings settings = {});
    World(const World&) = delete;
    World& operator=(const World&) = delete;
    // Destroys every object (OnDisable, OnDestroy), then the systems.
    ~World();

    // The calling thread's current world, or nullptr (see the file comment).
    static World* Current() { return detail::t_currentWorld; }
    // Makes this world current on the calling thread, which must be the world's own (the
    // constructor does so already).
    void MakeCurrent();

    // Runs one frame of `realDeltaSeconds` real time (phases 1 to 10).
    void RunFrame(double realDeltaSeconds);
    // Runs `count` frames of exactly 1/60 s (the headless and test cadence).
    void RunFrames(int count, double realDeltaSeconds = 1.0 / 60.0);
    // Called in phase 9 (the window host draws here).
    std::function<void()> onRender;

    // ---- Objects ----
    // A new active root object in the active scene (Awake and OnEnable of later components
    // run as they are added).
    GameObject* CreateGameObject(std::string name = "GameObject");
    // A new object created inactive, for content loading: components are attached without
    // lifecycle calls until it is activated.
    GameObject* CreateGameObjectInactive(std::string name, SceneHandle scene);
    // Ends the suspension of objects made by CreateGameObjectInactive (their active flags and
    // parents set meanwhile): computes who is active and runs Awake then OnEnable per object in
    // the given (file) order.
    void ActivateLoaded(const std::vector<GameObject*>& objectsInFileOrder);
    // Destroys at the end of the frame (or `delaySeconds` of game time later). Destroying a
    // transform destroys its object.
    void Destroy(Object* object, double delaySeconds = 0);
    // Destroys at once: OnDisable, OnDestroy, children first.
    void DestroyImmediate(Object* object);
    // True when `component`, its object or one of its parents is destroyed or has a destruction
    // due this frame (Destroy without a delay, or a delay that has run out).
    bool IsGoingAway(const Component& component) const;
    // Keeps a root object (and its children) alive across every scene load and unload.
    void DontDestroyOnLoad(GameObject* object);
    // Active objects (and enabled or disabled components on them) in loaded scenes.
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;
    // First active object with that name (a path "A/B" searches from a root named A).
    GameObject* Find(std::string_view name) const;
    GameObject* FindWithTag(std::string_view tag) const;
    std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
    // Root objects of one scene, in creation order.
    std::vector<GameObject*> GetRootObjects(SceneHandle scene) const;
    size_t ObjectCount() const { return m_objects.size(); }

    // ---- Application notifications ----
    // Sends OnApplicationPause to every component on an active object.
    void SendApplicationPause(bool paused);
    // Sends OnApplicationQuit to every component on an active object (once).
    void SendApplicationQuit();
    bool quitRequested() const { return m_quitRequested; }
    void RequestQuit() { m_quitRequested = true; }
    bool quitting() const { return m_quitSent; }
    // The device's back control (Escape on a desktop, the Android back key), raised by the host.
    Event<> backPressed;
    // The platform reports low memory, raised by the host.
    Event<> lowMemory;
    void SendBackPressed() { backPressed.Send(); }
    void SendLowMemory() { lowMemory.Send(); }

    // ---- Services ----
    Clock& clock() { return m_clock; }
    const Clock& clock() const { return m_clock; }
    InputState& input() { return m_input; }
    PreferenceStore& prefs() { return *m_prefs; }
    SceneManagerState& scenes() { return *m_scenes; }
    AssetDatabase& assets() { return *m_assets; }
    RoutineScheduler& routines() { return *m_routines; }
    const WorldSettings& settings() const { return m_settings; }
    NetworkReachability& reachability() { return m_reachability; }
    // Frames per second the window host paces to; 0 or less: not set (the host follows vsync).
    int& targetFrameRate() { return m_targetFrameRate; }
    // The world's HTTP client, created on first use (it starts a worker thread). The frame loop
    // delivers its completions once per frame, right after input, so callbacks run on the main
    // thread whether or not the object that sent the request is active.
    const std::shared_ptr<HttpClient>& http();
    // True when `client` is this world's HTTP client (whose completions the frame loop delivers).
    bool DeliversHttp(const HttpClient* client) const { return client && client == m_http.get(); }
    // Process-unique number of this world (handles carry it). Never 0.
    uint32_t serial() const { return m_serial; }
    // The change numbering of this world's transforms (what Transform::changeCounter() and the
    // other static change accessors read while this world is current).
    const TransformChanges& transformChanges() const { return m_transformChanges; }
    TransformChanges& transformChanges() { return m_transformChanges; }
    // This world's random generator state (what engine::Random draws from while it is current).
    Random::State& randomState() { return m_randomState; }
    // The scene that persistent objects live in.
    SceneHandle persistentScene() const { return m_persistentScene; }

    // The system of type T, created on first use.
    template <class T>
    T& GetSystem();
    // The system of type T if it exists.
    template <class T>
    T* FindSystem() const;

    // ---- Internals shared with the rest of the engine ----
    Object* Resolve(uint32_t index, uint32_t generation) const;
    void RegisterComponent(Component* component);
    void NotifyActivated(Component* component);
    // The per-world value of the WorldLocal numbered `id`, or nullptr before its first use here.
    void* FindLocal(uint32_t id) const { return id < m_locals.size() ? m_locals[id] : nullptr; }
    // Stores `value` as the per-world value of WorldLocal `id`; `destroy` frees it when the
    // world goes (after every object and system). Returns `value`.
    void* AddLocal(uint32_t id, void* value, void (*destroy)(void*));

private:
    friend class GameObject;
    friend class Component;
    friend class Transform;
    friend class SceneManagerState;

    struct Slot
    {
        Object* object = nullptr;
        uint32_t generation = 1;
    };
    struct PendingDestroy
    {
        ObjectId id;
        double atTime;
    };

    void RegisterObject(Object* object);
    void ReleaseObject(Object* object);
    void TearDown(GameObject* object);
    void DestroyComponentNow(Component* component);
    void RunStarts();
    void RunPhase(int phase);
    void CompleteDestructions(bool all);
    void CompactComponents();
    void SetSceneRecursive(GameObject* object, SceneHandle scene);
    void DestroyLocals();

    // Declared first, so destroyed last: every transform releases its slot here, including those
    // that systems own.
    TransformChanges m_transformChanges;
    WorldSettings m_settings;
    uint32_t m_serial = 0;
    int64_t m_nextInstanceId = 1;
    Random::State m_randomState;
    std::thread::id m_thread;
    // This thread's live worlds, most recently current first (an intrusive list whose head is a
    // thread-local): who becomes current when the current world goes.
    World* m_newerLive = nullptr;
    World* m_olderLive = nullptr;
    bool m_inFrame = false;
    std::vector<void*> m_locals;  // by WorldLocal id
    struct LocalEntry
    {
        uint32_t id;
        void* value;
        void (*destroy)(void*);
    };
    std::vector<LocalEntry> m_localOrder;  // creation order, destroyed in reverse
    Clock m_clock;
    InputState m_input;
    std::unique_ptr<PreferenceStore> m_prefs;
    std::unique_ptr<RoutineScheduler> m_routines;
    std::unique_ptr<AssetDatabase> m_assets;
    std::unique_ptr<SceneManagerState> m_scenes;
    std::vector<std::unique_ptr<WorldSystem>> m_systems;
    std::unordered_map<std::type_index, WorldSystem*> m_systemsByType;

    std::vector<Slot> m_slots;
    std::vector<uint32_t> m_freeSlots;
    std::vector<std::unique_ptr<GameObject>> m_objects;
    std::vector<Component*> m_components;  // creation order; nullptr where destroyed
    // Per phase (FixedUpdate, Update, LateUpdate): the components whose class overrides it, in
    // creation order; nullptr where destroyed.
    std::vector<Component*> m_phaseLists[3];
    std::vector<Component*> m_unstarted;
    std::vector<PendingDestroy> m_pendingDestroy;
    // The earliest due time in m_pendingDestroy (infinity when empty; may be early for entries
    // whose object already went), and how many teardowns are under way.
    double m_earliestDue = std::numeric_limits<double>::infinity();
    int m_teardownDepth = 0;
    size_t m_deadComponents = 0;
    bool m_inTeardown = false;
    bool m_quitRequested = false;
    bool m_quitSent = false;
    NetworkReachability m_reachability = NetworkReachability::ReachableViaLocalAreaNetwork;
    int m_targetFrameRate = 0;
    std::shared_ptr<HttpClient> m_http;
    SceneHandle m_persistentScene = 0;
};

template <class T>
T& World::GetSystem()
{
    auto it = m_systemsByType.find(typeid(T));
    if (it != m_systemsByType.end())
        return *static_cast<T*>(it->second);
    // A system is built with its world current (whichever world asked for it), so that what it
    // makes on construction (a transform, a per-world value) belongs to this world.
    struct Restore
    {
        World* previous;
        ~Restore() { detail::t_currentWorld = previous; }
    } restore{detail::t_currentWorld};
    detail::t_currentWorld = this;
    auto system = std::make_unique<T>(*this);
    T* raw = system.get();
    m_systems.push_back(std::move(system));
    m_systemsByType[typeid(T)] = raw;
    return *raw;
}

template <class T>
T* World::FindSystem() const
{
    auto it = m_systemsByType.find(typeid(T));
    return it == m_systemsByType.end() ? nullptr : static_cast<T*>(it->second);
}

template <class T>
T* World::FindObjectOfType(bool includeInactive) const
{
    for (Component* c : m_components)
    {
        if (!c || c->IsDestroyed() || c->gameObject().m_suspended)
            continue;
        if (!includeInactive && !c->gameObject().activeInHierarchy())
            continue;
        if (auto* t = c->template As<T>())
            return t;
    }
    return nullptr;
}

template <class T>
std::vector<T*> World::FindObjectsOfType(bool includeInactive) const
{
    std::vector<T*> out;
    for (Component* c : m_components)
    {
        if (!c || c->IsDestroyed() || c->gameObject().m_suspended)
            continue;
        if (!includeInactive && !c->gameObject().activeInHierarchy())
            continue;
        if (auto* t = c->template As<T>())
            out.push_back(t);
    }
    return out;
}

// ---- Static helpers in the spirit of a commercial engine's Object API: creation and finding act
// on the current world, destruction on the object's own world ----
GameObject* CreateGameObject(std::string name = "GameObject");
void Destroy(Object* object, double delaySeconds = 0);
void DestroyImmediate(Object* object);
void DontDestroyOnLoad(GameObject* object);
template <class T>
T* FindObjectOfType(bool includeInactive = false)
{
    World* w = World::Current();
    return w ? w->FindObjectOfType<T>(includeInactive) : nullptr;
}
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false)
{
    World* w = World::Current();
    return w ? w->FindObjectsOfType<T>(includeInactive) : std::vector<T*>{};
}

}  // namespace engine
