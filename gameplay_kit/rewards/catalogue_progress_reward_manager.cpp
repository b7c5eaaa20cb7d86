/*
 * Starts the progress reward flow when a round ends and records its result. It also decides how
 * much progress a level is worth, which cosmetic comes next and how the pop-up plays its rewarded
 * video. The round counter, the growth settings and CosmeticManager's unlocked and skipped records
 * drive these answers.
 */
#include "gameplay_kit/rewards/catalogue_progress_reward_manager.h"

#include <algorithm>

#include "engine/platform/log.h"
#include "gameplay_kit/cosmetics/cosmetic_manager.h"
#include "gameplay_kit/rewards/pop_up_progress_reward.h"
#include "gameplay_kit/rewards/pop_up_rewarded_video_stand_in.h"

namespace VXGameplay
{
namespace
{
const char* ResultName(ProgressRewardManager::Result result)
{
    switch (result)
    {
        case ProgressRewardManager::Result::AdRewardShown:
            return "AdRewardShown";
        case ProgressRewardManager::Result::RewardRejected:
            return "RewardRejected";
        case ProgressRewardManager::Result::RewardInProgress:
            return "RewardInProgress";
        // Leaves the switch for the shared return below, so a value outside the enumerators also
        // gets a name.
        case ProgressRewardManager::Result::PopupNotShown:
            break;
    }
    return "PopupNotShown";
}
}  // namespace

void ProgressRewardGrowth::Reflect(engine::TypeBuilder<ProgressRewardGrowth>& b)
{
    b.Field("m_increasePerLevel", &ProgressRewardGrowth::m_increasePerLevel)
        .Field("m_defaultReward", &ProgressRewardGrowth::m_defaultReward);
}

void CatalogueProgressRewardManager::Reflect(engine::TypeBuilder<CatalogueProgressRewardManager>& b)
{
    b.Field("m_growth", &CatalogueProgressRewardManager::m_growth)
        .Field("m_rewardedVideo", &CatalogueProgressRewardManager::m_rewardedVideo)
        .Binding("OnRoundComplete", &CatalogueProgressRewardManager::OnRoundComplete);
}

float CatalogueProgressRewardManager::GetRewardIncreaseForLevel(int levelCompletionIndex) const
{
    if (!m_growth)
        return 0.0f;
    const auto& list = m_growth->m_increasePerLevel;
    // Must be tested before the clamp: an empty list would make last -1, and std::clamp needs its
    // low bound not above its high one.
    if (list.empty())
        return m_growth->m_defaultReward;
    const int last = static_cast<int>(list.size()) - 1;
    // Levels past the end reuse the last entry: with three entries, index 7 reads entry 2, and a
    // negative index reads entry 0.
    return list[static_cast<size_t>(std::clamp(levelCompletionIndex, 0, last))];
}

std::shared_ptr<CosmeticData> CatalogueProgressRewardManager::GetNextRewardCosmetic() const
{
    CosmeticManager* cosmetics = CosmeticManager::Instance();
    if (!cosmetics)
        return nullptr;
    cosmetics->EnsureConfigured();
    // Catalogue order decides: the first item neither unlocked nor skipped wins, and null means
    // that none is left.
    for (const auto& item : cosmetics->GetAllCosmetics())
        if (item && !cosmetics->HasUnlockedCosmetic(item->clientID) &&
            !cosmetics->HasSkippedCosmetic(item->clientID))
            return item;
    return nullptr;
}

void CatalogueProgressRewardManager::PreparePopUp(PopUpProgressReward& popUp)
{
    // The callback captures this shared pointer and not the manager, so the template stays alive
    // for as long as the pop-up holds the request.
    std::shared_ptr<engine::Template> video = m_rewardedVideo;
    if (!video)
        return;
    popUp.SetRewardedVideoRequest(
        [video](std::function<void()> onEarned)
        {
            if (auto* player = VXCore::UI::PopUpBase::ShowPopup<PopUpRewardedVideoStandIn>(video))
                player->Play(std::move(onEarned));
        });
}

void CatalogueProgressRewardManager::OnRoundComplete()
{
    // This comes before the counter, so a call made while the pop-up is showing does not count as
    // a round.
    if (PopUpProgressReward::IsShowing())
        return;
    // The old value is passed on, so the first counted round is 0.
    const int round = m_roundsCompleted++;
    // The result may arrive after this component is destroyed; the handle then gives null and the
    // result is only logged.
    engine::Handle<CatalogueProgressRewardManager> self(this);
    TryDoUnlockFlow(round,
                    [self](Result result)
                    {
                        engine::Log::Info(std::string("progress reward: ") + ResultName(result));
                        if (CatalogueProgressRewardManager* manager = self.Get())
                            manager->m_lastResult = result;
                    });
}
}  // namespace VXGameplay
