/*
 * Keeps one player's score and passes its lifecycle and points changes on to Ranking, whose list
 * keeps its old order until the next LateUpdate.
 */
#include "gameplay_kit/ranking/ranked_player.h"

#include "engine/content/type_registry.h"
#include "gameplay_kit/ranking/ranking.h"

namespace VXGameplay
{
void RankedPlayer::Reflect(engine::TypeBuilder<RankedPlayer>& b)
{
    b.Field("m_points", &RankedPlayer::m_points)
        .Field("m_name", &RankedPlayer::m_name)
        .Field("m_isLocalPlayer", &RankedPlayer::m_isLocalPlayer)
        .Binding("AddPoints", &RankedPlayer::AddPoints);
}

void RankedPlayer::Init(const std::string& name, bool isLocalPlayer)
{
    m_name = name;
    m_isLocalPlayer = isLocalPlayer;
    m_points = 0;
}

void RankedPlayer::AddPoints(int points)
{
    m_points += points;
    Ranking::ScoreChanged();
}

void RankedPlayer::SetPoints(int points)
{
    // The mark is set even when the value stays the same, so rewriting equal points still leads to
    // a re-sort and a RankingChanged event.
    m_points = points;
    Ranking::ScoreChanged();
}

void RankedPlayer::Awake()
{
    Ranking::RegisterElement(this);
}

void RankedPlayer::OnDestroy()
{
    Ranking::DeregisterElement(this);
}
}  // namespace VXGameplay
