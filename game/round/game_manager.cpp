#include "game/round/game_manager.h"

#include "core/services/core_events.h"
#include "core/ui/screen_manager.h"
#include "engine/content/type_registry.h"
#include "engine/ui/canvas.h"
#include "game/events/gameplay_events.h"
#include "game/levels/scenario_manager.h"
#include "game/progress/game_progress_manager.h"
#include "game/screens/game_screen_manager.h"
#include "gameplay_kit/routines/coroutine_utils.h"

using VXGameplay::GameProgressManager;
using VXGameplay::ScenarioManager;

void GameManager::Reflect(engine::TypeBuilder<GameManager>& b)
{
    b.Field("m_canvas", &GameManager::m_canvas)
        .Binding("GameOver", &GameManager::GameOver)
        .Binding("LevelComplete", &GameManager::LevelComplete)
        .Binding("CleanScenario", &GameManager::CleanScenario)
        .Binding("GenerateScenario", &GameManager::GenerateScenario);
}

void GameManager::Init()
{
    GameplayEvents::GameStarted.Subscribe(this, &GameManager::GameplayEvents_GameStarted);
    m_subscribed = true;
    if (VXUserInterface::ScreenManager* screens = VXUserInterface::ScreenManager::Instance())
        screens->SetRootCanvas(m_canvas.Get());
    // Play starts directly on the game screen.
    GameScreenManager::PushScreen(GameScreenManager::ScreenID::GAME_SCREEN, false);
    GenerateScenario();
}

void GameManager::GenerateScenario()
{
    ScenarioManager* assembler = ScenarioManager::Instance();
    if (!assembler)
        return;
    const int level = GameProgressManager::CurrentLevel();
    // A new attempt: nothing has got the President yet.
    m_lossCause = {};
    engine::Handle<GameManager> self(this);
    assembler->GenerateScenario(
        level,
        [self]
        {
            if (GameManager* manager = self.Get())
                manager->FinishedLoading_callback();
        },
        true);
    m_currentScenarioGenerated = level;
}

void GameManager::CleanScenario()
{
    // The level that was built, not the current one: after a win the counter is already one up.
    if (ScenarioManager* assembler = ScenarioManager::Instance())
    {
        engine::Handle<GameManager> self(this);
        assembler->CleanScenario(m_currentScenarioGenerated,
                                 [self]
                                 {
                                     if (GameManager* manager = self.Get())
                                         manager->FinishedCleaning_callback();
                                 });
    }
    GameplayEvents::SendRestartGameEvent();
}

void GameManager::FinishedCleaning_callback()
{
    GenerateScenario();
}

void GameManager::OnDestroy()
{
    if (m_subscribed)
        GameplayEvents::GameStarted.Unsubscribe(this, &GameManager::GameplayEvents_GameStarted);
    m_subscribed = false;
    MonoSingleton::OnDestroy();
}

void GameManager::GameplayEvents_GameStarted()
{
    m_playInProgress = true;
    VXCore::CoreEvents::SendNewPlayRecordedEvent();
    if (GameProgressManager* progress = GameProgressManager::Instance())
        progress->StartStage();
}

void GameManager::GameOver()
{
    // The first death of a play fails its stage; later ones only schedule their notification.
    if (m_playInProgress)
    {
        m_playInProgress = false;
        if (GameProgressManager* progress = GameProgressManager::Instance())
            progress->FailStage();
    }
    StartRoutine(
        VXGameplay::CoroutineUtils::Delay(GAME_OVER_DELAY, [] { GameplayEvents::SendGameOverEvent(); }));
}

void GameManager::PresidentDied(const LossCause& cause)
{
    if (!m_lossCause)
        m_lossCause = cause;
    GameOver();
}

void GameManager::LevelComplete()
{
    m_playInProgress = false;
    GameplayEvents::SendLevelCompleteEvent();
    if (GameProgressManager* progress = GameProgressManager::Instance())
        progress->CompleteStage(1, -1);
    GameScreenManager::ReplaceScreen(GameScreenManager::ScreenID::LEVEL_COMPLETE, false);
}
