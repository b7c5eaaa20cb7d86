/*
 * Keeps the running score in memory and turns it into two records under the current placement's
 * name, one in preference storage and one in a map. Points arrive through AddScore or SetScore,
 * which notify listeners, and UpdateScores ends the run. ChangePlacement reloads all three
 * numbers, so a run has to be committed before the switch or its score is lost.
 */
#include "gameplay_kit/score/score_manager.h"

#include "engine/platform/player_prefs.h"

namespace VXGameplay
{
void ScoreManager::Reflect(engine::TypeBuilder<ScoreManager>& b)
{
    b.Binding("AddScore", &ScoreManager::AddScore)
        .Binding("SetScore", &ScoreManager::SetScore)
        .Binding("UpdateScores", &ScoreManager::UpdateScores)
        .Binding("ChangePlacement", &ScoreManager::ChangePlacement);
}

void ScoreManager::InternalInit()
{
    m_score = 0;
    auto it = m_sessionScoreSave.find(m_scorePlacement);
    m_bestSessionScore = it == m_sessionScoreSave.end() ? 0 : it->second;
    m_bestScore = engine::PlayerPrefs::GetInt(BEST_SCORE + m_scorePlacement, 0);
}

void ScoreManager::ChangePlacement(const std::string& newPlacement)
{
    if (newPlacement == m_scorePlacement)
        return;
    // The name is the key InternalInit reads with, so it changes first; listeners are told last
    // and then read the new values.
    m_scorePlacement = newPlacement;
    InternalInit();
    SendPlacementChangedChangedEvent();
}

void ScoreManager::AddScore(int addScore)
{
    m_score += addScore;
    SendScoreChangedEvent(m_score);
}

void ScoreManager::SetScore(int newScore)
{
    if (newScore == m_score)
        return;
    m_score = newScore;
    SendScoreChangedEvent(newScore);
}

void ScoreManager::UpdateScores()
{
    // A tie writes nothing. With an all-time best of 100 and a session best of 40, a score of 70
    // changes only the session best.
    if (m_score > m_bestScore)
    {
        m_bestScore = m_score;
        engine::PlayerPrefs::SetInt(BEST_SCORE + m_scorePlacement, m_bestScore);
    }
    if (m_score > m_bestSessionScore)
    {
        m_bestSessionScore = m_score;
        m_sessionScoreSave[m_scorePlacement] = m_score;
    }
    m_score = 0;
}

int ScoreManager::GetBestScore(const std::string& placement) const
{
    if (placement.empty() || placement == m_scorePlacement)
        return m_bestScore;
    return engine::PlayerPrefs::GetInt(BEST_SCORE + placement, 0);
}
}  // namespace VXGameplay
