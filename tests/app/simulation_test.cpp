// Levels simulated in process play exactly like the executable's headless run of the same
// script, give the same result run after run in one process without reading a file again, and
// report wins, losses and their causes on both script clocks.
#include "app/simulation.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>

#include "app/game_setup.h"
#include "common/world/run_command.h"
#include "common/world/temp_dir.h"
#include "engine/content/content_cache.h"
#include "game/actors/president.h"

namespace
{
using guardline::RoundOutcome;
using guardline::ScriptClock;
using guardline::Simulation;
using guardline::SimulationOptions;
using guardline::SimulationResult;

const std::string ASSETS = GUARDLINE_ASSETS_DIR;

guardline::InputScript Solution(const std::string& scene)
{
    std::string error;
    auto script = guardline::LoadInputScript(ASSETS + "/solutions/" + scene + ".json", error);
    EXPECT_TRUE(script) << error;
    return script.value_or(guardline::InputScript{});
}

SimulationResult Simulate(const std::string& scene, const guardline::InputScript& script,
                          ScriptClock clock = ScriptClock::RUN_START, bool stopAtDeath = false)
{
    guardline::RegisterAllTypes();
    SimulationOptions options;
    options.assetsPath = ASSETS;
    options.scene = scene;
    options.clock = clock;
    options.stopAtDeath = stopAtDeath;
    return Simulation(options).Run(script);
}

// The executable's "level N (SCENE): won at frame F" line for a headless scripted run.
struct PrintedOutcome
{
    std::string outcome;
    int frame = -1;
};
PrintedOutcome Headless(const std::string& scene, const std::string& scriptPath)
{
    testing_support::TempDir dir;
    const auto run = testing_support::RunCaptured(std::string(GUARDLINE_EXE) + " --headless --level-scene " +
                                                  scene + " --script " + scriptPath + " --data-dir " +
                                                  dir.path() + " 2>/dev/null");
    EXPECT_EQ(run.status, 0) << run.out;
    std::smatch m;
    const std::regex line(R"(level \d+ \((\w+)\): (won|lost|not finished) at frame (\d+))");
    if (!std::regex_search(run.out, m, line))
    {
        ADD_FAILURE() << "no outcome line in: " << run.out;
        return {};
    }
    EXPECT_EQ(m[1], scene);
    return {m[2], std::stoi(m[3])};
}

class SimulatedLevel : public ::testing::TestWithParam<const char*>
{
};

// In process and in the executable, a solution wins on the same frame, and an empty script
// loses on the same frame.
TEST_P(SimulatedLevel, PlaysLikeTheHeadlessRun)
{
    const std::string scene = GetParam();
    const SimulationResult won = Simulate(scene, Solution(scene));
    EXPECT_EQ(won.outcome, RoundOutcome::WON) << won.error;
    const PrintedOutcome printed = Headless(scene, ASSETS + "/solutions/" + scene + ".json");
    EXPECT_EQ(printed.outcome, "won");
    EXPECT_EQ(printed.frame, won.frames);

    // Only the first bodyguard tapped where he stands, then the run control: a loss, on the
    // same frame in both.
    testing_support::TempDir dir;
    const std::string idlePath = dir.File("idle.json");
    {
        std::ifstream solution(ASSETS + "/solutions/" + scene + ".json");
        std::string firstLine;
        std::getline(solution, firstLine);
        const auto down = nlohmann::json::parse(firstLine);
        auto up = down;
        up["pointer"] = "up";
        up["frame"] = down["frame"].get<int>() + 2;
        std::ofstream out(idlePath);
        out << down.dump() << "\n" << up.dump() << "\n";
        out << R"({"frame": 60, "pointer": "down", "screen": [540, 260]})"
            << "\n";
        out << R"({"frame": 62, "pointer": "up", "screen": [540, 260]})"
            << "\n";
    }
    std::string error;
    const auto idleScript = guardline::LoadInputScript(idlePath, error);
    ASSERT_TRUE(idleScript) << error;
    const SimulationResult idle = Simulate(scene, *idleScript);
    EXPECT_EQ(idle.outcome, RoundOutcome::LOST) << scene;
    const PrintedOutcome printedIdle = Headless(scene, idlePath);
    EXPECT_EQ(printedIdle.outcome, "lost");
    EXPECT_EQ(printedIdle.frame, idle.frames);
}

INSTANTIATE_TEST_SUITE_P(ShippedLevels, SimulatedLevel, ::testing::Values("B03", "B06", "B01", "QX01"));

// Run after run in one process, the same script gives the same frames, and after the first run
// nothing is read from a file.
TEST(Simulation, ReplaysIdenticallyFromMemory)
{
    const guardline::InputScript script = Solution("QX01");
    const SimulationResult first = Simulate("QX01", script);
    ASSERT_EQ(first.outcome, RoundOutcome::WON);
    engine::ContentCache::Instance().ResetStats();
    for (int run = 0; run < 3; ++run)
    {
        const SimulationResult again = Simulate("QX01", script);
        EXPECT_EQ(again.outcome, first.outcome);
        EXPECT_EQ(again.frames, first.frames);
    }
    EXPECT_EQ(engine::ContentCache::Instance().stats().fileReads, 0);
    EXPECT_GT(engine::ContentCache::Instance().stats().hits, 0);
}

// On the level clock a solution takes as many frames as --autoplay prints for it; a level with
// no route drawn is lost, with the cause and the death's frame, and stopping at the death ends
// the run there.
TEST(Simulation, LevelClockAndLosses)
{
    const SimulationResult won = Simulate("B03", Solution("B03"), ScriptClock::LEVEL_START);
    EXPECT_EQ(won.outcome, RoundOutcome::WON);
    EXPECT_EQ(won.frames, 395);  // "level 1 (B03): won in 395 frames"
    EXPECT_EQ(won.deathFrame, -1);
    EXPECT_TRUE(won.cause.empty());

    // The bodyguard tapped where he stands, then the run control: the gunman shoots the
    // President on his walk.
    std::string error;
    const auto run = guardline::ParseInputScript(R"({"frame": 20, "pointer": "down", "world": [4.5, 1.0, 3.5]}
{"frame": 22, "pointer": "up", "world": [4.5, 1.0, 3.5]}
{"frame": 40, "pointer": "down", "screen": [540, 260]}
{"frame": 42, "pointer": "up", "screen": [540, 260]}
)",
                                                 "tap", error)
                         .value();
    const SimulationResult shot = Simulate("B03", run, ScriptClock::LEVEL_START);
    EXPECT_EQ(shot.outcome, RoundOutcome::LOST);
    EXPECT_EQ(shot.cause, "gunman");
    EXPECT_TRUE(shot.shot);
    ASSERT_GT(shot.deathFrame, 42);
    // The loss is announced a moment (0.65 s) after the death.
    EXPECT_NEAR(shot.frames - shot.deathFrame, 39, 1);
    const SimulationResult early = Simulate("B03", run, ScriptClock::LEVEL_START, true);
    EXPECT_EQ(early.outcome, RoundOutcome::LOST);
    EXPECT_EQ(early.frames, shot.deathFrame);

    // The thug runs at the President and tackles him.
    const auto runB04 =
        guardline::ParseInputScript(R"({"frame": 20, "pointer": "down", "world": [-4.2, 1.0, 3.0]}
{"frame": 22, "pointer": "up", "world": [-4.2, 1.0, 3.0]}
{"frame": 40, "pointer": "down", "screen": [540, 260]}
{"frame": 42, "pointer": "up", "screen": [540, 260]}
)",
                                    "tap", error)
            .value();
    const SimulationResult tackled = Simulate("B04", runB04, ScriptClock::LEVEL_START, true);
    EXPECT_EQ(tackled.outcome, RoundOutcome::LOST);
    EXPECT_EQ(tackled.cause, "thug");
    EXPECT_FALSE(tackled.shot);
}

// A retry: the level left to itself a moment, rebuilt as the round rebuilds it, and the script
// played on the second build, whose frames the result counts.
TEST(Simulation, ARetryPlaysTheRebuiltLevel)
{
    guardline::RegisterAllTypes();
    SimulationOptions options;
    options.assetsPath = ASSETS;
    options.scene = "B03";
    options.clock = ScriptClock::LEVEL_START;
    options.retries = 1;
    int appearances = 0;
    const President* seen = nullptr;
    const SimulationResult result = Simulation(options).Run(Solution("B03"),
                                                            [&](engine::World& world, int frame)
                                                            {
                                                                if (frame == 0)
                                                                {
                                                                    ++appearances;
                                                                    seen =
                                                                        world.FindObjectOfType<President>();
                                                                }
                                                                return true;
                                                            });
    EXPECT_EQ(result.outcome, RoundOutcome::WON);
    EXPECT_EQ(result.frames, 395);
    EXPECT_EQ(appearances, 1) << "the given-up attempt is not observed";
    EXPECT_NE(seen, nullptr);
}

TEST(Simulation, AMissingSceneIsReported)
{
    const SimulationResult result = Simulate("NoSuchLevel", {});
    EXPECT_EQ(result.outcome, RoundOutcome::UNFINISHED);
    EXPECT_NE(result.error.find("NoSuchLevel"), std::string::npos) << result.error;
}

// An observer sees every frame from the level's appearance and can end the run.
TEST(Simulation, AnObserverCanStopTheRun)
{
    guardline::RegisterAllTypes();
    SimulationOptions options;
    options.assetsPath = ASSETS;
    options.scene = "B03";
    options.clock = ScriptClock::LEVEL_START;
    int seen = 0;
    int first = -1;
    int last = -1;
    const SimulationResult result =
        Simulation(options).Run(Solution("B03"),
                                [&](engine::World& world, int frame)
                                {
                                    EXPECT_NE(world.FindObjectOfType<President>(), nullptr);
                                    if (seen++ == 0)
                                        first = frame;
                                    last = frame;
                                    return frame < 100;
                                });
    EXPECT_EQ(result.outcome, RoundOutcome::UNFINISHED);
    EXPECT_EQ(result.frames, 100);
    // From the frame in which the level appeared (0) on.
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 100);
    EXPECT_EQ(seen, 101);
}
}  // namespace
