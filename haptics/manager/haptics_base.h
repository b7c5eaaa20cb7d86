// A device layer that gives haptic pulses.
#pragma once

#include "haptics/manager/haptic_type.h"

namespace VXHaptics::Haptics
{
class HapticsBase
{
public:
    virtual ~HapticsBase() = default;
    // Whether this device should vibrate at all (fixed for the device).
    virtual bool IsSupported() = 0;
    // Gives one pulse of `type`.
    virtual void Trigger(HapticType type) = 0;
};

}  // namespace VXHaptics::Haptics
