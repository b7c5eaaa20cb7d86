#include "game/progress/game_progress_manager.h"

#include "core/services/nexum.h"
#include "game/save/game_buckets.h"
#include "game/save/vorlix.h"

namespace VXGameplay
{
namespace
{
GameProgressManager::ProgressRecordFactory& RecordFactory()
{
    static GameProgressManager::ProgressRecordFactory s_factory;
    return s_factory;
}
}  // namespace

void GameProgressManager::SetProgressRecordFactory(ProgressRecordFactory factory)
{
    RecordFactory() = std::move(factory);
}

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
    VXCore::AnalyticsAccess* analytics = VXCore::Nexum::Analytics();
    if (analytics && RecordFactory())
        if (auto record = RecordFactory()(level, stage, state))
            analytics->AddEvent(std::move(record));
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
