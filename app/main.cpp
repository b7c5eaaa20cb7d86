// guardline: the game's executable. A window where a display exists, or --headless.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/assets_location.h"
#include "app/command_line.h"
#include "app/exit_status.h"
#include "app/game_setup.h"
#include "app/headless_host.h"
#include "app/input_script.h"
#include "app/play_record.h"
#include "app/simulation.h"
#include "app/solver.h"
#include "engine/content/content_cache.h"
#include "engine/content/scene_manager.h"
#include "engine/math/random.h"
#include "engine/platform/application.h"
#include "engine/platform/log.h"
#include "engine/platform/wall_clock.h"
#include "engine/runtime/world.h"
#include "game/levels/chunk.h"
#include "game/levels/level_generator.h"
#include "game/levels/level_selection.h"
#include "game/progress/game_progress_manager.h"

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

// Prints the first win or loss of a headless run, "level N (SCENE): won at frame F", with the
// frame counted from the run's first frame (what an in-process simulation of the same script
// reports).
class OutcomeLine
{
public:
    bool AfterFrame(engine::World& world)
    {
        if (m_level < 0)
            if (const auto* chunk = world.FindObjectOfType<VXGameplay::Chunk>())
            {
                m_level = VXGameplay::GameProgressManager::CurrentLevel();
                const std::string* name = world.scenes().NameOf(chunk->gameObject().scene());
                m_scene = name ? *name : std::string();
            }
        if (!m_printed && m_watcher.outcome() != guardline::RoundOutcome::UNFINISHED)
        {
            m_printed = true;
            std::printf("level %d (%s): %s at frame %d\n", m_level + 1, m_scene.c_str(),
                        guardline::OutcomeName(m_watcher.outcome()), world.clock().frameCount);
            std::fflush(stdout);
        }
        return true;
    }

private:
    guardline::RoundWatcher m_watcher;
    int m_level = -1;
    std::string m_scene;
    bool m_printed = false;
};
// --solve SCENE: the solver's report on stdout, the solution script where asked. Exit status 0
// when a solution was found, 1 when none was, 3 when the level cannot be read.
guardline::SolverOptions SolverOptionsOf(const guardline::CommandLine& cl, const std::string& assetsPath)
{
    guardline::SolverOptions options;
    options.assetsPath = assetsPath;
    if (cl.solveSeed)
        options.seed = *cl.solveSeed;
    if (cl.samples)
        options.samples = *cl.samples;
    if (cl.threads)
        options.threads = *cl.threads;
    return options;
}

// Writes the solution of a solved report where --solution-out asks; false when it cannot.
bool WriteSolution(const guardline::CommandLine& cl, const guardline::SolveReport& report)
{
    if (!report.solved || cl.solutionOut.empty())
        return true;
    std::ofstream out(cl.solutionOut, std::ios::binary | std::ios::trunc);
    out << guardline::ScriptText(guardline::PlanScript(report.solution));
    if (out.flush())
        return true;
    std::fprintf(stderr, "guardline: --solution-out: cannot write %s\n", cl.solutionOut.c_str());
    return false;
}

// The end of --solve and --generate-level, once the report is printed: a content error is
// status 3; the solution is written where asked (status 2 when it cannot be); then 0 when the
// level was solved, 1 when not.
int Finish(const guardline::CommandLine& cl, const guardline::SolveReport& report, const char* option)
{
    std::fflush(stdout);
    if (!report.error.empty())
    {
        std::fprintf(stderr, "guardline: %s: %s\n", option, report.error.c_str());
        return EXIT_BAD_CONTENT;
    }
    if (!WriteSolution(cl, report))
        return EXIT_BAD_ARGUMENTS;
    return report.solved ? 0 : 1;
}

int SolveCommand(const guardline::CommandLine& cl, const std::string& assetsPath)
{
    guardline::RegisterAllTypes();
    const guardline::SolveReport report =
        guardline::SolveLevel(cl.solveScene, SolverOptionsOf(cl, assetsPath));
    std::printf("%s\n", guardline::ReportJson(report).c_str());
    return Finish(cl, report, "--solve");
}

// --generate-level SEED --recipe JSON: the proposal's table and its solver report, as one JSON
// object {"level": ..., "report": ...}. Exit status as for --solve; 2 for a bad recipe.
int GenerateCommand(const guardline::CommandLine& cl, const std::string& assetsPath)
{
    std::string error;
    const nlohmann::json recipeJson = nlohmann::json::parse(cl.recipe, nullptr, false);
    const auto recipe =
        recipeJson.is_discarded() ? std::nullopt : VXGameplay::RecipeFromJson(recipeJson, error);
    if (!recipe)
    {
        std::fprintf(stderr, "guardline: --recipe: %s\n", error.empty() ? "not JSON" : error.c_str());
        return EXIT_BAD_ARGUMENTS;
    }
    guardline::RegisterAllTypes();
    const std::string scene = cl.levelScene.empty() ? "Generated" : cl.levelScene;
    const VXGameplay::LevelDescription level = VXGameplay::ProposeLevel(*recipe, *cl.generateSeed, scene);
    if (!engine::ContentCache::Instance().RegisterScene(scene, VXGameplay::SceneDocument(level)))
        return EXIT_BAD_CONTENT;
    const guardline::SolveReport report = guardline::SolveLevel(scene, SolverOptionsOf(cl, assetsPath));
    nlohmann::json out;
    out["level"] = VXGameplay::DescriptionToJson(level);
    out["report"] = nlohmann::json::parse(guardline::ReportJson(report));
    std::printf("%s\n", out.dump().c_str());
    return Finish(cl, report, "--generate-level");
}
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

    bool headless = cl.headless || cl.autoplay || !cl.solveScene.empty() || cl.generateSeed;
    if (!headless && !guardline::WindowHostAvailable())
    {
        std::fprintf(stderr,
                     "guardline: no display found (DISPLAY is not set or the window cannot open); "
                     "run with --headless\n");
        return EXIT_BAD_ARGUMENTS;
    }

    // The assets folder, or nothing once its error is printed.
    auto findAssets = [&]
    {
        std::string error;
        auto found = guardline::FindAssetsFolder(guardline::ExecutablePath(argv[0]), cl.assetsDir, error);
        if (!found)
            std::fprintf(stderr, "guardline: %s\n", error.c_str());
        return found;
    };

    // The solver and the generator touch no data folder: they play levels in worlds of their own.
    if (!cl.solveScene.empty() || cl.generateSeed)
    {
        const auto assets = findAssets();
        if (!assets)
            return EXIT_BAD_ARGUMENTS;
        return cl.generateSeed ? GenerateCommand(cl, assets->string()) : SolveCommand(cl, assets->string());
    }

    std::string dataDir = cl.dataDir.empty() ? engine::Application::DefaultDataPath() : cl.dataDir;
    std::string folderError;
    if (!engine::Application::CreateDataFolder(dataDir, folderError))
    {
        std::fprintf(stderr, "guardline: cannot create the data folder %s: %s\n", dataDir.c_str(),
                     folderError.c_str());
        return EXIT_BAD_ARGUMENTS;
    }

    const auto assets = findAssets();
    if (!assets)
        return EXIT_BAD_ARGUMENTS;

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

    const uint32_t defaultSeed = headless ? guardline::HEADLESS_SEED : static_cast<uint32_t>(time(nullptr));
    uint32_t seed = cl.seed.value_or(defaultSeed);
    // A recorded play replays from the level and with the seed it names.
    const bool replayingRecord = script && script->header;
    if (replayingRecord)
        seed = guardline::ConfigureReplay(*script->header, cl.seed, defaultSeed);
    engine::Random::InitState(static_cast<int>(seed));
    guardline::RegisterAllTypes();
    // Levels past the campaign are proved by the route solver on a worker thread.
    guardline::InstallLevelProver(assets->string());

    engine::WorldSettings settings;
    settings.dataPath = dataDir;
    settings.assetsPath = assets->string();
    settings.headless = headless;
    // The world's screen is the 1080 x 1920 reference in every host: the window host scales
    // its pixels to it, so scripts with screen points replay the same in a window and headless.
    engine::World world(settings);
    guardline::InstallStopSignals();
    if (!cl.levelScene.empty())
    {
        if (!world.scenes().CanLoad(cl.levelScene))
        {
            std::fprintf(stderr, "guardline: --level-scene: no scene named '%s' under %s/scenes\n",
                         cl.levelScene.c_str(), settings.assetsPath.c_str());
            return EXIT_BAD_CONTENT;
        }
        world.GetSystem<VXGameplay::LevelSelection>().scene = cl.levelScene;
    }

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
        }
        OutcomeLine outcome;
        options.afterFrame = [&outcome, report](engine::World& w)
        { return outcome.AfterFrame(w) && !(report && report->MismatchedScene()); };
        int frames = guardline::RunHeadless(world, options);
        if (report && report->MismatchedScene())
            return Finish(world, EXIT_BAD_CONTENT, dataDir);
        std::printf("guardline: headless run of %d frames done (data in %s)\n", frames, dataDir.c_str());
        return Finish(world, 0, dataDir);
    }
    return Finish(world, guardline::RunWindow(world, cl, script, seed), dataDir);
}
