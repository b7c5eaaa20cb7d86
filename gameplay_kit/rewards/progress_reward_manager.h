// Progress rewards: a cosmetic that fills from 0 to 100 percent over completed levels and, once
// full, is offered for a rewarded video. Stores each cosmetic's percentage and runs the flow at
// the end of a level, reporting the outcome as a Result.
//
// As delivered the kit offers nothing (GetNextRewardCosmetic gives none and IsEnabled is false),
// so TryDoUnlockFlow reports PopupNotShown at once. A game enables the flow by deriving and
// overriding the four virtual choices (see CatalogueProgressRewardManager). A single-instance
// scene component (MonoSingleton). Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/services/mono_singleton.h"
#include "engine/events/event.h"
#include "engine/runtime/world_local.h"
#include "gameplay_kit/cosmetics/cosmetic_data.h"

namespace VXGameplay
{
class PopUpProgressReward;

class ProgressRewardManager : public VXCore::MonoSingleton<ProgressRewardManager>
{
public:
    enum class Result
    {
        AdRewardShown = 0,
        RewardRejected = 1,
        RewardInProgress = 2,
        PopupNotShown = 3
    };
    using ResultCallback = std::function<void(Result)>;

    static constexpr float TARGET_PERCENT = 100.0f;
    // Bucket key of the percentage; the sub-key is the cosmetic's client id.
    static constexpr const char* PROGRESS_KEY = "progress_reward_current_progress";

    inline static engine::WorldEvent<> ItemFillStartedEvent;
    inline static engine::WorldEvent<const std::string&> ItemFillEndedEvent;

    // Ends a level: offers progress on the next reward cosmetic, or reports PopupNotShown (to
    // `callback`, if given) when nothing is on offer or the flow is off.
    void TryDoUnlockFlow(int levelForOverride, ResultCallback callback);
    float GetRewardProgressFromClientID(const std::string& clientID) const;
    void SetNewProgressForClientID(const std::string& clientID, float progress);
    bool HasProgressedEnoughToUnlock(const std::string& clientID) const;
    // A declined reward starts again from 0.
    void UserSkippedReward(const std::string& clientID);

    // The game's choices (kit defaults: off, nothing on offer, no growth).
    virtual bool IsEnabled() const { return false; }
    virtual float GetRewardIncreaseForLevel(int /*levelCompletionIndex*/) const { return 0.0f; }
    virtual float GetDefaultReward() const { return 0.0f; }
    // The cosmetic whose progress the flow shows; the kit asks CosmeticManager::GetNextUnlock.
    virtual std::shared_ptr<CosmeticData> GetNextRewardCosmetic() const;
    // Called on the pop-up the flow opened, before it starts, so that a game can wire its
    // rewarded video. Kit: nothing.
    virtual void PreparePopUp(PopUpProgressReward& /*popUp*/) {}

    static void SendItemFillStartedEvent() { ItemFillStartedEvent.Send(); }
    static void SendItemFillEndedEvent(const std::string& clientID) { ItemFillEndedEvent.Send(clientID); }
    static void ClearAllForTests();
};
}  // namespace VXGameplay
