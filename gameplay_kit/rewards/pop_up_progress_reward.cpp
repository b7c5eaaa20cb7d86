/*
 * Carries the pop-up from its configuration to one reported outcome. Config has to run before
 * StartProgressFlow, because the display item picks the cosmetic during Config and
 * StartProgressFlow tests that choice. When the fill ends, the item hands over the unlock id and
 * calls ProgressFlowComplete, which either shows the two buttons and waits or starts a delay. The
 * button handlers and the delay then meet in CloseAndTryCallback, where m_reported lets the first
 * outcome through.
 */
#include "gameplay_kit/rewards/pop_up_progress_reward.h"

#include "analytics/schemas/schemas.h"
#include "core/services/nexum.h"
#include "engine/scene/game_object.h"
#include "gameplay_kit/cosmetics/cosmetic_manager.h"
#include "gameplay_kit/rewards/progress_reward_item.h"

namespace VXGameplay
{
namespace
{
// Raises the offered count of the open rewarded-video record by one.
void IncreaseRewardAdOfferedCount()
{
    // Without an analytics service the offer is simply not counted; the pop-up goes on as usual.
    VXCore::AnalyticsAccess* analytics = VXCore::Nexum::Analytics();
    if (!analytics)
        return;
    using VXAnalytics::Analytics::RewardAdOfferedSchema;
    auto open = analytics->GetOrJoinEvent(typeid(RewardAdOfferedSchema),
                                          [] { return std::make_shared<RewardAdOfferedSchema>(); });
    // The cast gives null when there is no open record or it has another type, and the count is
    // then left alone.
    if (auto* record = dynamic_cast<RewardAdOfferedSchema*>(open.get()))
        record->SetOfferedCount(record->OfferedCount() + 1);
}
}  // namespace

void PopUpProgressReward::Reflect(engine::TypeBuilder<PopUpProgressReward>& b)
{
    b.Base<VXCore::UI::PopUpBase>()
        .Field("m_progressRewardItem", &PopUpProgressReward::m_progressRewardItem)
        .Field("m_rewardedVideoButton", &PopUpProgressReward::m_rewardedVideoButton)
        .Field("m_noThanksButton", &PopUpProgressReward::m_noThanksButton)
        .Binding("OnRewardVideoClicked", &PopUpProgressReward::OnRewardVideoClicked)
        .Binding("OnNoThanksPressed", &PopUpProgressReward::OnNoThanksPressed);
}

void PopUpProgressReward::Config(int levelForOverride, ProgressRewardManager::ResultCallback callback)
{
    m_levelCompleteCallback = std::move(callback);
    // The item receives this pop-up so that its fill routine can report back through SetUnlockID
    // and ProgressFlowComplete.
    if (ProgressRewardItem* item = m_progressRewardItem.Get())
        item->Config(levelForOverride, this);
    // The flag is static, so IsShowing answers for the class without needing an instance;
    // OnDestroy clears it.
    s_isShowing = true;
}

void PopUpProgressReward::StartProgressFlow(float increase)
{
    ProgressRewardItem* item = m_progressRewardItem.Get();
    // The item has no cosmetic when its Config found none on offer. No fill would run and nothing
    // would call ProgressFlowComplete, so the pop-up has to finish here.
    if (!item || !item->GetCosmeticData())
    {
        CloseAndTryCallback(Result::PopupNotShown);
        return;
    }
    item->StartFill(increase);
}

void PopUpProgressReward::ProgressFlowComplete(bool hasUnlocked)
{
    // A full reward starts no timer: the pop-up stays open until a button leads to an outcome or
    // it is closed.
    if (hasUnlocked)
    {
        if (engine::GameObject* button = m_rewardedVideoButton.Get())
            button->SetActive(true);
        IncreaseRewardAdOfferedCount();
        if (engine::GameObject* button = m_noThanksButton.Get())
            button->SetActive(true);
        return;
    }
    StartRoutine(ContinueAfterDelay_CR());
}

engine::Routine PopUpProgressReward::ContinueAfterDelay_CR()
{
    co_await engine::WaitForSeconds{CONTINUE_DELAY};
    CloseAndTryCallback(Result::RewardInProgress);
}

void PopUpProgressReward::OnRewardVideoClicked()
{
    // The m_reported test keeps a video from being requested once an outcome is settled.
    if (!m_rewardedVideoRequest || m_reported)
        return;
    // The video may end after this pop-up is gone. The callback therefore holds a handle, not a
    // raw pointer, and does nothing when the handle no longer resolves.
    engine::Handle<PopUpProgressReward> self(this);
    m_rewardedVideoRequest(
        [self]
        {
            if (PopUpProgressReward* popUp = self.Get())
                popUp->OnRewardVideoComplete();
        });
}

void PopUpProgressReward::OnNoThanksPressed()
{
    // CloseAndTryCallback has the same guard, but it comes too late for this method: the skip and
    // the progress reset below would already have happened.
    if (m_reported)
        return;
    if (CosmeticManager* cosmetics = CosmeticManager::Instance())
        cosmetics->SkipItemWithClientID(m_unlockClientID);
    // Skipping takes the cosmetic off offer, while this call returns its stored percentage to 0.
    if (ProgressRewardManager* manager = ProgressRewardManager::Instance())
        manager->UserSkippedReward(m_unlockClientID);
    CloseAndTryCallback(Result::RewardRejected);
}

void PopUpProgressReward::AwardCosmetic(bool rewardAd)
{
    // Stops a repeated completion from unlocking the item and sending the event a second time.
    if (m_reported)
        return;
    // With an empty id nothing is unlocked or sent, yet the flow still ends as AdRewardShown.
    if (!m_unlockClientID.empty())
    {
        if (CosmeticManager* cosmetics = CosmeticManager::Instance())
            cosmetics->UnlockItemWithClientID(m_unlockClientID, true);
        SendAnalyticEvent(m_unlockClientID, rewardAd);
    }
    CloseAndTryCallback(Result::AdRewardShown);
}

void PopUpProgressReward::CloseAndTryCallback(Result result)
{
    // One outcome per pop-up: a late video completion or a second button press after the first
    // outcome is not reported again.
    if (m_reported)
        return;
    // Set before the callback runs, so a callback that leads back into this method returns at the
    // guard.
    m_reported = true;
    // The caller hears the result before Close is called.
    if (m_levelCompleteCallback)
        m_levelCompleteCallback(result);
    Close();
}

void PopUpProgressReward::SendAnalyticEvent(const std::string& clientId, bool rewardAd)
{
    if (VXCore::AnalyticsAccess* analytics = VXCore::Nexum::Analytics())
        analytics->SendEvent("progress_reward",
                             std::vector<VXCore::Param>{{"cosmetic_id", VXCore::Utils::Value(clientId)},
                                                        {"reward_used", VXCore::Utils::Value(rewardAd)}});
}

void PopUpProgressReward::OnDestroy()
{
    s_isShowing = false;
    PopUpBase::OnDestroy();
}
}  // namespace VXGameplay
