// The progress-reward pop-up: shows the reward's fill, then either offers the full reward for a
// rewarded video (with a decline button) or, while it is not full, continues by itself after
// CONTINUE_DELAY seconds of game time. Reports the outcome to the caller once, then closes. The
// back control closes it by the base rule, without a report.
//
// The video itself is the game's: OnRewardVideoClicked asks the request installed with
// SetRewardedVideoRequest (none in the kit, so the button does nothing) and awards the reward
// when that request reports it earned; a cancelled video reports nothing and the pop-up waits.
#pragma once

#include <functional>
#include <string>

#include "core/ui/pop_up_base.h"
#include "engine/routines/routine.h"
#include "engine/runtime/world_local.h"
#include "engine/scene/handle.h"
#include "gameplay_kit/rewards/progress_reward_manager.h"

namespace VXGameplay
{
class ProgressRewardItem;

class PopUpProgressReward : public VXCore::UI::PopUpBase
{
public:
    using Result = ProgressRewardManager::Result;
    // Shows a video and calls its argument when the reward is earned (never when cancelled).
    using RewardedVideoRequest = std::function<void(std::function<void()> onEarned)>;

    inline static const char* const PREFAB_NAME = "Prefabs/Popups/PopUpProgressReward";
    static constexpr float CONTINUE_DELAY = 2.0f;

    // True from configuration until the pop-up is destroyed.
    static bool IsShowing() { return s_isShowing; }

    // Keeps the caller's callback and configures the display.
    void Config(int levelForOverride, ProgressRewardManager::ResultCallback callback);
    // Fills the display by `increase` percent, then completes the flow (see ProgressRewardItem).
    // With nothing on offer the pop-up closes at once reporting PopupNotShown.
    void StartProgressFlow(float increase);
    void SetUnlockID(const std::string& unlockClientID) { m_unlockClientID = unlockClientID; }
    const std::string& GetUnlockID() const { return m_unlockClientID; }
    void SetRewardedVideoRequest(RewardedVideoRequest request)
    {
        m_rewardedVideoRequest = std::move(request);
    }

    // Unlocked: offer the video and the decline button. Still locked: continue after the delay.
    virtual void ProgressFlowComplete(bool hasUnlocked);
    virtual void OnRewardVideoClicked();
    virtual void OnNoThanksPressed();
    void OnRewardVideoComplete() { AwardCosmetic(true); }
    // Unlocks and equips the reward (when there is one) and reports AdRewardShown.
    void AwardCosmetic(bool rewardAd);
    // Reports `result` to the caller (once) and closes.
    void CloseAndTryCallback(Result result);
    void SendAnalyticEvent(const std::string& clientId, bool rewardAd);

    void OnDestroy() override;

    // Content fields: m_progressRewardItem, m_rewardedVideoButton, m_noThanksButton; bindings
    // OnRewardVideoClicked, OnNoThanksPressed and those of PopUpBase.
    static void Reflect(engine::TypeBuilder<PopUpProgressReward>& b);

    engine::Handle<ProgressRewardItem> m_progressRewardItem;
    engine::Handle<engine::GameObject> m_rewardedVideoButton;
    engine::Handle<engine::GameObject> m_noThanksButton;
    std::string m_unlockClientID;
    ProgressRewardManager::ResultCallback m_levelCompleteCallback;

private:
    engine::Routine ContinueAfterDelay_CR();

    inline static engine::WorldLocal<bool> s_isShowing;
    RewardedVideoRequest m_rewardedVideoRequest;
    bool m_reported = false;
};
}  // namespace VXGameplay
