/*
 * Reads device facts from Linux files and system calls, and supplies the clock, time-zone and
 * session values that records are stamped with. Device facts and the session number are worked out
 * on first use and kept in function-local statics, so they stay fixed for the whole run, while the
 * time and zone offset are read on every call. A fact that cannot be read becomes a fixed fallback
 * value instead of an error.
 */
#include "analytics/schemas/platform_info.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <fstream>
#include <random>

namespace VXAnalytics::Analytics
{
namespace
{
std::string Trimmed(std::string text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    // Empty or all-blank text has no first character to keep; returning here also means the second
    // search below must succeed.
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

std::string FirstLine(const char* path)
{
    std::ifstream in(path);
    std::string line;
    // A missing, unreadable or empty file gives the same empty text, which callers take as the cue
    // for their fallback.
    if (in && std::getline(in, line))
        return Trimmed(line);
    return {};
}

// The value after "key :" on the first line of /proc/cpuinfo that starts with `key`.
std::string CpuInfoField(const std::string& key)
{
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    while (in && std::getline(in, line))
    {
        // Matches only at the start of the line, so "model name" does not match a line that begins
        // "model :". A match without a colon is passed over and the search goes on.
        if (line.rfind(key, 0) == 0)
        {
            const auto colon = line.find(':');
            if (colon != std::string::npos)
                return Trimmed(line.substr(colon + 1));
        }
    }
    return {};
}
}  // namespace

int64_t PlatformInfo::SessionId()
{
    static const int64_t s_sessionId = []
    {
        std::random_device device;
        // Widened to 64 bits before the shift below, since a 32-bit value cannot be shifted by 32.
        const uint64_t high = device();
        const uint64_t low = device();
        // The record JSON writer prints every number through a double with 15 significant
        // digits, so an identifier must stay below 10^15 to reach the stream intact.
        return static_cast<int64_t>(((high << 32) | low) % 1000000000000000ull);
    }();
    return s_sessionId;
}

const std::string& PlatformInfo::DeviceUniqueIdentifier()
{
    static const std::string s_identifier = []
    {
        std::string id = FirstLine("/etc/machine-id");
        if (id.empty())
            id = FirstLine("/var/lib/dbus/machine-id");
        // VendorID::FromDeviceIdentifier compares against this same constant to choose its made-up
        // identity.
        return id.empty() ? std::string(NO_DEVICE_IDENTIFIER) : id;
    }();
    return s_identifier;
}

const std::string& PlatformInfo::DeviceModel()
{
    static const std::string s_model = []
    {
        std::string model = FirstLine("/sys/devices/virtual/dmi/id/product_name");
        return model.empty() ? std::string("unknown") : model;
    }();
    return s_model;
}

const std::string& PlatformInfo::OperatingSystem()
{
    static const std::string s_os = []
    {
        utsname name{};
        if (uname(&name) != 0)
            return std::string("unknown");
        return std::string(name.sysname) + " " + name.release + " " + name.machine;
    }();
    return s_os;
}

const std::string& PlatformInfo::ProcessorType()
{
    static const std::string s_cpu = []
    {
        // x86 kernels report "model name"; some ARM kernels give "Hardware" instead.
        std::string cpu = CpuInfoField("model name");
        if (cpu.empty())
            cpu = CpuInfoField("Hardware");
        return cpu.empty() ? std::string("unknown") : cpu;
    }();
    return s_cpu;
}

int32_t PlatformInfo::SystemMemorySize()
{
    static const int32_t s_megabytes = []
    {
        const long pages = sysconf(_SC_PHYS_PAGES);
        const long pageSize = sysconf(_SC_PAGE_SIZE);
        // sysconf returns -1 when a value is unavailable; the size is then reported as 0.
        if (pages <= 0 || pageSize <= 0)
            return 0;
        // Multiplied in 64 bits before dividing: 4194304 pages of 4096 bytes give 16384 megabytes.
        // The next line caps the result at INT32_MAX.
        const long long megabytes = static_cast<long long>(pages) * pageSize / (1024 * 1024);
        return static_cast<int32_t>(megabytes > INT32_MAX ? INT32_MAX : megabytes);
    }();
    return s_megabytes;
}

int64_t PlatformInfo::EpochMilliseconds()
{
    using namespace std::chrono;
    // This is the wall clock, which can be set back, so a later call may return a smaller number.
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

int32_t PlatformInfo::TimezoneOffsetHours()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local) == nullptr)
        return 0;
    // tm_gmtoff is seconds east of UTC; integer division truncates toward zero (-3:30 gives -3).
    return static_cast<int32_t>(local.tm_gmtoff / 3600);
}

}  // namespace VXAnalytics::Analytics
