/*
 * Adds the reward components and the growth data asset to the engine's type registry under their
 * string names, after the cosmetics types. Repeated calls are expected: one lookup decides whether
 * the whole batch is already there.
 */
#include "gameplay_kit/rewards/register_rewards.h"

#include "engine/content/type_registry.h"
#include "gameplay_kit/cosmetics/register_cosmetics.h"
#include "gameplay_kit/rewards/catalogue_progress_reward_manager.h"
#include "gameplay_kit/rewards/pop_up_progress_reward.h"
#include "gameplay_kit/rewards/pop_up_rewarded_video_stand_in.h"
#include "gameplay_kit/rewards/prize_box_key_cell.h"
#include "gameplay_kit/rewards/prize_box_key_row.h"
#include "gameplay_kit/rewards/progress_reward_item.h"

namespace VXGameplay
{
void RegisterRewardsTypes()
{
    RegisterCosmeticsTypes();
    auto& registry = engine::TypeRegistry::Instance();
    // ProgressRewardManager stands in for the whole batch, so registering it alone elsewhere
    // beforehand would make this function skip the other types. The cosmetics call above sits
    // outside this guard and runs every time.
    if (registry.Find(typeid(ProgressRewardManager)))
        return;
    registry.RegisterComponent<ProgressRewardManager>("ProgressRewardManager");
    registry.RegisterComponent<CatalogueProgressRewardManager>("CatalogueProgressRewardManager")
        .Base<ProgressRewardManager>();
    registry.RegisterDataAsset<ProgressRewardGrowth>("ProgressRewardGrowth");
    registry.RegisterComponent<PopUpProgressReward>("PopUpProgressReward");
    registry.RegisterComponent<ProgressRewardItem>("ProgressRewardItem");
    registry.RegisterComponent<PrizeBoxKeyCell>("PrizeBoxKeyCell");
    registry.RegisterComponent<PrizeBoxKeyRow>("PrizeBoxKeyRow");
    registry.RegisterComponent<PopUpRewardedVideoStandIn>("PopUpRewardedVideoStandIn");
}
}  // namespace VXGameplay
