// guardline in a web page: the game on the browser host. The page (web/shell.html) mounts the
// data folder on IndexedDB before this runs and preloads the content at /assets.
//
// The page reads the game's state from `Module.guardline`: `state` is "loading", "ready" (the
// first level's chunks are on the ground and `appearFrame` is the frame they appeared in) or
// "won" (the level was completed); `frame`, `level` (1-based), `scene` (the level's scene) and
// `frameMs` (world frame and drawing, averaged) and `storageWrites` (finished write-backs of the
// data folder to IndexedDB) go with it.
// `Module._guardline_project(x, y, z, axis)` projects a world point to reference-screen pixels
// (1080 x 1920, origin bottom-left) through the main camera: the x pixel for axis 0, y for 1.
#include <emscripten.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>

#include "app/game_setup.h"
#include "core/save_data/save_data_manager.h"
#include "core/services/core_access.h"
#include "core/services/nexum.h"
#include "engine/content/scene_manager.h"
#include "engine/events/delegate.h"
#include "engine/host/web_host.h"
#include "engine/math/random.h"
#include "engine/platform/log.h"
#include "engine/runtime/world.h"
#include "game/events/gameplay_events.h"
#include "game/levels/chunk.h"
#include "game/progress/game_progress_manager.h"

// The page's view of the game (see the top of this file).
EM_JS(void, guardline_publish,
      (const char* state, int frame, int level, int appearFrame, double frameMs, const char* scene,
       int storageWrites),
      {
          Module.guardline = {
              state : UTF8ToString(state),
              frame : frame,
              level : level,
              appearFrame : appearFrame,
              frameMs : frameMs,
              scene : UTF8ToString(scene),
              storageWrites : storageWrites
          };
      });

namespace
{
constexpr const char* DATA_DIR = "/data";
constexpr const char* ASSETS_DIR = "/assets";

engine::World* s_world = nullptr;
bool s_ready = false;
bool s_won = false;
bool s_saveDue = false;  // a level was completed: its progress goes to storage after this frame
int s_appearFrame = 0;
int s_token = 0;
std::string s_scene;                         // the scene of the level on the ground
const VXGameplay::Chunk* s_chunk = nullptr;  // its root chunk (compared, never used)

void Publish(int frame)
{
    const char* state = s_won ? "won" : s_ready ? "ready" : "loading";
    const int level = VXGameplay::GameProgressManager::CurrentLevel() + 1;
    guardline_publish(state, frame, level, s_appearFrame, engine::WebHostFrameMilliseconds(), s_scene.c_str(),
                      engine::WebHostStorageWrites());
}

// A page can be closed at any moment without a word to the game: the progress of a won level is
// saved (and so written back to IndexedDB by the host) right after the frame that counted it.
void SaveProgress()
{
    if (VXCore::Nexum::IsCoreRegistered())
    {
        if (VXCore::SaveData::SaveDataManager* store = VXCore::Nexum::Core()->GetSaveDataManager())
            store->Save();
        else
            engine::Log::Error("web: no save store to keep the progress in");
    }
    else
    {
        engine::Log::Error("web: the framework core is not registered; progress not saved");
    }
    s_world->prefs().Save();
}

void AfterFrame(int frame)
{
    if (s_saveDue)
    {
        s_saveDue = false;
        SaveProgress();
    }
    // "ready" when the first level's chunks are on the ground, and again when the next level's
    // replace those of a won one.
    const VXGameplay::Chunk* chunk = s_world->FindObjectOfType<VXGameplay::Chunk>();
    if (chunk && (!s_ready || (s_won && chunk != s_chunk)))
    {
        s_ready = true;
        s_won = false;
        s_chunk = chunk;
        s_appearFrame = frame;
        const std::string* name = s_world->scenes().NameOf(chunk->gameObject().scene());
        s_scene = name ? *name : std::string();
    }
    Publish(frame);
}
}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE float guardline_project(float x, float y, float z, int axis)
{
    if (!s_world)
        return -1.0f;
    const auto project = guardline::MainCameraProjector();
    const auto p = project(engine::Vector3{x, y, z});
    if (!p)
        return -1.0f;
    return axis == 0 ? p->x : p->y;
}

int main()
{
    std::error_code ec;
    std::filesystem::create_directories(DATA_DIR, ec);
    engine::Random::InitState(static_cast<int>(time(nullptr)));
    guardline::RegisterAllTypes();

    engine::WorldSettings settings;
    settings.dataPath = DATA_DIR;
    settings.assetsPath = ASSETS_DIR;
    // The world lives as long as the page: the browser calls its frames after main returns.
    s_world = new engine::World(settings);

    const std::string scene = guardline::FirstSceneName();
    if (!guardline::LoadFirstScene(*s_world, scene))
    {
        std::fprintf(stderr, "guardline: the first scene '%s' could not be loaded\n", scene.c_str());
        guardline_publish("failed", 0, 0, 0, 0.0, "", 0);
        return 3;
    }
    auto onWin = engine::Delegate<void()>::FromCallable(&s_token,
                                                        []
                                                        {
                                                            s_won = true;
                                                            s_saveDue = true;
                                                        });
    GameplayEvents::LevelComplete.Subscribe(onWin);
    auto onProgress = engine::Delegate<void()>::FromCallable(&s_saveDue, [] { s_saveDue = true; });
    VXGameplay::GameProgressManager::LevelCompleted.Subscribe(onProgress);

    engine::WebHostOptions options;
    options.dataPath = DATA_DIR;
    options.fixedStep =
        EM_ASM_INT(return new URLSearchParams(location.search).has('fixed-step') ? 1 : 0;) != 0;
    options.afterFrame = AfterFrame;
    if (!engine::StartWebHost(*s_world, std::move(options)))
    {
        guardline_publish("failed", 0, 0, 0, 0.0, "", 0);
        return 1;
    }
    Publish(0);
    return 0;
}
