// guardline in a web page: the game on the browser host. The page (web/shell.html) mounts the
// data folder on IndexedDB before this runs and preloads the content at /assets.
//
// The page reads the game's state from `Module.guardline`: `state` is "loading", "ready" (the
// first level's chunks are on the ground and `appearFrame` is the frame they appeared in),
// "winning" (the level was completed; its save is on its way to IndexedDB) or "won" (the page
// shows the completed level, saved); `frame`, `level` (1-based), `scene` (the level's scene),
// `frameMs` (world frame and drawing, averaged), `storageWrites` (finished write-backs of the
// data folder to IndexedDB), `keepAliveRequests` (requests sent keep-alive, as a leaving page
// sends them) and `bufferWidth` x `bufferHeight` (the canvas's drawing buffer in device pixels)
// go with it. A won level's progress is saved by the game itself and reaches IndexedDB before the
// frame that shows the win is drawn (engine/host/web_host.h).
// Page parameters: `fixed-step` (every frame advances 1/60 s), `level=N` (start at level N, for
// measuring; the progress is moved there and saved) and `autoplay` (play the level on the ground
// by its solution script). While a level is autoplayed, `Module.guardlineFrames` collects the
// world's milliseconds (`world`: the frame without its drawing) and the drawing's (`draw`) of
// each of its frames.
// `Module._guardline_project(x, y, z, axis)` projects a world point to reference-screen pixels
// (1080 x 1920, origin bottom-left) through the main camera: the x pixel for axis 0, y for 1.
#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>

#include "analytics/providers/record_journal.h"
#include "app/autoplay.h"
#include "app/game_setup.h"
#include "app/input_script.h"
#include "app/play_record.h"
#include "core/save_data/save_data_manager.h"
#include "core/services/core_access.h"
#include "core/services/nexum.h"
#include "engine/content/scene_manager.h"
#include "engine/events/delegate.h"
#include "engine/host/web_host.h"
#include "engine/math/random.h"
#include "engine/net/http_client_web.h"
#include "engine/platform/log.h"
#include "engine/runtime/world.h"
#include "game/events/gameplay_events.h"
#include "game/levels/chunk.h"
#include "game/progress/game_progress_manager.h"
#include "game/round/game_manager.h"

// The page's view of the game (see the top of this file).
EM_JS(void, guardline_publish,
      (const char* state, int frame, int level, int appearFrame, double frameMs, const char* scene,
       int storageWrites, int keepAliveRequests, int bufferWidth, int bufferHeight),
      {
          Module.guardline = {
              state : UTF8ToString(state),
              frame : frame,
              level : level,
              appearFrame : appearFrame,
              frameMs : frameMs,
              scene : UTF8ToString(scene),
              storageWrites : storageWrites,
              keepAliveRequests : keepAliveRequests,
              bufferWidth : bufferWidth,
              bufferHeight : bufferHeight
          };
      });

// The frame times of an autoplayed level, kept by the page.
EM_JS(void, guardline_record_frame, (double worldMs, double drawMs), {
    var frames = Module.guardlineFrames || (Module.guardlineFrames = {world : [], draw : []});
    frames.world.push(worldMs);
    frames.draw.push(drawMs);
});

// The page parameter `name` as an integer; `fallback` when it is absent or not a number.
EM_JS(int, guardline_int_parameter, (const char* name, int fallback), {
    var text = new URLSearchParams(location.search).get(UTF8ToString(name));
    var value = text == null ? NaN : parseInt(text, 10);
    return isFinite(value) ? value : fallback;
});

EM_JS(int, guardline_has_parameter, (const char* name),
      { return new URLSearchParams(location.search).has(UTF8ToString(name)) ? 1 : 0; });

namespace
{
constexpr const char* DATA_DIR = "/data";
constexpr const char* ASSETS_DIR = "/assets";

engine::World* s_world = nullptr;
bool s_ready = false;
bool s_won = false;
int s_wonFrame = 0;  // the frame in which the level was won
int s_appearFrame = 0;
int s_token = 0;
std::string s_scene;                         // the scene of the level on the ground
const VXGameplay::Chunk* s_chunk = nullptr;  // its root chunk (compared, never used)
int s_startLevel = 0;                        // 1-based level asked for by the page; 0: as saved
bool s_autoplay = false;
bool s_switching = false;                         // the level asked for is being built
engine::Handle<VXGameplay::Chunk> s_oldChunk;     // the saved level's root chunk, going
std::optional<guardline::ScriptPlayer> s_player;  // the autoplayed level's solution

void Publish(int frame)
{
    // "won" once the page shows it: the frame that saved the win is drawn only after the save
    // reached IndexedDB (engine/host/web_host.h).
    const bool wonShown = s_won && s_wonFrame > 0 && engine::WebHostShownFrame() >= s_wonFrame;
    const char* state = s_won ? (wonShown ? "won" : "winning") : s_ready ? "ready" : "loading";
    const int level = VXGameplay::GameProgressManager::CurrentLevel() + 1;
    int bufferWidth = 0, bufferHeight = 0;
    engine::WebHostDrawingBufferSize(bufferWidth, bufferHeight);
    guardline_publish(state, frame, level, s_appearFrame, engine::WebHostFrameMilliseconds(), s_scene.c_str(),
                      engine::WebHostStorageWrites(), static_cast<int>(engine::HttpKeepAliveRequestsSent()),
                      bufferWidth, bufferHeight);
}

// Saves the progress the page moved (the host writes it back to IndexedDB after the frame).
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

// The page asked for another level than the saved one: once the saved one is on the ground,
// the progress moves to the asked one (and is saved) and the level is built again. True while
// that goes on.
bool SwitchToStartLevel(VXGameplay::Chunk* chunk)
{
    if (s_switching)
    {
        if (!chunk || s_oldChunk.IsAlive())
            return true;
        s_switching = false;
        return false;
    }
    if (!chunk || s_ready || s_startLevel <= 0)
        return false;
    const int wanted = s_startLevel - 1;
    s_startLevel = 0;
    VXGameplay::GameProgressManager* progress = VXGameplay::GameProgressManager::Instance();
    GameManager* game = GameManager::Instance();
    if (!progress || !game || progress->GetCurrentLevel() == wanted)
        return false;
    progress->OverrideLevel(wanted);
    SaveProgress();
    s_oldChunk = engine::Handle<VXGameplay::Chunk>(chunk);
    s_switching = true;
    game->CleanScenario();
    return true;
}

// Starts the replay of the level on the ground by its solution script.
void StartAutoplay()
{
    s_player.reset();
    const std::string path = std::string(ASSETS_DIR) + "/solutions/" + s_scene + ".json";
    std::string error;
    std::optional<guardline::InputScript> script = guardline::LoadInputScript(path, error);
    if (!script)
    {
        engine::Log::Error("web: autoplay: " + error);
        return;
    }
    s_player.emplace(std::move(*script), guardline::MainCameraProjector());
}

void AfterFrame(int frame)
{
    if (s_player && !s_won)
        guardline_record_frame(engine::WebHostLastWorldMilliseconds(), engine::WebHostLastDrawMilliseconds());
    if (s_won && s_wonFrame == 0)
        s_wonFrame = frame;
    // "ready" when the first level's chunks are on the ground, and again when the next level's
    // replace those of a won one.
    VXGameplay::Chunk* chunk = s_world->FindObjectOfType<VXGameplay::Chunk>();
    if (SwitchToStartLevel(chunk))
    {
        Publish(frame);
        return;
    }
    if (chunk && (!s_ready || (s_won && chunk != s_chunk)))
    {
        s_ready = true;
        s_won = false;
        s_wonFrame = 0;
        s_chunk = chunk;
        s_appearFrame = frame;
        const std::string* name = s_world->scenes().NameOf(chunk->gameObject().scene());
        s_scene = name ? *name : std::string();
        if (s_autoplay)
            StartAutoplay();
    }
    // The script's frame 0 is the frame after the one in which the level appeared.
    if (s_player && !s_won)
        s_player->Feed(frame - s_appearFrame + guardline::SOLUTION_FIRST_FRAME, s_world->input());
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
    const auto seed = static_cast<uint32_t>(time(nullptr));
    engine::Random::InitState(static_cast<int>(seed));
    guardline::RegisterAllTypes();

    // Every append of the analytics journal is on its way to IndexedDB at once: a page killed
    // right after a record was made keeps it (the journal itself writes plain files).
    VXAnalytics::Analytics::RecordJournal::SetChangedHook([](const std::string&)
                                                          { engine::WebHostPersistNow(); });

    engine::WorldSettings settings;
    settings.dataPath = DATA_DIR;
    settings.assetsPath = ASSETS_DIR;
    // The page shows the world: the game's look and sound (shadows, reticles, hints, effects) are
    // on, as in the desktop window.
    settings.headless = false;
    // The world lives as long as the page: the browser calls its frames after main returns.
    s_world = new engine::World(settings);

    // The play is recorded from the start; "?debug-menu" offers it as a download.
    guardline::EnableBrowserRecording(*s_world, seed);
    const std::string scene = guardline::FirstSceneName();
    if (!guardline::LoadFirstScene(*s_world, scene))
    {
        std::fprintf(stderr, "guardline: the first scene '%s' could not be loaded\n", scene.c_str());
        guardline_publish("failed", 0, 0, 0, 0.0, "", 0, 0, 0, 0);
        return 3;
    }
    if (guardline_has_parameter("debug-menu") != 0)
        guardline::AddDebugMenu(*s_world);
    auto onWin = engine::Delegate<void()>::FromCallable(&s_token, [] { s_won = true; });
    GameplayEvents::LevelComplete.Subscribe(onWin);

    engine::WebHostOptions options;
    options.dataPath = DATA_DIR;
    options.fixedStep = guardline_has_parameter("fixed-step") != 0;
    s_startLevel = std::max(0, guardline_int_parameter("level", 0));
    s_autoplay = guardline_has_parameter("autoplay") != 0;
    options.afterFrame = AfterFrame;
    if (!engine::StartWebHost(*s_world, std::move(options)))
    {
        guardline_publish("failed", 0, 0, 0, 0.0, "", 0, 0, 0, 0);
        return 1;
    }
    Publish(0);
    return 0;
}
