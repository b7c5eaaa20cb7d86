/*
 * Shows how far the cosmetic on offer has filled and runs the animated step to its new percentage.
 * Config reads the offer through GetUnlockData and draws the starting state; StartFill then works
 * from that cached cosmetic and percentage, saves the new value at once and leaves only the
 * animation and the final report to Fill_CR. Both paths draw through UpdateDisplay, so caption,
 * bar and cover stay in step.
 */
#include "gameplay_kit/rewards/progress_reward_item.h"

#include <algorithm>
#include <cmath>

#include "engine/math/mathf.h"
#include "engine/runtime/time.h"
#include "gameplay_kit/cosmetics/cosmetic_manager.h"
#include "gameplay_kit/rewards/pop_up_progress_reward.h"
#include "gameplay_kit/rewards/progress_reward_manager.h"

namespace VXGameplay
{
// The pop-up handle, the cosmetic and the percentage are public too but are left out here, since
// Config and GetUnlockData set them at run time.
void ProgressRewardItem::Reflect(engine::TypeBuilder<ProgressRewardItem>& b)
{
    b.Field("m_displayImage", &ProgressRewardItem::m_displayImage)
        .Field("m_fillImageDisplay", &ProgressRewardItem::m_fillImageDisplay)
        .Field("m_fillImageBar", &ProgressRewardItem::m_fillImageBar)
        .Field("m_progressDisplayText", &ProgressRewardItem::m_progressDisplayText)
        .Field("m_uiAnimator", &ProgressRewardItem::m_uiAnimator)
        .Field("m_percentageFormat", &ProgressRewardItem::m_percentageFormat);
}

void ProgressRewardItem::Config(int levelForOverride, PopUpProgressReward* progressRewardPopup)
{
    m_levelForOverride = levelForOverride;
    m_progressRewardPopup = engine::Handle<PopUpProgressReward>(progressRewardPopup);
    GetUnlockData();
    if (m_cosmeticData && m_currentProgress >= ProgressRewardManager::TARGET_PERCENT)
    {
        // A full reward that was never claimed gives way to the next one.
        if (CosmeticManager* cosmetics = CosmeticManager::Instance())
            cosmetics->SkipItemWithClientID(m_cosmeticData->clientID);
        // Back to 0 so that the skipped cosmetic starts empty if it is offered again.
        if (ProgressRewardManager* manager = ProgressRewardManager::Instance())
            manager->SetNewProgressForClientID(m_cosmeticData->clientID, 0.0f);
        // The skip can change the offer, so cosmetic and percentage are both read again; the
        // cosmetic may now be null.
        GetUnlockData();
    }
    // With no offer the picture, caption and fills keep whatever they showed before.
    if (!m_cosmeticData)
        return;
    if (engine::Image* image = m_displayImage.Get())
        ShowCosmeticPicture(*image, *m_cosmeticData);
    UpdateDisplay(m_currentProgress);
}

void ProgressRewardItem::GetUnlockData()
{
    ProgressRewardManager* manager = ProgressRewardManager::Instance();
    m_cosmeticData = manager ? manager->GetNextRewardCosmetic() : nullptr;
    m_currentProgress =
        (manager && m_cosmeticData) ? manager->GetRewardProgressFromClientID(m_cosmeticData->clientID) : 0.0f;
}

// For 37.5 the caption reads "38%" with the default format, the bar fills to 0.375 and the cover
// to 0.625.
void ProgressRewardItem::UpdateDisplay(float newPercentage)
{
    if (engine::Text* caption = m_progressDisplayText.Get())
    {
        // nearbyint follows the default rounding mode: to nearest, ties to even.
        const long shown = std::lrint(std::nearbyint(newPercentage));
        std::string text = m_percentageFormat;
        const std::string number = std::to_string(shown);
        // Replaces every {0}; the search resumes behind the inserted number, so inserted text is
        // not scanned again.
        for (size_t at = text.find("{0}"); at != std::string::npos; at = text.find("{0}", at + number.size()))
            text.replace(at, 3, number);
        caption->SetText(text);
    }
    const float fill = newPercentage / ProgressRewardManager::TARGET_PERCENT;
    if (engine::Image* bar = m_fillImageBar.Get())
        bar->SetFillAmount(fill);
    if (engine::Image* cover = m_fillImageDisplay.Get())
        cover->SetFillAmount(1.0f - fill);
}

void ProgressRewardItem::StartFill(float increase)
{
    ProgressRewardManager* manager = ProgressRewardManager::Instance();
    if (!m_cosmeticData || !manager)
        return;
    const float from = m_currentProgress;
    // A negative increase counts as 0 and the sum stops at the target: 80 plus 30 gives exactly
    // 100.
    const float to = std::min(ProgressRewardManager::TARGET_PERCENT, from + std::max(0.0f, increase));
    // Stored before the display runs, so that closing the pop-up early keeps the progress.
    manager->SetNewProgressForClientID(m_cosmeticData->clientID, to);
    // Already the end value while the display still runs, so a second call in mid-fill continues
    // from there.
    m_currentProgress = to;
    if (m_increasePercentageCorotine.IsRunning())
        StopRoutine(m_increasePercentageCorotine);
    // The earlier fill is stopped first, otherwise two routines would write the display and both
    // would complete the pop-up's flow.
    m_increasePercentageCorotine = StartRoutine(Fill_CR(from, to));
}

engine::Routine ProgressRewardItem::Fill_CR(float from, float to)
{
    ProgressRewardManager::SendItemFillStartedEvent();
    co_await engine::WaitForSeconds{LERP_WAIT};
    float elapsed = 0.0f;
    while (elapsed < FILL_DURATION)
    {
        elapsed += engine::Time::deltaTime();
        UpdateDisplay(engine::Mathf::Lerp(from, to, elapsed / FILL_DURATION));
        co_await engine::NextFrame{};
    }
    // The last step's elapsed time can lie past FILL_DURATION, so the exact end value is written
    // once more.
    UpdateDisplay(to);
    // A copy, so that the id stays valid for the pop-up even if a listener of the event changes
    // m_cosmeticData.
    const std::string id = m_cosmeticData ? m_cosmeticData->clientID : std::string();
    ProgressRewardManager::SendItemFillEndedEvent(id);
    const bool unlocked = to >= ProgressRewardManager::TARGET_PERCENT;
    if (VXCore::UI::UIAnimator* animator = m_uiAnimator.Get())
        animator->PlayAnimation(unlocked ? UNLOCKED_ANIM : STILL_LOCKED_ANIM);
    if (PopUpProgressReward* popUp = m_progressRewardPopup.Get())
    {
        // The id goes in first so that it is in place when the flow completes.
        popUp->SetUnlockID(id);
        popUp->ProgressFlowComplete(unlocked);
    }
}
}  // namespace VXGameplay
