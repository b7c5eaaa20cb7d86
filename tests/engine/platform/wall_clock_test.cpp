// The settable wall clock: device time by default, moved by an offset, pinned, reset.
#include "engine/platform/wall_clock.h"

#include <gtest/gtest.h>

#include <chrono>

namespace
{
int64_t DeviceMilliseconds()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

TEST(WallClockTest, FollowsTheDeviceUnlessMovedOrPinned)
{
    engine::WallClock::Reset();
    // Device time is read before and after the clock, so the clock's value must fall between the
    // two readings.
    const int64_t before = DeviceMilliseconds();
    const int64_t now = engine::WallClock::NowMilliseconds();
    EXPECT_GE(now, before);
    EXPECT_LE(now, DeviceMilliseconds());

    engine::WallClock::SetOffsetMilliseconds(120000);
    EXPECT_GE(engine::WallClock::NowMilliseconds(), before + 120000);
    // Advance adds to the offset: 120000 - 20000 = 100000.
    engine::WallClock::Advance(-20000);
    EXPECT_EQ(engine::WallClock::OffsetMilliseconds(), 100000);

    engine::WallClock::SetFixedMilliseconds(1999);
    EXPECT_EQ(engine::WallClock::NowMilliseconds(), 1999);
    EXPECT_EQ(engine::WallClock::NowSeconds(), 1) << "seconds truncate";
    // While the clock is pinned, Advance moves the pinned value: 1999 + 61000 = 62999.
    engine::WallClock::Advance(61000);
    EXPECT_EQ(engine::WallClock::NowMilliseconds(), 62999);
    engine::WallClock::SetFixedMilliseconds(std::nullopt);
    EXPECT_GE(engine::WallClock::NowMilliseconds(), before + 100000) << "runs again with its offset";

    // With the 100000 offset still in place the clock would run 100 seconds ahead and fail the
    // next check. The state is shared by the process, so this also clears it for later tests.
    engine::WallClock::Reset();
    EXPECT_LE(engine::WallClock::NowMilliseconds(), DeviceMilliseconds());
}
}  // namespace
