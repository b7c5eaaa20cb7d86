// The kinds of haptic pulse callers ask for.
#pragma once

namespace VXHaptics::Haptics
{
enum class HapticType : int
{
    SELECTION = 0,
    LIGHT = 1,
    MEDIUM = 2,
    HEAVY = 3,
    NOTIFICATION = 4,
    SUCCESS = 5,
    WARNING = 6,
    FAIL = 7,
};

// Number of haptic types (values 0 to HAPTIC_TYPE_COUNT - 1).
inline constexpr int HAPTIC_TYPE_COUNT = 8;

}  // namespace VXHaptics::Haptics
