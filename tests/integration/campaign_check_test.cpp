// The shipped campaign and its fallback levels, played in process as the headless game plays
// them: every level's stored solution wins, also drawn a few frames early or late and as a
// retry; doing nothing
// loses it; and the difficulty and naive-plan result its catalogue entry records are measured
// again and must hold within a tolerance. The measure runs on a sample of the campaign here
// (every seventh level); GUARDLINE_CAMPAIGN_FULL=1 (`make campaign-check`) measures all of them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "app/game_setup.h"
#include "app/simulation.h"
#include "app/solver.h"

namespace
{
using namespace guardline;

const std::string ASSETS = GUARDLINE_ASSETS_DIR;
// How far a measure may drift from its record (the engine's rules are deterministic, so a
// change here means the levels play differently than when they were made).
constexpr double DIFFICULTY_TOLERANCE = 0.15;

nlohmann::json ReadJson(const std::string& path)
{
    std::ifstream in(path);
    return nlohmann::json::parse(in, nullptr, false);
}

struct Entry
{
    std::string scene;
    bool campaign = true;  // false: a fallback level of the run-time levels
    double difficulty = 0;
    bool naiveWins = false;
};

// Test names and failure messages show the scene.
void PrintTo(const Entry& entry, std::ostream* out)
{
    *out << entry.scene;
}

std::vector<Entry> ShippedLevels()
{
    std::vector<Entry> entries;
    const nlohmann::json catalogue = ReadJson(ASSETS + "/resources/Data/Campaign.json");
    if (catalogue.is_object())
        for (const auto& level : catalogue["fields"]["m_levels"])
            entries.push_back({level["m_scene"].get<std::string>(), true, level["m_difficulty"].get<double>(),
                               level["m_naiveWins"].get<bool>()});
    const nlohmann::json plan = ReadJson(ASSETS + "/resources/Data/RunTimeLevels.json");
    if (plan.is_object())
        for (const auto& name : plan["fields"]["m_fallback"])
            entries.push_back({name.get<std::string>(), false, 0, false});
    return entries;
}

bool FullCheck()
{
    const char* full = std::getenv("GUARDLINE_CAMPAIGN_FULL");
    return full && std::string(full) == "1";
}

class CampaignLevel : public ::testing::TestWithParam<Entry>
{
protected:
    void SetUp() override { RegisterAllTypes(); }
};

std::string NameOf(const ::testing::TestParamInfo<Entry>& info)
{
    return info.param.scene;
}

TEST_P(CampaignLevel, SolutionWinsAndDoingNothingLoses)
{
    const Entry& level = GetParam();
    std::string error;
    const auto script = LoadInputScript(ASSETS + "/solutions/" + level.scene + ".json", error);
    ASSERT_TRUE(script) << error;
    // Drawn a few frames early or late, and played as a retry (the level built a second time).
    struct Play
    {
        int shift;
        int retries;
    };
    for (const Play play : {Play{-4, 0}, Play{0, 0}, Play{4, 0}, Play{0, 1}})
    {
        InputScript shifted = *script;
        for (ScriptEvent& e : shifted.events)
            e.frame += play.shift;
        SimulationOptions options;
        options.assetsPath = ASSETS;
        options.scene = level.scene;
        options.clock = ScriptClock::LEVEL_START;
        options.stopAtDeath = true;
        options.retries = play.retries;
        const SimulationResult result = Simulation(options).Run(shifted);
        EXPECT_EQ(result.outcome, RoundOutcome::WON)
            << level.scene << " shifted by " << play.shift << (play.retries ? " as a retry" : "") << ": "
            << OutcomeName(result.outcome) << " at frame " << result.frames
            << (result.cause.empty() ? "" : " (" + result.cause + ")");
    }
    SolverOptions solver;
    solver.assetsPath = ASSETS;
    solver.samples = 0;
    const SolveReport measured = MeasureLevel(level.scene, solver);
    ASSERT_TRUE(measured.error.empty()) << measured.error;
    EXPECT_TRUE(measured.nothingLoses) << level.scene;
}

// The campaign's levels whose measure is checked: all of them for the full check, else every
// seventh (levels 1, 8, 15, ...).
std::vector<Entry> MeasuredLevels()
{
    std::vector<Entry> chosen;
    const std::vector<Entry> all = ShippedLevels();
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i].campaign && (FullCheck() || i % 7 == 0))
            chosen.push_back(all[i]);
    return chosen;
}

class MeasuredLevel : public CampaignLevel
{
};

TEST_P(MeasuredLevel, MeasureHoldsItsRecord)
{
    const Entry& level = GetParam();
    SolverOptions options;
    options.assetsPath = ASSETS;
    const SolveReport measured = MeasureLevel(level.scene, options);
    ASSERT_TRUE(measured.error.empty()) << measured.error;
    EXPECT_NEAR(measured.difficulty, level.difficulty, DIFFICULTY_TOLERANCE) << level.scene;
    EXPECT_EQ(measured.naiveWins, level.naiveWins) << level.scene;
}

INSTANTIATE_TEST_SUITE_P(Shipped, CampaignLevel, ::testing::ValuesIn(ShippedLevels()), NameOf);
INSTANTIATE_TEST_SUITE_P(Campaign, MeasuredLevel, ::testing::ValuesIn(MeasuredLevels()), NameOf);

// The catalogue lists the campaign, and a level check on it would see them all.
TEST(Campaign, ListsSixtyLevelsAndAFallbackPool)
{
    int campaign = 0, fallback = 0;
    for (const Entry& e : ShippedLevels())
        (e.campaign ? campaign : fallback) += 1;
    EXPECT_GE(campaign, 60);
    EXPECT_GE(fallback, 4);
}
}  // namespace
