// The round controller: puts the game screen up, builds the current level through the scenario
// assembler, announces a loss 0.65 s of game time after the President's death, and on a win
// counts the stage and shows the level-complete screen. Tearing the level built last down and
// building the current one is one operation (CleanScenario), used to retry after a loss and to
// move on after a win.
//
// A single-instance scene component of the game scene; Init runs once, when the instance
// registers. Main thread only.
#pragma once

#include "core/services/mono_singleton.h"
#include "engine/content/type_registry.h"
#include "engine/scene/handle.h"
#include "engine/ui/canvas.h"
#include "game/round/loss_cause.h"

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
    void GameOver();
    // A death of the President with what caused it: the first cause of the attempt is kept
    // (LossCauseOfAttempt), then GameOver().
    void PresidentDied(const LossCause& cause);
    // The win: LevelComplete, the stage counted (and saved), and the level-complete screen.
    void LevelComplete();
    // The run control was pressed: a play starts. Counted in the usage statistics
    // ("total_number_of_plays") and reported as the start of the stage.
    void GameplayEvents_GameStarted();

    // Level index of the level built last (-1 before the first build).
    int CurrentScenarioGenerated() const { return m_currentScenarioGenerated; }
    // What got the President in the attempt at the level on the ground now: the first death's
    // cause, kept through the loss card and the tear-down until the next build; kind NONE while
    // he lives. The one place tools (a route solver, the loss card) read why a level was lost.
    const LossCause& LossCauseOfAttempt() const { return m_lossCause; }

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
    int m_currentScenarioGenerated = -1;
    LossCause m_lossCause;
    // A play has started and has not been won or lost yet (its failure is reported once).
    bool m_playInProgress = false;
    bool m_subscribed = false;
};
