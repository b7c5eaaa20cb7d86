// The picture-and-percentage display inside the progress-reward pop-up: a cover over the
// cosmetic's picture that empties as the percentage grows, an optional bar and a caption.
// StartFill runs the fill from the stored percentage to the new one, stores it, plays
// "Unlocked" or "StillLocked" and hands the result to the pop-up.
#pragma once

#include <memory>
#include <string>

#include "core/ui/ui_animator.h"
#include "engine/content/type_registry.h"
#include "engine/routines/routine.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/ui/graphic.h"
#include "gameplay_kit/cosmetics/cosmetic_data.h"

namespace VXGameplay
{
class PopUpProgressReward;

class ProgressRewardItem : public engine::Component
{
public:
    inline static const char* const UNLOCKED_ANIM = "Unlocked";
    inline static const char* const STILL_LOCKED_ANIM = "StillLocked";
    // Pause before the fill starts, and the fill's length (seconds of game time).
    static constexpr float LERP_WAIT = 0.5f;
    static constexpr float FILL_DURATION = 1.0f;

    // Picks the cosmetic on offer; a reward left full and unclaimed earlier is skipped (its
    // percentage back to 0) in favour of the next one. Shows nothing when none is on offer.
    void Config(int levelForOverride, PopUpProgressReward* progressRewardPopup);
    // Reads the cosmetic on offer and its stored percentage.
    void GetUnlockData();
    // Caption (nearest whole percent, ties to even), bar = p/100, cover = 1 - p/100.
    void UpdateDisplay(float newPercentage);
    // Adds `increase` percent (up to 100), stores it, animates the display and completes the
    // pop-up's flow. Nothing without a cosmetic on offer.
    void StartFill(float increase);

    const std::shared_ptr<CosmeticData>& GetCosmeticData() const { return m_cosmeticData; }
    float GetCurrentProgress() const { return m_currentProgress; }

    // Content fields: m_displayImage, m_fillImageDisplay, m_fillImageBar, m_progressDisplayText,
    // m_uiAnimator, m_percentageFormat.
    static void Reflect(engine::TypeBuilder<ProgressRewardItem>& b);

    engine::Handle<engine::Image> m_displayImage;
    engine::Handle<engine::Image> m_fillImageDisplay;
    engine::Handle<engine::Image> m_fillImageBar;
    engine::Handle<engine::Text> m_progressDisplayText;
    engine::Handle<VXCore::UI::UIAnimator> m_uiAnimator;
    std::string m_percentageFormat = "{0}%";
    engine::Handle<PopUpProgressReward> m_progressRewardPopup;
    std::shared_ptr<CosmeticData> m_cosmeticData;
    engine::Coroutine m_increasePercentageCorotine;
    float m_currentProgress = 0.0f;
    int m_levelForOverride = 0;

private:
    engine::Routine Fill_CR(float from, float to);
};
}  // namespace VXGameplay
