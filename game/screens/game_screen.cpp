/*
 * Runs the game screen from drawing to retry. A finished drawing or a kept route brings up the run
 * button, and Run sends GameStarted. GameOver puts up the loss card and asks for the round to be
 * held; the retry button, a finished skip video or the timer then all go through Retry, which
 * drops the hold and starts the transition. The round controller is reached through Hooks, whose
 * entries may be unset and are tested before use.
 */
#include "game/screens/game_screen.h"

#include <string>
#include <utility>

#include "core/ui/pop_up_base.h"
#include "engine/runtime/world.h"
#include "game/events/gameplay_events.h"
#include "game/progress/game_progress_manager.h"
#include "gameplay_kit/rewards/pop_up_rewarded_video_stand_in.h"

namespace
{
// Unset: by host (headless goes on, a window holds); set: that wait (or a hold when empty).
std::optional<std::optional<float>>& AutoContinueSetting()
{
    static std::optional<std::optional<float>> setting;
    return setting;
}
}  // namespace

GameScreen::GameScreenHooks& GameScreen::Hooks()
{
    static GameScreenHooks hooks;
    return hooks;
}

// The two layers differ: nullopt returns to the host's rule, a set value with an empty inner one
// holds the card until a button is pressed, and 2.0f waits two seconds.
void GameScreen::SetLossCardAutoContinue(std::optional<std::optional<float>> seconds)
{
    AutoContinueSetting() = seconds;
}

std::optional<float> GameScreen::LossCardAutoContinue()
{
    // Only the outer layer is tested, so an empty inner value is returned as it is and means hold.
    if (AutoContinueSetting())
        return *AutoContinueSetting();
    const engine::World* world = engine::World::Current();
    // With no current world this test fails and the timed wait applies, as in a headless run.
    if (world && !world->settings().headless)
        return std::nullopt;
    return LOSS_CARD_AUTO_SECONDS;
}

void GameScreen::Reflect(engine::TypeBuilder<GameScreen>& b)
{
    b.Base<VXUserInterface::Screen>()
        .Field("m_runButton", &GameScreen::m_runButton)
        .Field("m_levelNumber", &GameScreen::m_levelNumber)
        .Field("m_screenTransition", &GameScreen::m_screenTransition)
        .Field("m_lossCard", &GameScreen::m_lossCard)
        .Field("m_lossReason", &GameScreen::m_lossReason)
        .Field("m_skipButton", &GameScreen::m_skipButton)
        .Field("m_clearButton", &GameScreen::m_clearButton)
        .Field("m_levelPanel", &GameScreen::m_levelPanel)
        .Binding("Run", &GameScreen::Run)
        .Binding("Retry", &GameScreen::Retry)
        .Binding("Skip", &GameScreen::Skip);
}

void GameScreen::Awake()
{
    GameplayEvents::GameOver.Subscribe(this, &GameScreen::GameplayEvents_GameOver);
    GameplayEvents::FinishedDrawing.Subscribe(this, &GameScreen::GameplayEvents_FinishedDrawing);
    m_subscribed = true;
    // Level indices start at 0, so index 0 reads "Level 1".
    if (engine::Text* label = m_levelNumber.Get())
        label->SetText("Level " + std::to_string(VXGameplay::GameProgressManager::CurrentLevel() + 1));
    if (engine::GameObject* clear = m_clearButton.Get())
        clear->SetActive(false);
    // A retry keeps the last routes drawn: the level is ready to run as it stands.
    if (Hooks().routesOnGround && Hooks().routesOnGround())
        PopUpRunButton();
}

void GameScreen::OnDestroy()
{
    if (!m_subscribed)
        return;
    GameplayEvents::GameOver.Unsubscribe(this, &GameScreen::GameplayEvents_GameOver);
    GameplayEvents::FinishedDrawing.Unsubscribe(this, &GameScreen::GameplayEvents_FinishedDrawing);
    m_subscribed = false;
    // A screen that goes while its card holds the round must not leave the round standing.
    if (IsLossCardShown() && Hooks().holdRound)
        Hooks().holdRound(false);
}

void GameScreen::GameplayEvents_FinishedDrawing()
{
    PopUpRunButton();
}

void GameScreen::PopUpRunButton()
{
    // Each finished drawing ends up here; only the first plays the animation and shows the clear
    // control.
    if (m_runButtonOnScreen)
        return;
    m_runButtonOnScreen = true;
    if (engine::Animator* button = m_runButton.Get())
        button->Play(ANIM_POP_UP_BUTTON);
    if (engine::GameObject* clear = m_clearButton.Get(); clear && !m_runPressed)
        clear->SetActive(true);
}

void GameScreen::Run()
{
    // Nothing here lowers the flag again, so repeated presses on one screen start a single play.
    if (m_runPressed)
        return;
    m_runPressed = true;
    if (engine::Animator* button = m_runButton.Get())
        button->CrossFade(ANIM_POP_DOWN_BUTTON, 0.2f);
    if (engine::GameObject* clear = m_clearButton.Get())
        clear->SetActive(false);
    // Sent last, so its handlers find the buttons already put away and m_runPressed set.
    GameplayEvents::SendGameStartedEvent();
}

// Only stores the values. They reach the card when GameOver arrives, so this must be called before
// that event.
void GameScreen::PrepareLossCard(std::string reason, bool offerSkip)
{
    m_pendingReason = std::move(reason);
    m_offerSkip = offerSkip;
}

bool GameScreen::IsLossCardShown() const
{
    const engine::GameObject* card = m_lossCard.Get();
    return card && card->activeSelf();
}

void GameScreen::GameplayEvents_GameOver()
{
    if (engine::Text* label = m_levelNumber.Get())
        label->gameObject().SetActive(false);
    if (engine::GameObject* panel = m_levelPanel.Get())
        panel->SetActive(false);
    if (engine::GameObject* clear = m_clearButton.Get())
        clear->SetActive(false);
    // Content without a loss card goes straight to the transition, with no hold and no wait.
    engine::GameObject* card = m_lossCard.Get();
    if (!card)
    {
        StartTransition();
        return;
    }
    // A second death of the same attempt finds the card up (or the transition running).
    if (card->activeSelf() || m_transitionStarted)
        return;
    // The text and the skip button are set while the card is still inactive, so it appears
    // complete.
    if (engine::Text* reason = m_lossReason.Get())
        reason->SetText(m_pendingReason);
    if (engine::GameObject* skip = m_skipButton.Get())
        skip->SetActive(m_offerSkip);
    card->SetActive(true);
    // The controller may delay the pause until other deaths have been announced.
    if (Hooks().holdRound)
        Hooks().holdRound(true);
    if (const std::optional<float> wait = LossCardAutoContinue())
        StartRoutine(AutoRetry(*wait));
}

engine::Routine GameScreen::AutoRetry(float seconds)
{
    // Real time: the card holds game time still.
    co_await engine::WaitForSecondsRealtime{seconds};
    // If the player has already pressed retry, the card is down and this call does nothing.
    Retry();
}

void GameScreen::Retry()
{
    engine::GameObject* card = m_lossCard.Get();
    // The active card is the guard: a double press or a late timer finds it down and cannot start
    // a second transition.
    if (!card || !card->activeSelf())
        return;
    card->SetActive(false);
    if (Hooks().holdRound)
        Hooks().holdRound(false);
    StartTransition();
}

void GameScreen::Skip()
{
    const engine::GameObject* skip = m_skipButton.Get();
    // The binding can be called at any time, so the offer must really be on show: card up and skip
    // button active.
    if (!IsLossCardShown() || !skip || !skip->activeSelf())
        return;
    // If the pop-up cannot be shown, the card stays as it was with its timer still running,
    // because the routines are stopped only after this point.
    auto* video = VXCore::UI::PopUpBase::ShowPopup<VXGameplay::PopUpRewardedVideoStandIn>(REWARDED_VIDEO);
    if (!video)
        return;
    // The card waits for the video (a cancelled one leaves it up for RETRY).
    StopAllRoutines();
    // The screen may be destroyed while the video plays; the handle then gives null and progress
    // is not moved.
    engine::Handle<GameScreen> self(this);
    video->Play(
        [self]
        {
            GameScreen* screen = self.Get();
            if (!screen)
                return;
            // Progress moves before Retry, since the transition leads to a rebuild that reads the
            // current level.
            if (Hooks().skipLevel)
                Hooks().skipLevel();
            screen->Retry();
        });
}

void GameScreen::StartTransition()
{
    // Also keeps a later GameOver from raising the card again once Retry has taken it down.
    m_transitionStarted = true;
    if (engine::GameObject* transition = m_screenTransition.Get())
        transition->SetActive(true);
}
