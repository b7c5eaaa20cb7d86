// guardline: the game's executable. A window where a display exists, or --headless.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/assets_location.h"
#include "app/command_line.h"
#include "app/exit_status.h"
#include "app/game_setup.h"
#include "app/headless_host.h"
#include "app/input_script.h"
#include "app/play_record.h"
#include "engine/math/random.h"
#include "engine/platform/application.h"
#include "engine/platform/log.h"
#include "engine/platform/wall_clock.h"
#include "engine/runtime/world.h"

namespace
{
using guardline::EXIT_BAD_ARGUMENTS;
using guardline::EXIT_BAD_CONTENT;
using guardline::EXIT_COULD_NOT_SAVE;

// The run's state must be on disk: a save that failed at quit is still pending in the preference
// store and is tried once more here; when that fails too, the run ends with "could not save".
int Finish(engine::World& world, int status, const std::string& dataDir)
{
    if (world.prefs().Save())
        return status;
    std::fprintf(stderr, "guardline: could not save the game state in %s: %s\n", dataDir.c_str(),
                 world.prefs().lastError().c_str());
    return EXIT_COULD_NOT_SAVE;
}
constexpr uint32_t HEADLESS_SEED = 20261223;
}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    guardline::ParseResult parsed = guardline::ParseCommandLine(args);
    if (!parsed.options)
    {
        std::fprintf(stderr, "guardline: %s\n%s", parsed.error.c_str(), guardline::UsageText().c_str());
        return EXIT_BAD_ARGUMENTS;
    }
    const guardline::CommandLine& cl = *parsed.options;
    if (cl.help)
    {
        std::fputs(guardline::UsageText().c_str(), stdout);
        return 0;
    }

    bool headless = cl.headless || cl.autoplay;
    if (!headless && !guardline::WindowHostAvailable())
    {
        std::fprintf(stderr,
                     "guardline: no display found (DISPLAY is not set or the window cannot open); "
                     "run with --headless\n");
        return EXIT_BAD_ARGUMENTS;
    }

    std::string dataDir = cl.dataDir.empty() ? engine::Application::DefaultDataPath() : cl.dataDir;
    std::string folderError;
    if (!engine::Application::CreateDataFolder(dataDir, folderError))
    {
        std::fprintf(stderr, "guardline: cannot create the data folder %s: %s\n", dataDir.c_str(),
                     folderError.c_str());
        return EXIT_BAD_ARGUMENTS;
    }

    std::string assetsError;
    const auto assets =
        guardline::FindAssetsFolder(guardline::ExecutablePath(argv[0]), cl.assetsDir, assetsError);
    if (!assets)
    {
        std::fprintf(stderr, "guardline: %s\n", assetsError.c_str());
        return EXIT_BAD_ARGUMENTS;
    }

    std::optional<guardline::InputScript> script;
    if (!cl.scriptPath.empty())
    {
        std::string error;
        script = guardline::LoadInputScript(cl.scriptPath, error);
        if (!script)
        {
            std::fprintf(stderr, "guardline: %s\n", error.c_str());
            return EXIT_BAD_CONTENT;
        }
    }

    // The wall clock: the command line wins over the environment; neither keeps the device clock.
    std::optional<int64_t> clockOffset = cl.clockOffsetSeconds;
    if (!clockOffset)
        if (const char* env = std::getenv(engine::WallClock::OFFSET_ENVIRONMENT_VARIABLE); env && *env)
        {
            clockOffset = engine::WallClock::ParseOffsetSeconds(env);
            if (!clockOffset)
            {
                std::fprintf(stderr, "guardline: %s must be a whole number of seconds, not '%s'\n",
                             engine::WallClock::OFFSET_ENVIRONMENT_VARIABLE, env);
                return EXIT_BAD_ARGUMENTS;
            }
        }
    if (clockOffset)
        engine::WallClock::SetOffsetMilliseconds(*clockOffset * 1000);

    const uint32_t defaultSeed = headless ? HEADLESS_SEED : static_cast<uint32_t>(time(nullptr));
    uint32_t seed = cl.seed.value_or(defaultSeed);
    // A recorded play replays from the level and with the seed it names.
    const bool replayingRecord = script && script->header;
    if (replayingRecord)
        seed = guardline::ConfigureReplay(*script->header, cl.seed, defaultSeed);
    engine::Random::InitState(static_cast<int>(seed));
    guardline::RegisterAllTypes();

    engine::WorldSettings settings;
    settings.dataPath = dataDir;
    settings.assetsPath = assets->string();
    settings.headless = headless;
    // The world's screen is the 1080 x 1920 reference in every host: the window host scales
    // its pixels to it, so scripts with screen points replay the same in a window and headless.
    engine::World world(settings);
    guardline::InstallStopSignals();

    // Before the first scene, so that the listing shows start-up's events too.
    if (cl.analyticsDebug)
        guardline::EnableAnalyticsDebug(world);

    const std::string scene = cl.scene.empty() ? guardline::FirstSceneName() : cl.scene;
    if (!guardline::LoadFirstScene(world, scene))
    {
        std::fprintf(stderr, "guardline: the first scene '%s' could not be loaded (see the errors above)\n",
                     scene.c_str());
        return EXIT_BAD_CONTENT;
    }
    if (cl.debugMenu && !guardline::AddDebugMenu(world))
        return EXIT_BAD_CONTENT;

    if (cl.autoplay)
        return Finish(world, guardline::RunAutoplay(world, cl.levels), dataDir);

    if (headless)
    {
        guardline::HeadlessOptions options;
        options.frames = cl.frames;
        options.script = script;
        options.project = guardline::MainCameraProjector();
        options.framesFromLevelStart = replayingRecord;
        guardline::PlayReport* report = nullptr;
        if (replayingRecord)
        {
            report = &world.GetSystem<guardline::PlayReport>();
            report->Begin(script->header->scene);
            options.afterFrame = [report](engine::World&) { return !report->MismatchedScene(); };
        }
        int frames = guardline::RunHeadless(world, options);
        if (report && report->MismatchedScene())
            return Finish(world, EXIT_BAD_CONTENT, dataDir);
        std::printf("guardline: headless run of %d frames done (data in %s)\n", frames, dataDir.c_str());
        return Finish(world, 0, dataDir);
    }
    return Finish(world, guardline::RunWindow(world, cl, script, seed), dataDir);
}
