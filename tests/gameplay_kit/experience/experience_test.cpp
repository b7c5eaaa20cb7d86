// XP levels against accumulative and per-level tables, the top of the table, saving between
// boots, the XP bar's easing and captions, and a table without levels.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/kit/kit_test_support.h"
#include "engine/content/resources.h"
#include "engine/platform/player_prefs.h"
#include "engine/setup/engine_setup.h"
#include "gameplay_kit/experience/experience_manager.h"
#include "gameplay_kit/experience/experience_widget.h"
#include "gameplay_kit/experience/register_experience.h"

namespace
{
using VXGameplay::ExpData;
using VXGameplay::Experience;
using VXGameplay::ExperienceManager;
using VXGameplay::ExperienceWidget;

// Rewards count up from 10 with the index, so targets {100, 250} become {100, 10} and {250, 11}.
// Tests can then expect 10 + n as the reward for reaching level n.
std::shared_ptr<ExpData> Table(const std::vector<int>& targets)
{
    auto table = std::make_shared<ExpData>();
    int reward = 10;
    for (int target : targets)
        table->levelData.push_back({target, reward++});
    return table;
}

// The fixture adds experience types and listeners to the kit world. The recorded lists belong to
// the test and are not emptied by Restart(), so tests that count level-ups across restarts clear
// them first.
class ExperienceTest : public kit_test::KitWorldTest
{
protected:
    void SetUp() override
    {
        // Types are registered before the world is set up. ExpData is looked up by its type name
        // when a table is loaded from JSON.
        engine::RegisterEngineTypes();
        VXGameplay::RegisterExperienceTypes();
        KitWorldTest::SetUp();
        Listen();
    }
    // A new world (the events are the world's own), listened to again.
    void Restart()
    {
        KitWorldTest::Restart();
        Listen();
    }
    // The events hold lambdas that capture this fixture, so they are cleared along with the
    // manager's static state before another test can raise them.
    void ClearStatics() override
    {
        KitWorldTest::ClearStatics();
        ExperienceManager::ResetForTests();
        ExperienceManager::LevelUp.Clear();
        ExperienceManager::XPChanged.Clear();
    }
    void Listen()
    {
        ExperienceManager::LevelUp.Subscribe(
            engine::Delegate<void(int, int)>::FromCallable(&levelUps,
                                                           [this](int level, int reward) {
                                                               levelUps.push_back({level, reward});
                                                           }));
        ExperienceManager::XPChanged.Subscribe(
            engine::Delegate<void(float)>::FromCallable(&changes, [this](float v) { changes.push_back(v); }));
    }
    // Builds one object with the table and the manager on it. It stays inactive until all fields
    // are set, so the manager starts with its table, XP mode and save flag already in place;
    // activating earlier would start it on defaults.
    ExperienceManager* MakeManager(std::shared_ptr<ExpData> table, bool accumulative, bool save)
    {
        engine::GameObject* object = world->CreateGameObject("Experience");
        object->SetActive(false);
        auto* xp = object->AddComponent<Experience>();
        xp->m_xpData = std::move(table);
        xp->m_accumulativeXP = accumulative;
        auto* manager = object->AddComponent<ExperienceManager>();
        manager->m_saveBetweenBoots = save;
        object->SetActive(true);
        return ExperienceManager::Instance();
    }

    std::vector<std::pair<int, int>> levelUps;
    std::vector<float> changes;
};

TEST_F(ExperienceTest, GrantsCompleteAtMostOneLevelEach)
{
    // What the manager should show after one grant. The grants of a case build on each other, so
    // the expected values are running totals. The normalized value is not limited to 1 while a
    // higher level remains.
    struct Grant
    {
        int xp, level, currentXP;
        float normalized;
        bool levelUp;
    };
    struct Case
    {
        const char* what;
        bool accumulative;
        std::vector<int> targets;
        std::vector<Grant> grants;
    };
    // With accumulative targets, level 1 runs from 100 to 250, a width of 150, so 120 XP fills
    // 20/150 and 220 XP fills 120/150. Per level, 130 XP pays 100 for the level and carries 30
    // into the next 150. A grant of 1000 passes all three targets but still raises just one level,
    // leaving the bar at 900/150 = 6.
    const Case cases[] = {
        {"accumulative",
         true,
         {100, 250, 450},
         {{0, 0, 0, 0.0f, false},
          {120, 1, 120, 20.0f / 150.0f, true},
          {100, 1, 220, 120.0f / 150.0f, false}}},
        {"per level, excess carries", false, {100, 150}, {{130, 1, 30, 30.0f / 150.0f, true}}},
        {"one level per grant", true, {100, 250, 450}, {{1000, 1, 1000, 900.0f / 150.0f, true}}},
    };
    for (const Case& c : cases)
    {
        // Every case needs a manager that starts at level 0 with no XP.
        Restart();
        levelUps.clear();
        ExperienceManager* manager = MakeManager(Table(c.targets), c.accumulative, false);
        for (const Grant& g : c.grants)
        {
            // The count before the grant shows whether this particular grant raised a level.
            const size_t before = levelUps.size();
            manager->GiveXP(g.xp);
            EXPECT_EQ(manager->Level(), g.level) << c.what << " +" << g.xp;
            EXPECT_EQ(manager->CurrentXP(), g.currentXP) << c.what << " +" << g.xp;
            EXPECT_FLOAT_EQ(manager->CurrentXPNormalized(), g.normalized) << c.what << " +" << g.xp;
            EXPECT_EQ(levelUps.size(), before + (g.levelUp ? 1 : 0)) << c.what << " +" << g.xp;
            if (g.levelUp)
            {
                // The reward comes from the entry of the level just reached, not the one
                // completed: arriving at level 1 pays 11, not 10.
                EXPECT_EQ(levelUps.back(), (std::pair<int, int>{g.level, 10 + g.level}))
                    << "the new level's reward";
            }
            // Calling back() on an empty vector is undefined, so the test stops here if nothing
            // was announced.
            ASSERT_FALSE(changes.empty());
            EXPECT_FLOAT_EQ(changes.back(), g.normalized);
        }
    }
}

TEST_F(ExperienceTest, TheTopOfTheTableKeepsTheBarFullAndRaisesNoMoreLevels)
{
    for (bool accumulative : {true, false})
    {
        Restart();
        levelUps.clear();
        ExperienceManager* manager = MakeManager(Table({100, 250}), accumulative, false);
        // Reaching a target exactly is enough to complete the level. With two entries the levels
        // are 0 and 1, so this is already the last one.
        manager->GiveXP(100);
        ASSERT_EQ(manager->Level(), 1);
        // Two oversized grants show that the cap holds repeatedly: XP stays at 250 in both modes
        // and no further level-up is raised.
        manager->GiveXP(5000);
        manager->GiveXP(5000);
        EXPECT_EQ(manager->Level(), 1);
        EXPECT_EQ(levelUps.size(), 1u) << accumulative;
        EXPECT_FLOAT_EQ(manager->CurrentXPNormalized(), 1.0f) << accumulative;
        EXPECT_EQ(manager->CurrentXP(), 250) << "XP stops at the last target";

        // One grant that lands on the last level already past its target stops there as well.
        Restart();
        levelUps.clear();
        // This manager saves, so without the wipe the second pass would load level 1 and 250 XP
        // from the first and never raise a level-up.
        engine::PlayerPrefs::DeleteAll();
        manager = MakeManager(Table({100, 250}), accumulative, true);
        manager->GiveXP(5000);
        EXPECT_EQ(manager->Level(), 1);
        EXPECT_EQ(levelUps.size(), 1u) << "the grant still completes the first level";
        // The accumulative total of 5000 and the per-level remainder of 4900 both end at the last
        // target, 250.
        EXPECT_EQ(manager->CurrentXP(), 250) << accumulative;
        EXPECT_FLOAT_EQ(manager->CurrentXPNormalized(), 1.0f);
        EXPECT_EQ(engine::PlayerPrefs::GetInt("current_xp", -1), 250) << "and is saved so";
    }
}

TEST_F(ExperienceTest, LevelAndXPAreKeptBetweenBootsOnlyWhenAskedTo)
{
    Boot();
    // 260 XP is past both 100 and 250, but one grant completes only one level, so level 1 is saved
    // with XP that already qualifies for level 2.
    MakeManager(Table({100, 250, 450}), true, true)->GiveXP(260);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("current_level", -1), 1);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("current_xp", -1), 260);
    Restart();
    ExperienceManager* manager = MakeManager(Table({100, 250, 450}), true, true);
    EXPECT_EQ(manager->Level(), 1);
    EXPECT_EQ(manager->CurrentXP(), 260);
    // A grant of 0 still runs the level check, which picks up the level left pending by the save.
    manager->GiveXP(0);
    EXPECT_EQ(manager->Level(), 2) << "the saved XP already passed the level-1 target";

    // The earlier keys are removed so that any key found below could only come from the manager
    // that was told not to save.
    engine::PlayerPrefs::DeleteAll();
    Restart();
    MakeManager(Table({100}), true, false)->GiveXP(50);
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("current_xp"));
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("current_level"));
}

TEST_F(ExperienceTest, DamagedSavesAndEmptyTablesDoNotBreakIt)
{
    // A two-entry table has levels 0 and 1, so the saved 99 is brought down to 1 and reported as
    // an error.
    engine::PlayerPrefs::SetInt("current_level", 99);
    ExperienceManager* manager = MakeManager(Table({100, 250}), true, true);
    EXPECT_EQ(manager->Level(), 1) << "clamped into the table";
    EXPECT_TRUE(HasError("level 99 is outside the table"));

    Restart();
    // With no entries there is no target to measure against: the grant is dropped and level, XP
    // and fill all stay 0.
    manager = MakeManager(std::make_shared<ExpData>(), true, false);
    manager->GiveXP(40);
    EXPECT_EQ(manager->Level(), 0);
    EXPECT_EQ(manager->CurrentXP(), 0);
    EXPECT_FLOAT_EQ(manager->CurrentXPNormalized(), 0.0f);
}

TEST_F(ExperienceTest, TheBarEasesUpAndSnapsDownAndCaptionsAreOneBased)
{
    ExperienceManager* manager = MakeManager(Table({100, 200, 300}), false, false);
    engine::GameObject* object = world->CreateGameObject("XPBar");
    // The widget is activated only after its texts, image and prefix are assigned, and its
    // captions are right straight away.
    object->SetActive(false);
    auto* widget = object->AddComponent<ExperienceWidget>();
    auto* level = world->CreateGameObject("Level")->AddComponent<engine::Text>();
    auto* next = world->CreateGameObject("Next")->AddComponent<engine::Text>();
    auto* fill = world->CreateGameObject("Fill")->AddComponent<engine::Image>();
    widget->m_levelText = engine::Handle<engine::Text>(level);
    widget->m_nextLevelText = engine::Handle<engine::Text>(next);
    widget->m_progressImage = engine::Handle<engine::Image>(fill);
    widget->m_prefix = "Lv";
    object->SetActive(true);
    // Level 0 is shown as 1. The trailing space is part of the caption and of the comparison.
    EXPECT_EQ(level->text(), "Lv 1 ");
    EXPECT_EQ(next->text(), "Lv 2 ");
    EXPECT_FLOAT_EQ(fill->fillAmount(), 0.0f);

    manager->GiveXP(80);  // target 0.8: a quarter of the distance per step, at least 0.02
    // Each step covers a quarter of what is left: 0.8/4 gives 0.2, then 0.6/4 adds 0.15, then
    // 0.45/4 adds 0.1125.
    const float expected[] = {0.2f, 0.35f, 0.4625f};
    for (float e : expected)
    {
        widget->StepBar();
        EXPECT_NEAR(widget->ShownValue(), e, 1e-5f);
    }
    // Quarter steps alone would only approach 0.8. Once less than 0.08 is left the minimum step of
    // 0.02 takes over, so the bar lands exactly on the target well within 40 steps.
    for (int i = 0; i < 40; ++i)
        widget->StepBar();
    EXPECT_FLOAT_EQ(fill->fillAmount(), 0.8f);

    // A level-up refreshes the captions and snaps the bar to the new level's fill.
    manager->GiveXP(40);
    EXPECT_EQ(level->text(), "Lv 2 ");
    EXPECT_EQ(next->text(), "Lv 3 ");
    // 80 + 40 XP pays 100 for the level and leaves 20 of 200, so the bar drops from 0.8 to 0.1
    // without easing.
    EXPECT_FLOAT_EQ(fill->fillAmount(), 20.0f / 200.0f);
    // The routine steps the bar in game time.
    manager->GiveXP(100);
    // No direct StepBar() call here: one second of frames at 60 a second must carry the bar from
    // 0.1 to 0.6.
    Step(60);
    EXPECT_FLOAT_EQ(fill->fillAmount(), 120.0f / 200.0f);
}
}  // namespace

namespace
{
TEST_F(ExperienceTest, LevelTablesAreCheckedWhenLoaded)
{
    // The game's own table must load with its eight levels and without any error.
    EXPECT_EQ(engine::Resources::Load<ExpData>("Data/Experience/KitXP")->levelData.size(), 8u);
    EXPECT_TRUE(m_errors->empty());

    testing_support::TempDir content;
    const std::filesystem::path folder = std::filesystem::path(content.path()) / "resources";
    std::filesystem::create_directories(folder);
    // The temporary stream closes at the end of the statement, so the file is complete before
    // anything loads it.
    std::ofstream(folder / "Empty.json") << R"({"type": "ExpData", "fields": {"levelData": []}})";
    std::ofstream(folder / "Zero.json")
        << R"({"type": "ExpData", "fields": {"levelData": [{"nextLevelXP": 0}]}})";
    engine::WorldSettings settings;
    settings.assetsPath = content.path();
    // Rebuilds the world with the temporary folder as its assets, where Load("Empty") finds
    // resources/Empty.json.
    Reset(settings);
    // A faulty table is reported but still returned, so callers have to cope with one that has no
    // levels.
    ASSERT_TRUE(engine::Resources::Load<ExpData>("Empty"));
    EXPECT_TRUE(HasError("Empty.json"));
    EXPECT_TRUE(HasError("'levelData' has no levels"));
    ASSERT_TRUE(engine::Resources::Load<ExpData>("Zero"));
    // The message names the element by index, which points to the bad entry in a longer table.
    EXPECT_TRUE(HasError("'levelData[0].nextLevelXP' is 0"));
}
}  // namespace
