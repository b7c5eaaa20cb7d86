// The level and stage counter: completing stages, persistence across a restart, lazy creation.
#include "game/progress/game_progress_manager.h"

#include <gtest/gtest.h>

#include "common/world/null_analytics.h"
#include "common/world/world_fixture.h"
#include "core/debugging/debugger.h"
#include "core/services/bootstrap.h"
#include "core/services/nexum.h"
#include "game/save/game_buckets.h"
#include "game/save/vorlix.h"

namespace
{
using VXGameplay::GameProgressManager;

// Records the progression events the manager reports.
class RecordingAnalytics : public testing_support::NullAnalytics
{
public:
    // Each entry keeps the argument order level, stage, phase, state, score. The tests read
    // entries by position, so [1] is the stage and [3] the state.
    std::vector<std::array<int, 5>> progressions;
    void SendProgressionEvent(int level, int stage, int phase, int state, int score) override
    {
        progressions.push_back({level, stage, phase, state, score});
    }
};

class GameProgressTest : public testing_support::WorldTest
{
protected:
    void SetUp() override
    {
        // Services, debugger, manager instance and event are class-wide and outlive a world. They
        // are cleared before the new world and its Bootstrap exist, so each test starts from
        // nothing.
        VXCore::Nexum::Reset();
        VXCore::Debugging::Debugger::Shutdown();
        GameProgressManager::ResetForTests();
        GameProgressManager::LevelCompleted.Clear();
        WorldTest::SetUp();
        Boot();
    }
    void TearDown() override
    {
        WorldTest::TearDown();
        // A test may subscribe a lambda that holds a reference to one of its local counters.
        // Clearing here keeps a later test from calling into a stack frame that has ended.
        GameProgressManager::LevelCompleted.Clear();
        VXCore::Debugging::Debugger::Shutdown();
    }
    void Boot()
    {
        engine::GameObject* object = world->CreateGameObject("Bootstrap");
        // The object stays inactive until the save interface is set, so Bootstrap already has it
        // when activation starts the component.
        object->SetActive(false);
        object->AddComponent<VXCore::Bootstrap>()->SetSaveDataInterface(
            std::make_shared<ProjectSaveDataInterface>());
        object->SetActive(true);
        auto analyticsAccess = std::make_unique<RecordingAnalytics>();
        // The raw pointer is taken before the move hands ownership over. Restart() comes through
        // here again, so the pointer then refers to a new recorder with an empty list.
        analytics = analyticsAccess.get();
        VXCore::Nexum::InitialiseAnalyticsNexum(std::move(analyticsAccess));
    }
    // Quit (which saves), then a new world over the same data folder.
    void Restart()
    {
        // The quit has to come before Reset(), because it writes the counters that the second
        // Boot() reads back.
        world->SendApplicationQuit();
        Reset();
        Boot();
    }
    RecordingAnalytics* analytics = nullptr;
};

TEST_F(GameProgressTest, FirstLaunchStartsAtLevelZeroAndCreatesTheManagerOnDemand)
{
    // This check must stay ahead of the getters: reading the level is enough to bring the manager
    // into being.
    EXPECT_FALSE(GameProgressManager::HasInstance());
    EXPECT_EQ(GameProgressManager::CurrentLevel(), 0);
    EXPECT_EQ(GameProgressManager::CurrentStage(), 0);
    EXPECT_NE(world->Find("GameProgressManager"), nullptr);
}

TEST_F(GameProgressTest, CompletingTheOnlyStageCompletesTheLevel)
{
    GameProgressManager* progress = GameProgressManager::Instance();
    progress->OverrideLevel(4);
    int completions = 0;
    GameProgressManager::LevelCompleted.Subscribe(
        engine::Delegate<void()>::FromCallable(nullptr, [&] { ++completions; }));
    // With a level size of 1, stage 0 is also the last one: level 4 becomes 5 and the stage
    // returns to 0.
    EXPECT_TRUE(progress->CompleteStage(1, -1));
    EXPECT_EQ(GameProgressManager::CurrentLevel(), 5);
    EXPECT_EQ(GameProgressManager::CurrentStage(), 0);
    EXPECT_EQ(Vorlix::GetInt("progress_manager_level"), 5);
    // The default of -1 tells a stored 0 from a key that was never written.
    EXPECT_EQ(Vorlix::GetInt("progress_manager_stage", -1), 0);
    EXPECT_EQ(completions, 1);
    ASSERT_EQ(analytics->progressions.size(), 1u);
    // The report carries the counters from before the step, so it says level 4 although the level
    // is already 5.
    EXPECT_EQ(analytics->progressions[0], (std::array<int, 5>{4, 0, GameProgressManager::LEVEL_PROGRESS,
                                                              GameProgressManager::PROGRESS_COMPLETE, 0}));
}

TEST_F(GameProgressTest, StagesCountUpToTheLevelSize)
{
    GameProgressManager* progress = GameProgressManager::Instance();
    // With a size of 3 the stage goes 0, 1, 2 and both calls return false; the third call ends the
    // level.
    EXPECT_FALSE(progress->CompleteStage(3, 10));
    EXPECT_FALSE(progress->CompleteStage(3, 10));
    EXPECT_EQ(GameProgressManager::CurrentLevel(), 0);
    EXPECT_EQ(GameProgressManager::CurrentStage(), 2);
    EXPECT_TRUE(progress->CompleteStage(3, 10));
    EXPECT_EQ(GameProgressManager::CurrentLevel(), 1);
    // A level size of 0 never completes a level.
    EXPECT_FALSE(progress->CompleteStage(0, 0));
    EXPECT_FALSE(progress->CompleteStage(0, 0));
    EXPECT_EQ(GameProgressManager::CurrentStage(), 2);
    // Entry 1 belongs to the second call, made while the stage was 1.
    EXPECT_EQ(analytics->progressions[1][1], 1) << "the report names the stage that was played";
    progress->StartStage();
    progress->FailStage();
    EXPECT_EQ(analytics->progressions.back()[3], GameProgressManager::PROGRESS_FAIL);
}

TEST_F(GameProgressTest, CountersSurviveARestart)
{
    // Two single-stage levels lead from level 0 to 2; the third call, with a size of 2, stops at
    // stage 1 of level 2.
    GameProgressManager::Instance()->CompleteStage(1, -1);
    GameProgressManager::Instance()->CompleteStage(1, -1);
    GameProgressManager::Instance()->CompleteStage(2, -1);
    Restart();
    EXPECT_EQ(GameProgressManager::CurrentLevel(), 2);
    EXPECT_EQ(GameProgressManager::CurrentStage(), 1);
    // The saved stage is 1 and the size is now 1, so this step counts past the size. That
    // completes the level as well, and the stage restarts at 0.
    GameProgressManager::Instance()->CompleteStage(1, -1);
    Restart();
    EXPECT_EQ(GameProgressManager::CurrentLevel(), 3);
    EXPECT_EQ(GameProgressManager::CurrentStage(), 0);
}

}  // namespace
