// A progress-reward manager with the flow switched on, as a game supplies it: the reward on
// offer is the first catalogue cosmetic that is neither unlocked nor skipped, each completed
// round fills it by the amount a growth asset gives for that round, and the rewarded video is a
// template of PopUpRewardedVideoStandIn (a stand-in for an advert service).
//
// Growth asset (under resources/):
//   {"type": "ProgressRewardGrowth", "fields": {"m_increasePerLevel": [40, 35, 25], "m_defaultReward": 20}}
// Round i uses entry i, rounds beyond the list use its last entry, an empty list the default.
#pragma once

#include <memory>
#include <vector>

#include "engine/content/asset.h"
#include "engine/content/resources.h"
#include "gameplay_kit/rewards/progress_reward_manager.h"

namespace VXGameplay
{
class ProgressRewardGrowth : public engine::DataAsset
{
public:
    std::vector<float> m_increasePerLevel;
    float m_defaultReward = 0.0f;

    // Content fields: m_increasePerLevel, m_defaultReward.
    static void Reflect(engine::TypeBuilder<ProgressRewardGrowth>& b);
};

class CatalogueProgressRewardManager : public ProgressRewardManager
{
public:
    // On while a growth asset is set.
    bool IsEnabled() const override { return m_growth != nullptr; }
    float GetRewardIncreaseForLevel(int levelCompletionIndex) const override;
    float GetDefaultReward() const override { return m_growth ? m_growth->m_defaultReward : 0.0f; }
    std::shared_ptr<CosmeticData> GetNextRewardCosmetic() const override;
    void PreparePopUp(PopUpProgressReward& popUp) override;

    // A round ended: runs the flow for the next round index (counted since start).
    void OnRoundComplete();
    int RoundsCompleted() const { return m_roundsCompleted; }
    // The outcome of the last flow, PopupNotShown before the first.
    Result LastResult() const { return m_lastResult; }

    // Content fields: m_growth, m_rewardedVideo; binding OnRoundComplete.
    static void Reflect(engine::TypeBuilder<CatalogueProgressRewardManager>& b);

    std::shared_ptr<ProgressRewardGrowth> m_growth;
    std::shared_ptr<engine::Template> m_rewardedVideo;

private:
    int m_roundsCompleted = 0;
    Result m_lastResult = Result::PopupNotShown;
};
}  // namespace VXGameplay
