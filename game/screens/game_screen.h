// The game screen shown during play: the level label, the run control (popped up once the first
// path is drawn, or at once when the routes of the last attempt were put back; pressing it
// starts the level, once), the "clear" control beside it, and after a loss the loss card: what
// got the President, held until the player taps RETRY (or, offered after repeated losses, skips
// the level behind a rewarded video), then the screen transition, whose animation rebuilds the
// level and puts up a fresh game screen. A template without a loss card goes straight to the
// transition.
//
// The round controller sits above the screens; what the screen needs of it comes through
// Hooks(), which the round layer fills in when it registers its types.
//
// Listens to GameplayEvents.GameOver and FinishedDrawing from creation to destruction. Main
// thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "core/ui/screen.h"
#include "engine/animation/animator.h"
#include "engine/routines/routine.h"
#include "engine/scene/handle.h"
#include "engine/ui/graphic.h"

class GameScreen : public VXUserInterface::Screen
{
public:
    // What the screen asks of the round controller (empty members are skipped).
    struct GameScreenHooks
    {
        // The loss card holds the round's moment (true) or lets it go (false).
        std::function<void(bool hold)> holdRound;
        // True when routes kept from the last attempt are on the ground already.
        std::function<bool()> routesOnGround;
        // Moves progress past the level on the ground.
        std::function<void()> skipLevel;
    };
    static GameScreenHooks& Hooks();

    // How long the loss card waits before it retries by itself; unset holds it until RETRY is
    // tapped. By default headless worlds go on after LOSS_CARD_AUTO_SECONDS (so scripted and
    // autoplayed replays keep working) and windows hold; SetLossCardAutoContinue overrides.
    static constexpr float LOSS_CARD_AUTO_SECONDS = 1.0f;
    static void SetLossCardAutoContinue(std::optional<std::optional<float>> seconds);
    // The wait that applies in the current world.
    static std::optional<float> LossCardAutoContinue();

    // Resource path of the rewarded-video stand-in that gates the skip.
    static constexpr const char* REWARDED_VIDEO = "Prefabs/Popups/PopUpRewardedVideoStandIn";

    // The run control's press: sends GameStarted the first time only.
    void Run();
    // The loss card's RETRY: lets the round go and starts the screen transition (once).
    void Retry();
    // The loss card's SKIP: plays the rewarded video; once earned, skips the level and goes on
    // as RETRY does. Nothing while the offer is not shown.
    void Skip();
    // Text and skip offer of the loss card that the next GameOver shows.
    void PrepareLossCard(std::string reason, bool offerSkip);
    bool IsLossCardShown() const;

    // The first finished path pops the run control up; later ones change nothing.
    void GameplayEvents_FinishedDrawing();
    // Hides the level label and shows the screen transition.
    void GameplayEvents_GameOver();

    bool IsRunButtonOnScreen() const { return m_runButtonOnScreen; }
    bool IsRunPressed() const { return m_runPressed; }

    // Subscribes, then shows "Level " + (current level + 1).
    void Awake() override;
    void OnDestroy() override;

    // Content fields: m_runButton, m_levelNumber, m_screenTransition, m_lossCard, m_lossReason,
    // m_skipButton, m_clearButton, m_levelPanel; bindings Run, Retry, Skip.
    static void Reflect(engine::TypeBuilder<GameScreen>& b);

    static constexpr const char* ANIM_POP_UP_BUTTON = "PopUpButton";
    static constexpr const char* ANIM_POP_DOWN_BUTTON = "PopDownButton";

    engine::Handle<engine::Animator> m_runButton;
    engine::Handle<engine::Text> m_levelNumber;
    // Inactive in the template; activating it starts the transition.
    engine::Handle<engine::GameObject> m_screenTransition;
    // The loss card (inactive in the template), its reason line and its skip control.
    engine::Handle<engine::GameObject> m_lossCard;
    engine::Handle<engine::Text> m_lossReason;
    engine::Handle<engine::GameObject> m_skipButton;
    // The "clear" control, shown with the run control until the run starts.
    engine::Handle<engine::GameObject> m_clearButton;
    // The panel behind the level label, which keeps it readable over any scenery (optional;
    // hidden with the label).
    engine::Handle<engine::GameObject> m_levelPanel;

private:
    void PopUpRunButton();
    void StartTransition();
    engine::Routine AutoRetry(float seconds);

    std::string m_pendingReason = "The President is down";
    bool m_offerSkip = false;
    bool m_transitionStarted = false;
    bool m_runButtonOnScreen = false;
    bool m_runPressed = false;
    bool m_subscribed = false;
};
