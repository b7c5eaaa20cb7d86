// The route solver with its plays on worker threads: the report is the one a single thread
// gives, to the byte but for the wall time, on a level with a sniper and four bodyguards, on a
// level whose search goes through covers, and on one nobody can win (every play of the budget
// and the local search). A cancelled solve starts nothing on any thread.
#include <gtest/gtest.h>

#include <atomic>
#include <nlohmann/json.hpp>
#include <string>

#include "app/game_setup.h"
#include "app/solver.h"
#include "app/unwinnable_level.h"
#include "engine/content/content_cache.h"

namespace
{
using namespace guardline;

const std::string ASSETS = GUARDLINE_ASSETS_DIR;

SolverOptions Options(int threads, int searchBudget = SolverOptions{}.searchBudget)
{
    RegisterAllTypes();
    SolverOptions options;
    options.assetsPath = ASSETS;
    options.samples = 6;
    options.searchBudget = searchBudget;
    options.threads = threads;
    return options;
}

// The report's JSON without its wall time, which no two runs share.
std::string WithoutTime(const SolveReport& report)
{
    nlohmann::ordered_json j = nlohmann::ordered_json::parse(ReportJson(report));
    EXPECT_TRUE(j.contains("seconds"));
    j.erase("seconds");
    return j.dump();
}

// Level 1 made unwinnable, registered under `name`.
void RegisterUnwinnable(const std::string& name)
{
    RegisterAllTypes();
    ASSERT_TRUE(testing_support::RegisterUnwinnableLevel(name));
}

TEST(SolverThreads, TheReportIsTheSameOnAnyNumberOfThreads)
{
    RegisterUnwinnable("ThreadsUnwinnable");
    struct Case
    {
        const char* scene;
        int searchBudget;
        bool solved;
    };
    const Case cases[] = {{"G50", 160, true}, {"F02", 160, true}, {"ThreadsUnwinnable", 20, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.scene);
        const SolveReport single = SolveLevel(c.scene, Options(1, c.searchBudget));
        ASSERT_TRUE(single.error.empty()) << single.error;
        EXPECT_EQ(single.solved, c.solved);
        EXPECT_EQ(single.discarded, 0);
        EXPECT_GT(single.simulations, 8);
        for (int threads : {4, 3})
        {
            SCOPED_TRACE(threads);
            const SolveReport parallel = SolveLevel(c.scene, Options(threads, c.searchBudget));
            EXPECT_EQ(WithoutTime(parallel), WithoutTime(single));
        }
    }
    engine::ContentCache::Instance().UnregisterScene("ThreadsUnwinnable");
}

TEST(SolverThreads, ACancelledSolvePlaysNothing)
{
    const std::atomic<bool> cancel{true};
    SolverOptions options = Options(4);
    options.cancel = &cancel;
    const SolveReport report = SolveLevel("G50", options);
    EXPECT_FALSE(report.solved);
    EXPECT_EQ(report.simulations, 0);
    EXPECT_EQ(report.discarded, 0);
}
}  // namespace
