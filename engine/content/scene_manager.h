// Scenes: JSON files under assets/scenes/<name>.json, loaded single or additive at the start of
// the next frame, unloaded at the end of the frame.
//
// Scene and template files (assets/resources/<path>.json) share one format:
//
//   { "objects": [
//       { "id": "cam", "name": "Main Camera", "tag": "MainCamera", "layer": 0, "active": true,
//         "parent": "<id of an object of this file>",
//         "position": [0, 10, -8], "rotation": [45, 0, 0], "scale": [1, 1, 1],     (local values)
//         "components": [ {"type": "Camera", "id": "camc", "enabled": true,
//                          "fields": {"m_fieldOfView": 60}} ] },
//       { "id": "guard1", "template": "Prefabs/Characters/Bodyguard", "name": "Guard A",
//         "parent": "...", "position": [...], "active": true,
//         "overrides": [ {"path": "", "component": "Bodyguard", "fields": {"m_runSpeed": 7}},
//                        {"path": "Body/Head", "component": "MeshRenderer", "enabled": false},
//                        {"path": "Marker", "active": false} ] } ] }
//
// A component whose type derives from Transform (a UI rectangle) replaces the object's
// transform. References {"ref": id} name objects or components of the same file, and
// {"ref": id, "path": "Body/Head"} a descendant (how a file reaches into a template instance).
// A template has exactly one root. Errors are reported with the file and object named
// (Log::ContentError), and loading goes on with what is valid.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/events/event.h"
#include "engine/runtime/fwd.h"
#include "engine/scene/game_object.h"

namespace engine
{
enum class LoadSceneMode
{
    Single,
    Additive
};

// A loaded (or loading) scene of the current world. Cheap value; test with IsValid().
struct Scene
{
    SceneHandle handle = 0;
    std::string name;
    bool IsValid() const;
    bool isLoaded() const;
    std::vector<GameObject*> GetRootGameObjects() const;
    friend bool operator==(const Scene& a, const Scene& b) { return a.handle == b.handle; }
};

// Progress of an asynchronous unload (or load); `isDone` once carried out.
class AsyncOperation
{
public:
    bool isDone() const { return m_done && *m_done; }
    // Called once when the operation completes (at once if it already has).
    void OnCompleted(std::function<void()> callback);

private:
    friend class SceneManagerState;
    std::shared_ptr<bool> m_done;
    std::shared_ptr<std::vector<std::function<void()>>> m_callbacks;
};

// Per-world scene bookkeeping; the SceneManager statics act on the current world's instance.
class SceneManagerState
{
public:
    explicit SceneManagerState(World& world);
    ~SceneManagerState();

    // Queues a load, carried out at the start of the next frame (never in the current one). A
    // single-mode load first destroys every object of the loaded scenes but the persistent
    // ones. Unknown names are reported (error naming the scene) and ignored.
    void LoadScene(const std::string& name, LoadSceneMode mode);
    // Loads a scene right now (the host's first scene and tests). Returns false on a missing
    // file or a file that is not a scene; objects that could be read are created.
    bool LoadSceneNow(const std::string& name, LoadSceneMode mode);
    // Destroys the scene's objects at the end of this frame. Returns nullptr (error logged) when
    // no loaded scene has that name; asking twice in a frame gives the same operation.
    std::shared_ptr<AsyncOperation> UnloadSceneAsync(const std::string& name);
    Scene GetActiveScene() const;
    bool SetActiveScene(const Scene& scene);
    Scene GetSceneByName(std::string_view name) const;
    Scene GetSceneAt(int index) const;
    int sceneCount() const;
    // True when a scene file of that name exists under assets/scenes/.
    bool CanLoad(std::string_view name) const;
    // The scene that a new object joins (the active scene, or the persistent scene while empty).
    SceneHandle ActiveHandle() const;
    // A scene record for objects created by the world with no scene loaded yet.
    SceneHandle CreateScene(const std::string& name);
    bool IsLoaded(SceneHandle handle) const;
    // Name of a scene record (also of unloaded scenes); nullptr for unknown handles.
    const std::string* NameOf(SceneHandle handle) const;
    // The hidden scene holding the model instances of templates (Template::model). It is never
    // loaded, listed, made active or unloaded, so a single-mode load leaves models alone.
    SceneHandle ModelScene();

    // Frame phases (called by the world): loads queued last frame (phase 1), then unloads
    // queued this frame (phase 10).
    void ProcessPendingLoads();
    void ProcessPendingUnloads();

    // Sent after a scene's objects exist (and ran Awake/OnEnable).
    Event<Scene, LoadSceneMode> sceneLoaded;
    // Sent after a scene's objects were destroyed.
    Event<Scene> sceneUnloaded;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// Static accessors of the current world's scenes, in the spirit of a commercial engine.
class SceneManager
{
public:
    static void LoadScene(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
    static std::shared_ptr<AsyncOperation> UnloadSceneAsync(const std::string& name);
    static Scene GetActiveScene();
    static bool SetActiveScene(const Scene& scene);
    static Scene GetSceneByName(std::string_view name);
    static int sceneCount();
    static bool CanLoad(std::string_view name);
};

}  // namespace engine
