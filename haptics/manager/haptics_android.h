// The device layer of the mobile platform: every pulse is the player view's virtual-key
// feedback, and devices with less than 1 GB of memory get none.
//
// It reaches the platform through engine/platform_haptics: the feedback constant and the player
// view are fetched once at construction; on the desktop the view drives a connected game
// controller. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "haptics/manager/haptics_base.h"

namespace engine
{
class HapticView;
}

namespace VXHaptics::Haptics
{
class HapticsAndroid : public HapticsBase
{
public:
    // Memory (MB) a device needs beyond this for pulses.
    static constexpr int64_t MIN_MEMORY_EXCLUSIVE_MB = 1023;

    HapticsAndroid();
    ~HapticsAndroid() override;

    // True when the device's total memory is more than 1023 MB.
    bool IsSupported() override;
    // The virtual-key feedback on the player view, whatever the type; the result is ignored.
    void Trigger(HapticType type) override;

    // The platform's virtual-key feedback constant, read at construction.
    int HapticFeedbackConstantsKey = 0;

private:
    std::shared_ptr<engine::HapticView> m_playerView;
};

}  // namespace VXHaptics::Haptics
