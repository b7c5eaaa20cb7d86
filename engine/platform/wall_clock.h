// The wall clock the game reads as "now": the device clock by default, moved by an offset or
// pinned to a fixed instant when a test or the command line says so. Everything that stamps or
// compares real dates (absences, rewards by day) reads it instead of the system clock, so that
// a run can be replayed "two minutes later" without waiting. Thread-safe (plain atomics).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace engine
{
class WallClock
{
public:
    // Milliseconds since 1970-01-01 00:00 UTC: the fixed instant when one is set, else the
    // device clock plus the offset.
    static int64_t NowMilliseconds();
    // NowMilliseconds() / 1000, truncated.
    static int64_t NowSeconds() { return NowMilliseconds() / 1000; }

    // Moves "now" by `offsetMilliseconds` from the device clock (negative: into the past).
    static void SetOffsetMilliseconds(int64_t offsetMilliseconds);
    static int64_t OffsetMilliseconds();
    // Pins "now" to an instant (milliseconds since 1970), or lets it run again with nullopt.
    static void SetFixedMilliseconds(std::optional<int64_t> fixedMilliseconds);
    // Moves a pinned clock on by `milliseconds` (or adds to the offset of a running one).
    static void Advance(int64_t milliseconds);
    // The device clock again: no offset, not pinned.
    static void Reset();

    // Reads a clock offset in whole seconds ("120", "-3600"); nullopt for anything else.
    static std::optional<int64_t> ParseOffsetSeconds(const std::string& text);
    // The environment variable a launcher may set to move the clock (whole seconds).
    static constexpr const char* OFFSET_ENVIRONMENT_VARIABLE = "GUARDLINE_CLOCK_OFFSET";
};

}  // namespace engine
