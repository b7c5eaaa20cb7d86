// Registers the ranking types (RankedPlayer, Ranking, RankingCell, RankingWidget,
// RealTimeRankingWidget, RivalRankingDriver) with the content registry.
#pragma once

namespace VXGameplay
{
void RegisterRankingTypes();
}
