/*
 * Runs the game screen for one attempt: it shows the level number, pops the run button up once
 * drawing has finished, announces the start when the button is pressed, and on game over swaps the
 * label for the transition object. The two button flags are set once and not cleared here, so an
 * instance shows the button and starts a play at most once.
 */
#include "game/screens/game_screen.h"

#include <string>

#include "game/events/gameplay_events.h"
#include "game/progress/game_progress_manager.h"

void GameScreen::Reflect(engine::TypeBuilder<GameScreen>& b)
{
    b.Base<VXUserInterface::Screen>()
        .Field("m_runButton", &GameScreen::m_runButton)
        .Field("m_levelNumber", &GameScreen::m_levelNumber)
        .Field("m_screenTransition", &GameScreen::m_screenTransition)
        .Binding("Run", &GameScreen::Run);
}

void GameScreen::Awake()
{
    GameplayEvents::GameOver.Subscribe(this, &GameScreen::GameplayEvents_GameOver);
    GameplayEvents::FinishedDrawing.Subscribe(this, &GameScreen::GameplayEvents_FinishedDrawing);
    m_subscribed = true;
    // The counter starts at 0 but players see levels from 1, so a stored 0 reads "Level 1". The
    // text is set only here and does not follow later changes.
    if (engine::Text* label = m_levelNumber.Get())
        label->SetText("Level " + std::to_string(VXGameplay::GameProgressManager::CurrentLevel() + 1));
}

void GameScreen::OnDestroy()
{
    if (!m_subscribed)
        return;
    GameplayEvents::GameOver.Unsubscribe(this, &GameScreen::GameplayEvents_GameOver);
    GameplayEvents::FinishedDrawing.Unsubscribe(this, &GameScreen::GameplayEvents_FinishedDrawing);
    m_subscribed = false;
}

void GameScreen::GameplayEvents_FinishedDrawing()
{
    if (m_runButtonOnScreen)
        return;
    m_runButtonOnScreen = true;
    if (engine::Animator* button = m_runButton.Get())
        button->Play(ANIM_POP_UP_BUTTON);
}

void GameScreen::Run()
{
    // A second press, possible while the button is still fading out, would otherwise record
    // another play.
    if (m_runPressed)
        return;
    m_runPressed = true;
    if (engine::Animator* button = m_runButton.Get())
        button->CrossFade(ANIM_POP_DOWN_BUTTON, 0.2f);
    GameplayEvents::SendGameStartedEvent();
}

void GameScreen::GameplayEvents_GameOver()
{
    if (engine::Text* label = m_levelNumber.Get())
        label->gameObject().SetActive(false);
    if (engine::GameObject* transition = m_screenTransition.Get())
        transition->SetActive(true);
}
