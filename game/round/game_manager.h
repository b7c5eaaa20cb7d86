// The round controller: puts the game screen up, builds the current level through the scenario
// assembler, announces a loss 0.65 s of game time after the President's death, and on a win
// counts the stage and shows the level-complete screen. Tearing the level built last down and
// building the current one is one operation (CleanScenario), used to retry after a loss and to
// move on after a win.
//
// Around that sequence it keeps what carries from one attempt at a level to the next: what got
// the President (the loss cause), the routes the player ran (put back on the bodyguards of the
// rebuilt level after a loss), and the losses counted per level (saved), which earn help: the
// solution hint after two, a skip offer after four. It also stands the round's game time still
// while a pop-up is open over a level in play and while the loss card holds the moment of a
// loss (Time::SetGamePaused; the time scale, which the win zoom owns, is never touched).
//
// A single-instance scene component of the game scene; Init runs once, when the instance
// registers. Main thread only.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/services/mono_singleton.h"
#include "engine/content/type_registry.h"
#include "engine/math/vector3.h"
#include "engine/scene/handle.h"
#include "engine/ui/canvas.h"
#include "game/round/loss_cause.h"

// A route as the player drew it, kept for the next attempt at the same level.
struct KeptRoute
{
    // The raw finger points (as the bodyguard holds them before smoothing).
    std::vector<engine::Vector3> points;
    // Key of the attacker the route ended on (empty for a route that ends on the ground).
    std::string markedEnemy;
};

class GameManager : public VXCore::MonoSingleton<GameManager>
{
public:
    // Builds level GameProgressManager.CurrentLevel from the world origin.
    void GenerateScenario();
    // The assembler's build callback (one frame after the request): nothing to do.
    void FinishedLoading_callback() {}
    // Tears the level built last down, sends RestartedGame at once, and builds the level that is
    // current one frame later.
    void CleanScenario();
    // The assembler's tear-down callback: builds the current level.
    void FinishedCleaning_callback();
    // A death of the President: GameOver is sent 0.65 s of game time later (once per call).
    // The first death of an attempt ends it and counts a loss on the level.
    void GameOver();
    // A death of the President with what caused it: the first cause of the attempt is kept
    // (LossCauseOfAttempt), then GameOver().
    void PresidentDied(const LossCause& cause);
    // The win: LevelComplete, the stage counted (and saved), and the level-complete screen.
    void LevelComplete();
    // The run control was pressed: a play starts. Counted in the usage statistics
    // ("total_number_of_plays") and reported as the start of the stage.
    void GameplayEvents_GameStarted();
    // Moves progress past the level on the ground (the loss card's skip offer, once earned):
    // the next rebuild builds the level after it. The stage is not reported as completed.
    void SkipLevel();

    // Level index of the level built last (-1 before the first build).
    int CurrentScenarioGenerated() const { return m_currentScenarioGenerated; }
    // What got the President in the attempt at the level on the ground now: the first death's
    // cause, kept through the loss card and the tear-down until the next build; kind NONE while
    // he lives. The one place tools (a route solver, the loss card) read why a level was lost.
    const LossCause& LossCauseOfAttempt() const { return m_lossCause; }
    // True from the President's death or the win until the next build: nobody fires any more.
    bool AttemptOver() const { return m_attemptOver; }
    // Losses on `level` since it was last won (saved).
    int LossesOnLevel(int level) const;
    // The help a level's losses have earned: the solution hint, the skip offer.
    static constexpr int HINT_AFTER_LOSSES = 2;
    static constexpr int SKIP_AFTER_LOSSES = 4;

    // ---- Routes kept across a retry ----
    // Records a bodyguard's route as it was when the run control was pressed (`bodyguardKey`
    // names him within the level). Bodyguards call this on GameStarted.
    void KeepRoute(const std::string& bodyguardKey, KeptRoute route);
    // The route to put back on that bodyguard: only while the level on the ground is a rebuild,
    // after a loss, of the level the routes were run on; nullptr otherwise.
    const KeptRoute* KeptRouteFor(const std::string& bodyguardKey) const;
    // The kept routes that apply to the level on the ground (empty unless it is a retry).
    const std::map<std::string, KeptRoute>& KeptRoutes() const;
    // Forgets the kept routes (the "clear" control).
    void ForgetKeptRoutes();

    // ---- Standing the round still ----
    // True while game time stands still for the round: a pop-up over a level in play (from
    // the run control's press to the win or the rebuild), or the loss card's hold.
    bool RoundPaused() const;
    // The loss card holds (true) or lets go of (false) the moment of the loss.
    void SetLossCardHold(bool hold);
    void UIEvents_PopUpShown(int totalActivePopUps);
    void UIEvents_PopUpClosed(int totalActivePopUps);

    // The level the first build of a run starts at instead of the saved one (a recorded play
    // replayed from its level); unset keeps the saved level. Set before the game scene loads.
    static void SetFirstLevelOverride(std::optional<int> level);

    // Game time between a death and the GameOver notification.
    static constexpr float GAME_OVER_DELAY = 0.65f;

    // Content fields: m_canvas; bindings GameOver, LevelComplete, CleanScenario, GenerateScenario.
    static void Reflect(engine::TypeBuilder<GameManager>& b);

    // The root canvas handed to the screen stack (scene data).
    engine::Handle<engine::Canvas> m_canvas;

protected:
    // Hands the canvas to the screen stack, pushes the game screen and builds the current level.
    void Init() override;
    void OnDestroy() override;

private:
    void ApplyPause();
    // The delayed loss notification: the loss card's text first, then GameOver.
    void AnnounceLoss();

    int m_currentScenarioGenerated = -1;
    LossCause m_lossCause;
    // A play has started and has not been won or lost yet (its failure is reported once).
    bool m_playInProgress = false;
    // From the run control's press until the win or the next build.
    bool m_inPlay = false;
    bool m_attemptOver = false;
    bool m_lastAttemptLost = false;
    bool m_lossHold = false;
    // Death notifications still on their way (the card's hold waits for them).
    int m_pendingGameOvers = 0;
    bool m_pausedByRound = false;
    // The routes of the last play, the level they were run on, and whether the level on the
    // ground is a rebuild of it after a loss.
    std::map<std::string, KeptRoute> m_keptRoutes;
    int m_keptRoutesLevel = -1;
    bool m_retrying = false;
    bool m_subscribed = false;
    inline static std::optional<int> s_firstLevelOverride;
};
