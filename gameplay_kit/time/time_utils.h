// "Now" for the kit: the engine's wall clock (the device clock unless a test or the command line
// moved it), in milliseconds or whole seconds since 1970-01-01 00:00 UTC.
#pragma once

#include <cstdint>

namespace VXGameplay
{
class TimeUtils
{
public:
    static int64_t GetEpochTimeMilliseconds();
    // The milliseconds divided by 1000, truncated.
    static int64_t GetEpochTimeSeconds();
};
}  // namespace VXGameplay
