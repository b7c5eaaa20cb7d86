/*
 * Works out the machine's physical memory in MiB from two sources and lets a set value stand in
 * for both. TotalMegabytes looks at the override first, then at a total that ReadMachineTotal
 * fetches on the first call needing it. Each source signals failure with nullopt, so one falls
 * through to the next.
 */
#include "engine/platform_haptics/system_memory.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace engine
{
namespace
{
std::optional<int64_t> s_override;

int64_t ReadMachineTotal()
{
    std::ifstream in("/proc/meminfo");
    if (in)
    {
        std::stringstream text;
        text << in.rdbuf();
        if (auto mb = SystemMemory::ParseMemInfoTotalMegabytes(text.str().c_str()))
            return *mb;
    }
    if (auto mb = SystemMemory::SysconfTotalMegabytes())
        return *mb;
    return -1;
}
}  // namespace

std::optional<int64_t> SystemMemory::ParseMemInfoTotalMegabytes(const char* meminfoText)
{
    if (!meminfoText)
        return std::nullopt;
    // "MemTotal:       16314928 kB", at the start of a line.
    for (const char* line = meminfoText; line && *line;)
    {
        if (std::strncmp(line, "MemTotal:", 9) == 0)
        {
            char* end = nullptr;
            const long long kb = std::strtoll(line + 9, &end, 10);
            // strtoll leaves end at its starting point when it finds no digits, which tells a
            // missing number from a parsed one.
            if (end == line + 9 || kb <= 0)
                return std::nullopt;
            while (*end == ' ' || *end == '\t')
                ++end;
            // The kernel always writes kB; anything else is not a meminfo we understand.
            if (std::strncmp(end, "kB", 2) != 0)
                return std::nullopt;
            // Integer division rounds down: 16314928 kB gives 15932.
            return static_cast<int64_t>(kb / 1024);
        }
        line = std::strchr(line, '\n');
        if (line)
            ++line;
    }
    return std::nullopt;
}

std::optional<int64_t> SystemMemory::SysconfTotalMegabytes()
{
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || pageSize <= 0)
        return std::nullopt;
    // Both factors are widened before multiplying, so a 32-bit long does not overflow: 4194304
    // pages of 4096 bytes give 16384.
    return static_cast<int64_t>(pages) * static_cast<int64_t>(pageSize) / (1024 * 1024);
}

int64_t SystemMemory::TotalMegabytes()
{
    // Tested before the cached total, so an override in place never triggers the read.
    if (s_override)
        return *s_override;
    // The machine's memory does not change while we run.
    static const int64_t s_total = ReadMachineTotal();
    return s_total;
}

void SystemMemory::SetTotalMegabytesOverride(std::optional<int64_t> megabytes)
{
    s_override = megabytes;
}

}  // namespace engine
