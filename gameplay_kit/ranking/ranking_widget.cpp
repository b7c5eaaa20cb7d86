/*
 * Draws the shared Ranking list as rows, where the index in the list is both the row and the
 * 0-based position given to RankingCell::Init. One widget creates its rows once from a template;
 * the other refills existing rows whenever Ranking raises RankingChanged.
 */
#include "gameplay_kit/ranking/ranking_widget.h"

#include "engine/platform/log.h"
#include "engine/scene/game_object.h"
#include "gameplay_kit/ranking/ranked_player.h"
#include "gameplay_kit/ranking/ranking.h"

namespace VXGameplay
{
void RankingWidget::Reflect(engine::TypeBuilder<RankingWidget>& b)
{
    b.Field("m_cellModel", &RankingWidget::m_cellModel).Field("m_layout", &RankingWidget::m_layout);
}

void RankingWidget::Start()
{
    engine::GameObject* layout = m_layout.Get();
    if (!m_cellModel || !layout)
    {
        engine::Log::Error("RankingWidget on '" + gameObject().name() +
                           "': m_cellModel or m_layout is not set");
        return;
    }
    // The list is taken as it stands now, in the order of the last re-sort; players registered
    // later get no row.
    const auto& players = Ranking::RankedPlayers();
    for (size_t i = 0; i < players.size(); ++i)
    {
        engine::GameObject* row = m_cellModel->Instantiate(&layout->transform());
        RankingCell* cell = row ? row->GetComponent<RankingCell>() : nullptr;
        if (!cell)
        {
            // Stopping here logs one error instead of one per player, since every row comes from
            // the same template.
            engine::Log::Error("RankingWidget: row template '" + m_cellModel->path() +
                               "' has no RankingCell");
            return;
        }
        cell->Init(*players[i], static_cast<int>(i));
    }
}

void RealTimeRankingWidget::Reflect(engine::TypeBuilder<RealTimeRankingWidget>& b)
{
    b.Field("m_elements", &RealTimeRankingWidget::m_elements)
        .Field("m_extraElement", &RealTimeRankingWidget::m_extraElement)
        .Binding("UpdateScore", &RealTimeRankingWidget::UpdateScore);
}

void RealTimeRankingWidget::Awake()
{
    Ranking::RankingChanged.Subscribe(
        Ranking::BasicDelegate::FromMethod(this, &RealTimeRankingWidget::UpdateScore));
    // The event comes only after a re-sort, so this first call fills the rows until then.
    UpdateScore();
}

void RealTimeRankingWidget::OnDestroy()
{
    // The delegate must be built from the same object and method as in Awake to match that
    // subscription.
    Ranking::RankingChanged.Unsubscribe(
        Ranking::BasicDelegate::FromMethod(this, &RealTimeRankingWidget::UpdateScore));
}

void RealTimeRankingWidget::UpdateScore()
{
    const auto& players = Ranking::RankedPlayers();
    bool localShown = false;
    for (size_t i = 0; i < m_elements.size(); ++i)
    {
        RankingCell* cell = m_elements[i].Get();
        if (!cell)
            continue;
        // Rows beyond the number of players are hidden, and shown again once enough players exist.
        const bool active = i < players.size();
        cell->gameObject().SetActive(active);
        if (!active)
            continue;
        cell->Init(*players[i], static_cast<int>(i));
        localShown = localShown || players[i]->IsLocalPlayer();
    }
    RankingCell* extra = m_extraElement.Get();
    if (!extra)
        return;
    if (localShown)
    {
        extra->gameObject().SetActive(false);
        return;
    }
    // With 5 fixed rows and 8 players, the loop below visits indexes 7, 6 and 5. The comparison
    // happens before the decrement, so 3 players with 5 rows end it at once and the unsigned index
    // is never used out of range.
    extra->gameObject().SetActive(true);
    // The last local player below the fixed rows; with none, the row keeps what it showed.
    for (size_t i = players.size(); i-- > m_elements.size();)
        if (players[i]->IsLocalPlayer())
        {
            extra->Init(*players[i], static_cast<int>(i));
            break;
        }
}
}  // namespace VXGameplay
