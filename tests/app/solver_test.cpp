// The route solver on shipped levels and on one nobody can win: it finds a solution that
// replays to a win, tells doing nothing and the naive plan apart, gives the same report for the
// same seed, and never claims a level that cannot be won. Route sets become the same scripts the
// level generator's writer makes.
#include "app/solver.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "app/game_setup.h"
#include "app/route_plan.h"
#include "app/simulation.h"
#include "app/unwinnable_level.h"
#include "engine/content/content_cache.h"

namespace
{
using namespace guardline;

const std::string ASSETS = GUARDLINE_ASSETS_DIR;

SolverOptions Options()
{
    RegisterAllTypes();
    SolverOptions options;
    options.assetsPath = ASSETS;
    options.samples = 12;
    return options;
}

SimulationResult Replay(const std::string& scene, const InputScript& script)
{
    SimulationOptions options;
    options.assetsPath = ASSETS;
    options.scene = scene;
    options.clock = ScriptClock::LEVEL_START;
    return Simulation(options).Run(script);
}

// A route set written by the solver's script builder gives exactly the events of the solution
// file that tools/level_gen wrote for the same routes (level 2: two routes of two legs each).
TEST(RoutePlan, ScriptsMatchTheLevelWriters)
{
    const RoutePlan plan = {Route{{-4.2, 3.0}, {{-3.9, 3.6}, {-3.0, 4.2}}},
                            Route{{4.5, 5.5}, {{4.2, 7.0}, {3.0, 8.0}}}};
    const InputScript built = PlanScript(plan);
    std::string error;
    const auto written = LoadInputScript(ASSETS + "/solutions/B04.json", error);
    ASSERT_TRUE(written) << error;
    ASSERT_EQ(built.events.size(), written->events.size());
    for (size_t i = 0; i < built.events.size(); ++i)
    {
        const ScriptEvent& a = built.events[i];
        const ScriptEvent& b = written->events[i];
        EXPECT_EQ(a.frame, b.frame) << i;
        EXPECT_EQ(a.action, b.action) << i;
        EXPECT_EQ(a.hasWorld, b.hasWorld) << i;
        EXPECT_EQ(a.world, b.world) << i;
        EXPECT_EQ(a.screen, b.screen) << i;
    }
    EXPECT_EQ(built.lastFrame, written->lastFrame);
    // And its text reads back as the same script.
    const auto reread = ParseInputScript(ScriptText(built), "built", error);
    ASSERT_TRUE(reread) << error;
    ASSERT_EQ(reread->events.size(), built.events.size());
    for (size_t i = 0; i < built.events.size(); ++i)
        EXPECT_EQ(reread->events[i].world, built.events[i].world) << i;
}

TEST(Solver, SolvesAShippedLevelTheSameWayEveryTime)
{
    const SolverOptions options = Options();
    const SolveReport report = SolveLevel("B06", options);
    ASSERT_TRUE(report.error.empty()) << report.error;
    EXPECT_TRUE(report.solved);
    EXPECT_TRUE(report.nothingLoses);
    EXPECT_EQ(report.facts.guards.size(), 2u);
    EXPECT_EQ(report.facts.attackers.size(), 2u);
    EXPECT_TRUE(report.facts.guards[0].armed);
    EXPECT_EQ(report.samples, 12);
    EXPECT_NEAR(report.difficulty, 1.0 - report.sampleWins / 12.0, 1e-9);
    EXPECT_GT(report.simulations, 2);

    const SimulationResult replay = Replay("B06", PlanScript(report.solution));
    EXPECT_EQ(replay.outcome, RoundOutcome::WON);
    EXPECT_EQ(replay.frames, report.solutionFrames);

    // The same report again.
    auto withoutTime = [](const SolveReport& r)
    {
        auto j = nlohmann::json::parse(ReportJson(r));
        j.erase("seconds");
        return j;
    };
    EXPECT_EQ(withoutTime(SolveLevel("B06", options)), withoutTime(report));
    // The measure alone gives the full solve's.
    const SolveReport measured = MeasureLevel("B06", options);
    EXPECT_EQ(measured.difficulty, report.difficulty);
    EXPECT_EQ(measured.naiveWins, report.naiveWins);
    EXPECT_EQ(measured.nothingLoses, report.nothingLoses);
}

// A gunman whose area takes in the President where he stands shoots him before any bodyguard
// can reach him: nothing wins, and the solver says so.
TEST(Solver, NeverClaimsALevelNobodyCanWin)
{
    ASSERT_TRUE(testing_support::RegisterUnwinnableLevel("SolverUnwinnable"));
    SolverOptions options = Options();
    options.searchBudget = 20;
    const SolveReport report = SolveLevel("SolverUnwinnable", options);
    engine::ContentCache::Instance().UnregisterScene("SolverUnwinnable");
    ASSERT_TRUE(report.error.empty()) << report.error;
    EXPECT_FALSE(report.solved);
    EXPECT_TRUE(report.solution.empty());
    EXPECT_FALSE(report.naiveWins);
    EXPECT_DOUBLE_EQ(report.difficulty, 1.0);
    EXPECT_FALSE(nlohmann::json::parse(ReportJson(report))["solved"].get<bool>());
}

TEST(Solver, AMissingLevelIsAnError)
{
    const SolveReport report = SolveLevel("NoSuchLevel", Options());
    EXPECT_FALSE(report.solved);
    EXPECT_NE(report.error.find("NoSuchLevel"), std::string::npos) << report.error;
}
}  // namespace
