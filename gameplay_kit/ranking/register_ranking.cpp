/*
 * Ties each ranking component class to a string name in the shared type registry, in one pass that
 * can be repeated without effect.
 */
#include "gameplay_kit/ranking/register_ranking.h"

#include "engine/content/type_registry.h"
#include "gameplay_kit/ranking/ranked_player.h"
#include "gameplay_kit/ranking/ranking.h"
#include "gameplay_kit/ranking/ranking_widget.h"
#include "gameplay_kit/ranking/rival_ranking_driver.h"

namespace VXGameplay
{
void RegisterRankingTypes()
{
    auto& registry = engine::TypeRegistry::Instance();
    // Ranking stands for the whole group here, so it must stay among the types registered below or
    // repeat calls would register them again.
    if (registry.Find(typeid(Ranking)))
        return;
    registry.RegisterComponent<RankedPlayer>("RankedPlayer");
    registry.RegisterComponent<Ranking>("Ranking");
    registry.RegisterComponent<RankingCell>("RankingCell");
    registry.RegisterComponent<RankingWidget>("RankingWidget");
    registry.RegisterComponent<RealTimeRankingWidget>("RealTimeRankingWidget");
    registry.RegisterComponent<RivalRankingDriver>("RivalRankingDriver");
}
}  // namespace VXGameplay
