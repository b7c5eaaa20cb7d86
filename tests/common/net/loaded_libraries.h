// Whether a shared library is mapped into this process, for tests of what loads at first use.
#pragma once

#include <fstream>
#include <optional>
#include <string>
#include <string_view>

namespace TestNet
{
// True when a file whose name starts with `fileNamePrefix` ("libcurl.so") is mapped; nullopt
// where the process's map cannot be read (not Linux).
inline std::optional<bool> LibraryLoaded(std::string_view fileNamePrefix)
{
    std::ifstream maps("/proc/self/maps");
    if (!maps)
        return std::nullopt;
    for (std::string line; std::getline(maps, line);)
    {
        const size_t slash = line.rfind('/');
        if (slash != std::string::npos &&
            std::string_view(line).substr(slash + 1).starts_with(fileNamePrefix))
            return true;
    }
    return false;
}
}  // namespace TestNet
