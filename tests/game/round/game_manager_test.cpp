// The round controller on the shipped first scene and content: boot to the game screen and level
// 0, a scripted loss (GameOver 0.65 s of game time later, the transition, RestartedGame in the
// frame of the clean request, the same level rebuilt the frame after, a fresh game screen), and
// a scripted win (the counter moves on, the level-complete screen's continue control builds the
// next level).
#include "game/round/game_manager.h"

#include <gtest/gtest.h>

#include "app/game_setup.h"
#include "core/debugging/debugger.h"
#include "engine/content/scene_manager.h"
#include "engine/runtime/time.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "game/levels/chunk.h"
#include "game/levels/chunks.h"
#include "game/screens/game_screen.h"
#include "game/screens/other_screens.h"
#include "game_world_support.h"

using VXGameplay::Chunk;
using VXGameplay::GameProgressManager;
using VXGameplay::ScenarioManager;
using VXUserInterface::ScreenManager;

namespace
{
class RoundTest : public game_test::GameWorldTest
{
protected:
    // The shipped first scene, as the executable starts it (start-up component and services).
    void Boot()
    {
        guardline::RegisterAllTypes();
        ASSERT_TRUE(world->scenes().LoadSceneNow(guardline::FirstSceneName(), engine::LoadSceneMode::Single));
        ASSERT_TRUE(GameManager::HasInstance());
    }
    void TearDown() override
    {
        game_test::GameWorldTest::TearDown();
        VXCore::Debugging::Debugger::Shutdown();
    }
    GameScreen* CurrentGameScreen() const
    {
        return dynamic_cast<GameScreen*>(ScreenManager::Instance()->GetCurrentScreen());
    }
    static std::string Label(const GameScreen* screen)
    {
        return screen && screen->m_levelNumber ? screen->m_levelNumber->text() : std::string("(none)");
    }
    // Records the frame of every notification of interest.
    void Listen()
    {
        GameplayEvents::GameOver.Subscribe(engine::Delegate<void()>::FromCallable(
            &gameOverFrames, [this] { gameOverFrames.push_back(engine::Time::frameCount()); }));
        GameplayEvents::RestartedGame.Subscribe(engine::Delegate<void()>::FromCallable(
            &restartFrames,
            [this]
            {
                restartFrames.push_back(engine::Time::frameCount());
                // The clean request came in this very frame: the level's names are forgotten already.
                namesAtRestart = ScenarioManager::Instance()->GetChunkNames(0).size();
            }));
        GameplayEvents::LevelComplete.Subscribe(engine::Delegate<void()>::FromCallable(
            &levelCompleteFrames, [this] { levelCompleteFrames.push_back(engine::Time::frameCount()); }));
    }

    std::vector<int> gameOverFrames, restartFrames, levelCompleteFrames;
    size_t namesAtRestart = 99;
};
}  // namespace

TEST_F(RoundTest, BootsToTheGameScreenAndBuildsLevelZero)
{
    Boot();
    ScreenManager* screens = ScreenManager::Instance();
    EXPECT_EQ(screens->GetScreenStackCount(), 1);
    GameScreen* screen = CurrentGameScreen();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(Label(screen), "Level 1");
    EXPECT_EQ(GameManager::Instance()->CurrentScenarioGenerated(), 0);
    EXPECT_TRUE(LoadedChunkScenes().empty());  // requested, loaded at the start of the next frame
    Step();
    EXPECT_EQ(LoadedChunkScenes(), std::vector<std::string>{"B03"});
    std::vector<Chunk*> chunks = ScenarioManager::Instance()->GetChunksForLevel(0);
    ASSERT_EQ(chunks.size(), 1u);
    EXPECT_EQ(chunks[0]->transform().position(), (engine::Vector3{0, 0, 0}));
    EXPECT_TRUE(m_errors->empty()) << m_errors->front();
}

TEST_F(RoundTest, LossRebuildsTheSameLevelBehindAFreshGameScreen)
{
    for (float timeScale : {1.0f, 0.5f})
    {
        Reset();
        ClearClassState();
        gameOverFrames.clear();
        restartFrames.clear();
        Boot();
        Listen();
        engine::Time::SetTimeScale(timeScale);
        Step(3);
        engine::Handle<GameScreen> first(CurrentGameScreen());
        ASSERT_TRUE(first.IsAlive());

        const int deathFrame = engine::Time::frameCount();
        GameManager::Instance()->GameOver();
        int rebuildFrame = -1, replaceFrame = -1;
        for (int i = 0; i < 200 && replaceFrame < 0; ++i)
        {
            Step();
            if (rebuildFrame < 0 && !restartFrames.empty() &&
                ScenarioManager::Instance()->GetChunkNames(0) == std::vector<std::string>{"B03"})
                rebuildFrame = engine::Time::frameCount();
            if (CurrentGameScreen() != first.Get())
                replaceFrame = engine::Time::frameCount();
        }
        // 0.65 s of game time: 39 frames at full speed, 78 at half speed.
        ASSERT_EQ(gameOverFrames.size(), 1u) << timeScale;
        const int expectedDelay = timeScale == 1.0f ? 39 : 78;
        EXPECT_GE(gameOverFrames[0] - deathFrame, expectedDelay) << timeScale;
        EXPECT_LE(gameOverFrames[0] - deathFrame, expectedDelay + 1) << timeScale;

        ASSERT_EQ(restartFrames.size(), 1u) << timeScale;
        EXPECT_GT(restartFrames[0], gameOverFrames[0]);
        EXPECT_EQ(namesAtRestart, 0u);
        EXPECT_EQ(rebuildFrame, restartFrames[0] + 1) << timeScale;
        ASSERT_GT(replaceFrame, 0) << timeScale;

        Step(2);
        EXPECT_FALSE(first.IsAlive());
        GameScreen* fresh = CurrentGameScreen();
        ASSERT_NE(fresh, nullptr);
        EXPECT_EQ(Label(fresh), "Level 1");
        EXPECT_TRUE(fresh->m_levelNumber->gameObject().activeSelf());
        EXPECT_FALSE(fresh->m_screenTransition->activeSelf());
        EXPECT_EQ(ScreenManager::Instance()->GetScreenStackCount(), 1);
        EXPECT_EQ(LoadedChunkScenes(), std::vector<std::string>{"B03"});
        EXPECT_EQ(world->FindObjectsOfType<Chunk>().size(), 1u);
        EXPECT_EQ(GameProgressManager::CurrentLevel(), 0);
        EXPECT_TRUE(m_errors->empty()) << m_errors->front();
        engine::Time::SetTimeScale(1.0f);
    }
}

TEST_F(RoundTest, EveryDeathSchedulesItsOwnGameOver)
{
    Boot();
    Listen();
    Step();
    GameManager::Instance()->GameOver();
    Step(5);
    GameManager::Instance()->GameOver();
    Step(39);
    ASSERT_EQ(gameOverFrames.size(), 2u);
    EXPECT_EQ(gameOverFrames[1] - gameOverFrames[0], 5);
}

TEST_F(RoundTest, WinMovesOnThroughTheLevelCompleteScreen)
{
    Boot();
    Listen();
    Step(2);
    GameManager::Instance()->LevelComplete();
    EXPECT_EQ(levelCompleteFrames.size(), 1u);
    EXPECT_EQ(GameProgressManager::CurrentLevel(), 1);
    auto* complete = dynamic_cast<LevelCompleteScreen*>(ScreenManager::Instance()->GetCurrentScreen());
    ASSERT_NE(complete, nullptr);
    Step();
    EXPECT_EQ(ScreenManager::Instance()->GetScreenStackCount(), 1);
    EXPECT_EQ(LoadedChunkScenes(),
              std::vector<std::string>{"B03"});  // the finished level stays until moving on

    engine::Button* proceed = complete->gameObject()
                                  .transform()
                                  .Find("ContinueButton")
                                  ->gameObject()
                                  .GetComponent<engine::Button>();
    ASSERT_NE(proceed, nullptr);
    proceed->Press();
    EXPECT_EQ(restartFrames.size(), 1u);
    GameScreen* next = CurrentGameScreen();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(Label(next), "Level 2");
    Step();  // the finished level is gone at the end of this frame, the next one requested
    EXPECT_TRUE(LoadedChunkScenes().empty());
    EXPECT_EQ(GameManager::Instance()->CurrentScenarioGenerated(), 1);
    Step();
    EXPECT_EQ(LoadedChunkScenes(), std::vector<std::string>{VXGameplay::Chunks::SimpleLevels[1]});
    EXPECT_EQ(ScenarioManager::Instance()->GetChunksForLevel(1).size(), 1u);
    EXPECT_TRUE(m_errors->empty()) << m_errors->front();
}
