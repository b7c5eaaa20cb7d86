// Registers the progress-reward types (ProgressRewardManager, PopUpProgressReward,
// ProgressRewardItem, PrizeBoxKeyCell, ProgressRewardGrowth, CatalogueProgressRewardManager,
// PopUpRewardedVideoStandIn) and the cosmetics types they build on.
#pragma once

namespace VXGameplay
{
void RegisterRewardsTypes();
}
