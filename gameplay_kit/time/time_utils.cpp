/*
 * Reads the engine's wall clock in milliseconds and derives the whole seconds from that reading.
 */
#include "gameplay_kit/time/time_utils.h"

#include "engine/platform/wall_clock.h"

namespace VXGameplay
{
int64_t TimeUtils::GetEpochTimeMilliseconds()
{
    return engine::WallClock::NowMilliseconds();
}

int64_t TimeUtils::GetEpochTimeSeconds()
{
    return GetEpochTimeMilliseconds() / 1000;
}
}  // namespace VXGameplay
