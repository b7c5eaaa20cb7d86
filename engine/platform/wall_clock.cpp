/*
 * Gives the time in milliseconds since the Unix epoch, either as the device clock plus an
 * adjustable offset or as a fixed value that moves only when told to. The state is process-wide
 * and held in separate atomics, so each is read and written without a lock.
 */
#include "engine/platform/wall_clock.h"

#include <atomic>
#include <charconv>
#include <chrono>
#include <limits>

namespace engine
{
namespace
{
std::atomic<int64_t> s_offset{0};
std::atomic<bool> s_fixed{false};
std::atomic<int64_t> s_fixedValue{0};

int64_t DeviceMilliseconds()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}
}  // namespace

int64_t WallClock::NowMilliseconds()
{
    if (s_fixed.load())
        return s_fixedValue.load();
    return DeviceMilliseconds() + s_offset.load();
}

void WallClock::SetOffsetMilliseconds(int64_t offsetMilliseconds)
{
    s_offset.store(offsetMilliseconds);
}

int64_t WallClock::OffsetMilliseconds()
{
    return s_offset.load();
}

void WallClock::SetFixedMilliseconds(std::optional<int64_t> fixedMilliseconds)
{
    // The value goes in before the flag, so a reader that sees the clock newly fixed does not pick
    // up the earlier value.
    if (fixedMilliseconds)
        s_fixedValue.store(*fixedMilliseconds);
    s_fixed.store(fixedMilliseconds.has_value());
}

void WallClock::Advance(int64_t milliseconds)
{
    // Moves whichever source NowMilliseconds is using, so the reported time shifts by the same
    // amount in both modes.
    if (s_fixed.load())
        s_fixedValue.fetch_add(milliseconds);
    else
        s_offset.fetch_add(milliseconds);
}

void WallClock::Reset()
{
    // The old fixed value may stay, as it is not read while the flag is off.
    s_fixed.store(false);
    s_offset.store(0);
}

std::optional<int64_t> WallClock::ParseOffsetSeconds(const std::string& text)
{
    int64_t seconds = 0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    // from_chars accepts a minus sign but no plus, so the plus is skipped by hand.
    if (first != last && *first == '+')
        ++first;
    auto [end, error] = std::from_chars(first, last, seconds);
    // The whole text must be used up: "90" gives 90, while "90s" and a lone "+" give no value.
    if (error != std::errc() || end != last || first == last)
        return std::nullopt;
    // Keep the product in range: a century either way is more than any test needs.
    constexpr int64_t LIMIT = int64_t{100} * 366 * 24 * 3600;
    // LIMIT is 3162240000 seconds, about 3.2e12 milliseconds, far inside int64_t.
    if (seconds > LIMIT || seconds < -LIMIT)
        return std::nullopt;
    return seconds;
}

}  // namespace engine
