/*
 * Opens the progress pop-up at the end of a level and keeps each cosmetic's percentage in the core
 * store. TryDoUnlockFlow decides whether there is anything to show and then hands the callback to
 * the pop-up, which reports the later outcome.
 */
#include "gameplay_kit/rewards/progress_reward_manager.h"

#include "core/services/nexum.h"
#include "gameplay_kit/cosmetics/cosmetic_manager.h"
#include "gameplay_kit/rewards/pop_up_progress_reward.h"

namespace VXGameplay
{
void ProgressRewardManager::ClearAllForTests()
{
    // Both events are static, so their listeners would otherwise carry over from one manager
    // instance to the next.
    ItemFillStartedEvent.Clear();
    ItemFillEndedEvent.Clear();
}

std::shared_ptr<CosmeticData> ProgressRewardManager::GetNextRewardCosmetic() const
{
    CosmeticManager* cosmetics = CosmeticManager::Instance();
    return cosmetics ? cosmetics->GetNextUnlock(false) : nullptr;
}

void ProgressRewardManager::TryDoUnlockFlow(int levelForOverride, ResultCallback callback)
{
    // The cosmetic found here serves as a test and is not passed on; the pop-up's item asks for it
    // again during Config.
    if (!IsEnabled() || !GetNextRewardCosmetic())
    {
        if (callback)
            callback(Result::PopupNotShown);
        return;
    }
    PopUpProgressReward* popUp =
        VXCore::UI::PopUpBase::ShowPopup<PopUpProgressReward>(PopUpProgressReward::PREFAB_NAME);
    if (!popUp)
    {
        if (callback)
            callback(Result::PopupNotShown);
        return;
    }
    // The order matters: the game wires its video first, Config then picks the cosmetic and takes
    // the callback, and the flow, which may report and close at once, starts last.
    PreparePopUp(*popUp);
    popUp->Config(levelForOverride, std::move(callback));
    popUp->StartProgressFlow(GetRewardIncreaseForLevel(levelForOverride));
}

float ProgressRewardManager::GetRewardProgressFromClientID(const std::string& clientID) const
{
    // The client id is the sub-key, so cosmetics do not share progress; one with nothing stored
    // reads as 0.
    return VXCore::Nexum::Core()->GetFloat(PROGRESS_KEY, 0.0f, clientID);
}

void ProgressRewardManager::SetNewProgressForClientID(const std::string& clientID, float progress)
{
    VXCore::Nexum::Core()->SetFloat(PROGRESS_KEY, progress, clientID);
}

bool ProgressRewardManager::HasProgressedEnoughToUnlock(const std::string& clientID) const
{
    return GetRewardProgressFromClientID(clientID) >= TARGET_PERCENT;
}

void ProgressRewardManager::UserSkippedReward(const std::string& clientID)
{
    SetNewProgressForClientID(clientID, 0.0f);
}
}  // namespace VXGameplay
