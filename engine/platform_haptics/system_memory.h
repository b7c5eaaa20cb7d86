// The machine's memory size, as the platform reports it.
#pragma once

#include <cstdint>
#include <optional>

namespace engine
{
class SystemMemory
{
public:
    // Total physical memory in megabytes (MiB): /proc/meminfo's MemTotal, else the page count
    // times the page size from sysconf; -1 when neither can be read. Reads once and caches.
    static int64_t TotalMegabytes();
    // Replaces the reported value (tests of low-memory devices); empty restores the machine's.
    static void SetTotalMegabytesOverride(std::optional<int64_t> megabytes);

    // The two sources on their own (for tests): MemTotal of a meminfo text in MiB, and sysconf.
    static std::optional<int64_t> ParseMemInfoTotalMegabytes(const char* meminfoText);
    static std::optional<int64_t> SysconfTotalMegabytes();
};

}  // namespace engine
