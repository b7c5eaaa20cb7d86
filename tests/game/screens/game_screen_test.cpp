// The game screens on the shipped templates: the screen ids and paths, the level label, the
// run control's once-only rules, the loss reaction, and a replaced screen that no longer
// listens to the hub.
#include "game/screens/game_screen.h"

#include <gtest/gtest.h>

#include "engine/content/resources.h"
#include "engine/runtime/time.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "game/round/game_world_support.h"
#include "game/screens/game_screen_manager.h"
#include "game/screens/other_screens.h"

using ID = GameScreenManager::ScreenID;
using VXUserInterface::ScreenManager;

namespace
{
// Runs screens without the game scene: the test supplies the canvas, and counts GameStarted itself
// since no round is booted.
class GameScreenTest : public game_test::GameWorldTest
{
protected:
    void SetUp() override
    {
        game_test::GameWorldTest::SetUp();
        canvas = world->CreateGameObject("Canvas");
        // The base SetUp has just reset the screen manager, so the root canvas must be given again
        // before a test pushes its first screen.
        ScreenManager::Instance()->SetRootCanvas(canvas->AddComponent<engine::Canvas>());
        // The address of the counter serves as the subscription's owner. The lambda points at this
        // fixture, and the base TearDown clears the hub before the fixture is gone.
        GameplayEvents::GameStarted.Subscribe(
            engine::Delegate<void()>::FromCallable(&started, [this] { ++started; }));
    }
    // Null means that the push failed or that the template holds another kind of screen, so
    // callers check the result before using it.
    GameScreen* PushGameScreen()
    {
        return dynamic_cast<GameScreen*>(GameScreenManager::PushScreen(ID::GAME_SCREEN, false));
    }

    engine::GameObject* canvas = nullptr;
    int started = 0;
};
}  // namespace

TEST_F(GameScreenTest, EveryScreenIdHasItsTemplate)
{
    // NONE has no template: its own name comes back in place of a path.
    EXPECT_EQ(GameScreenManager::GetScreenDir(ID::NONE), "NONE");
    EXPECT_EQ(GameScreenManager::GetScreenDir(ID::GAME_SCREEN), "Prefabs/Screens/GameScreen");
    struct Case
    {
        ID id;
        const char* path;
    };
    for (Case c : {Case{ID::START_SCREEN, "Prefabs/Screens/StartScreen"},
                   Case{ID::GAME_SCREEN, "Prefabs/Screens/GameScreen"},
                   Case{ID::LEVEL_COMPLETE, "Prefabs/Screens/LevelCompleteScreen"},
                   Case{ID::GAME_OVER, "Prefabs/Screens/GameOverScreen"},
                   Case{ID::LEVEL_SELECT, "Prefabs/Screens/LevelSelectScreen"}})
    {
        EXPECT_EQ(GameScreenManager::GetScreenDir(c.id), c.path);
        // A correct path is not enough; the template must also load from it.
        EXPECT_NE(ScreenManager::Instance()->GetScreenModel(c.path), nullptr) << c.path;
    }
    EXPECT_TRUE(m_errors->empty()) << m_errors->front();

    // The start and game-over screens move on through replace.
    GameScreenManager::PushScreen(ID::GAME_OVER, false);
    // Two replacements follow each other, game over to start and start to game. The stack stays at
    // 1, where pushes would have made it 3.
    dynamic_cast<GameOverScreen*>(ScreenManager::Instance()->GetCurrentScreen())->ResetGame();
    auto* start = dynamic_cast<StartScreen*>(ScreenManager::Instance()->GetCurrentScreen());
    ASSERT_NE(start, nullptr);
    start->StartGame();
    EXPECT_NE(dynamic_cast<GameScreen*>(ScreenManager::Instance()->GetCurrentScreen()), nullptr);
    EXPECT_EQ(ScreenManager::Instance()->GetScreenStackCount(), 1);
}

TEST_F(GameScreenTest, LabelShowsTheLevelNumber)
{
    // Levels count from 0 and the label from 1, so level 41 reads "Level 42". The override comes
    // before the push because the label is read right afterwards, without a frame in between.
    for (int level : {0, 4, 41})
    {
        VXGameplay::GameProgressManager::Instance()->OverrideLevel(level);
        GameScreen* screen = PushGameScreen();
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->m_levelNumber->text(), "Level " + std::to_string(level + 1));
    }
}

TEST_F(GameScreenTest, RunControlPopsUpOnceAndStartsOnce)
{
    GameScreen* screen = PushGameScreen();
    ASSERT_NE(screen, nullptr);
    engine::Animator* button = screen->m_runButton.Get();
    ASSERT_NE(button, nullptr);
    // One frame lets the animator enter its first state before that state is read.
    Step();
    EXPECT_TRUE(button->GetCurrentAnimatorStateInfo(0).IsName("Hidden"));

    GameplayEvents::SendFinishedDrawing();
    Step(6);
    // This is a copy, so it still holds the time reached here when the second notification has
    // been handled.
    const engine::AnimatorStateInfo popped = button->GetCurrentAnimatorStateInfo(0);
    EXPECT_TRUE(popped.IsName("PopUpButton"));
    GameplayEvents::SendFinishedDrawing();  // a second path: not played again
    Step();
    // A restarted animation would be back near 0, below the saved time. A greater value shows that
    // the first one simply went on.
    EXPECT_GT(button->GetCurrentAnimatorStateInfo(0).normalizedTime, popped.normalizedTime);
    EXPECT_TRUE(screen->IsRunButtonOnScreen());

    // The second call must not raise GameStarted again, so the count stays at 1.
    screen->Run();
    screen->Run();
    EXPECT_EQ(started, 1);
    // The frames give the animator time to leave the pop-up for the pop-down state.
    Step(30);
    EXPECT_TRUE(button->GetCurrentAnimatorStateInfo(0).IsName("PopDownButton"));

    // The control works without having been popped up; each game screen starts once.
    GameScreen* other = dynamic_cast<GameScreen*>(GameScreenManager::ReplaceScreen(ID::GAME_SCREEN, false));
    ASSERT_NE(other, nullptr);
    // Whether the control is up and whether the run has started belong to each screen. The new one
    // starts afresh, and its first Run() takes the count from 1 to 2.
    EXPECT_FALSE(other->IsRunButtonOnScreen());
    other->Run();
    EXPECT_EQ(started, 2);
}

// A loss hides the label and puts up the loss card with the reason the round prepared; the
// transition waits for RETRY, which headless worlds press by themselves after a second of real
// time and a window leaves to the player.
TEST_F(GameScreenTest, GameOverShowsTheLossCardThenRetryStartsTheTransition)
{
    struct Case
    {
        std::optional<std::optional<float>> setting;  // unset: by host (headless here)
        bool retriedAfterASecond;
    };
    const Case cases[] = {
        {std::nullopt, true}, {std::optional<float>{}, false}, {std::optional<float>{0.5f}, true}};
    for (const Case& c : cases)
    {
        GameScreen::SetLossCardAutoContinue(c.setting);
        GameScreen* screen = PushGameScreen();
        ASSERT_NE(screen, nullptr);
        EXPECT_FALSE(screen->m_lossCard->activeSelf());
        screen->PrepareLossCard("Hit by a thug", false);
        GameplayEvents::SendGameOverEvent();
        GameplayEvents::SendGameOverEvent();  // a second death changes nothing
        EXPECT_FALSE(screen->m_levelNumber->gameObject().activeSelf());
        EXPECT_TRUE(screen->IsLossCardShown());
        EXPECT_EQ(screen->m_lossReason->text(), "Hit by a thug");
        EXPECT_FALSE(screen->m_skipButton->activeSelf()) << "no skip before it is earned";
        EXPECT_FALSE(screen->m_screenTransition->activeSelf()) << "the card holds until RETRY";

        Step(61);
        EXPECT_EQ(screen->m_screenTransition->activeSelf(), c.retriedAfterASecond);
        EXPECT_EQ(screen->IsLossCardShown(), !c.retriedAfterASecond);
        screen->Retry();
        screen->Retry();
        EXPECT_FALSE(screen->IsLossCardShown());
        EXPECT_TRUE(screen->m_screenTransition->activeSelf());
        GameScreenManager::PopScreen();
        Step();
    }
    GameScreen::SetLossCardAutoContinue(std::nullopt);
}

TEST_F(GameScreenTest, ReplacedScreenStopsListening)
{
    GameScreen* first = PushGameScreen();
    GameScreen* second = dynamic_cast<GameScreen*>(GameScreenManager::ReplaceScreen(ID::GAME_SCREEN, false));
    ASSERT_TRUE(first && second);
    // Until the end of the frame the replaced screen still exists and is still subscribed, so an
    // event sent now would reach both screens.
    EXPECT_EQ(GameplayEvents::GameOver.Count(), 2u);
    Step();  // the first one is destroyed at the end of the frame
    EXPECT_EQ(GameplayEvents::GameOver.Count(), 1u);
    EXPECT_EQ(GameplayEvents::FinishedDrawing.Count(), 1u);
    GameplayEvents::SendFinishedDrawing();
    // With one listener left, this shows that the remaining subscription is the new screen's.
    EXPECT_TRUE(second->IsRunButtonOnScreen());
}
