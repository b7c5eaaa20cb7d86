#include "game/progress/game_progress_manager.h"

#include <memory>

#include "analytics/schemas/schemas.h"
#include "core/services/nexum.h"
#include "game/save/game_buckets.h"
#include "game/save/vorlix.h"

namespace VXGameplay
{
int GameProgressManager::CurrentLevel()
{
    GameProgressManager* instance = Instance();
    return instance ? instance->m_currentLevel : 0;
}

int GameProgressManager::CurrentStage()
{
    GameProgressManager* instance = Instance();
    return instance ? instance->m_currentStage : 0;
}

void GameProgressManager::Init()
{
    m_currentLevel = Vorlix::GetInt(BucketGameplaySubmodule::PROGRESS_MANAGER_LEVEL, 0, "");
    m_currentStage = Vorlix::GetInt(BucketGameplaySubmodule::PROGRESS_MANAGER_STAGE, 0, "");
}

void GameProgressManager::Report(int level, int stage, int state)
{
    Vorlix::SendProgressionEvent(level, stage, LEVEL_PROGRESS, state, 0);
    using VXAnalytics::Analytics::GameLevelProgressSchema;
    if (VXCore::AnalyticsAccess* analytics = VXCore::Nexum::Analytics())
        analytics->AddEvent(std::make_shared<GameLevelProgressSchema>(
            level, stage, static_cast<GameLevelProgressSchema::ProgressState>(state)));
}

void GameProgressManager::StartStage()
{
    Report(m_currentLevel, m_currentStage, PROGRESS_START);
}

bool GameProgressManager::CompleteStage(int levelSize, int /*score*/)
{
    const int level = m_currentLevel;
    const int stage = m_currentStage;
    m_currentStage = stage + 1;
    Vorlix::SetInt(BucketGameplaySubmodule::PROGRESS_MANAGER_STAGE, m_currentStage, "");
    bool completedLevel = false;
    if (levelSize > 0 && m_currentStage >= levelSize)
    {
        OverrideStage(0);
        m_currentLevel = level + 1;
        Vorlix::SetInt(BucketGameplaySubmodule::PROGRESS_MANAGER_LEVEL, m_currentLevel, "");
        LevelCompleted.Send();
        completedLevel = true;
    }
    // The report names the stage that was played, not the one now current; the score is not sent.
    Report(level, stage, PROGRESS_COMPLETE);
    // Winning is an explicit save request: a crash or kill after this keeps the level won.
    // (Purchases and unlocks of the kit should do the same when they land.)
    Vorlix::Save();
    return completedLevel;
}

void GameProgressManager::FailStage()
{
    Report(m_currentLevel, m_currentStage, PROGRESS_FAIL);
}

void GameProgressManager::OverrideLevel(int level)
{
    m_currentLevel = level;
    Vorlix::SetInt(BucketGameplaySubmodule::PROGRESS_MANAGER_LEVEL, m_currentLevel, "");
}

void GameProgressManager::OverrideStage(int stage)
{
    m_currentStage = stage;
    Vorlix::SetInt(BucketGameplaySubmodule::PROGRESS_MANAGER_STAGE, m_currentStage, "");
}

}  // namespace VXGameplay
