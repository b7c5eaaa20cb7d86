// A pop-up showing one cosmetic (picture and name) that can award it when it closes, by its
// close button or, when configured so, by itself after CLOSED_DELAY seconds of game time. The
// device's back control does not close it.
#pragma once

#include <functional>
#include <memory>

#include "core/ui/pop_up_base.h"
#include "engine/routines/routine.h"
#include "engine/ui/graphic.h"
#include "gameplay_kit/cosmetics/cosmetic_data.h"

namespace VXGameplay
{
class PopUpCosmeticUnlock : public VXCore::UI::PopUpBase
{
public:
    static constexpr float CLOSED_DELAY = 2.0f;
    inline static const char* const PREFAB_NAME = "Prefabs/Popups/PopUpCosmeticUnlock";

    // Shows `unlockData`; `awardOnClose` unlocks and equips it when the pop-up closes;
    // `autoClose` closes it after CLOSED_DELAY, invoking `closeCallback` first.
    void Config(std::shared_ptr<CosmeticData> unlockData, std::function<void()> closeCallback, bool autoClose,
                bool awardOnClose);
    // Close-button handler: award (when configured), then close.
    void OnCloseButtonPressed();
    // Unlocks and equips the item when the pop-up awards on close.
    void TryAwardPrize();

    bool AllowHardBackButtonPress() const override { return false; }

    // Content fields: m_displayImage, m_displayName; binding OnCloseButtonPressed.
    static void Reflect(engine::TypeBuilder<PopUpCosmeticUnlock>& b);

    engine::Handle<engine::Image> m_displayImage;
    engine::Handle<engine::Text> m_displayName;
    std::function<void()> m_closeCallback;
    bool m_autoAwardUnlock = false;
    std::shared_ptr<CosmeticData> m_unlockData;

private:
    engine::Routine AutoClose_CR();
};
}  // namespace VXGameplay
