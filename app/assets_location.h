// Where the executable's content lives: the folder given by --assets, else one found next to the
// executable, so that a build tree, an installed copy and a moved copy all find their assets.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace guardline
{
// The running executable's own path (/proc/self/exe; `argv0` made absolute where that is not
// readable).
std::filesystem::path ExecutablePath(const char* argv0);

// The assets folder for `executable`: `explicitFolder` when given, else the first of
// <exe dir>/../share/guardline/assets (installed and build-tree layout) and <exe dir>/assets that
// holds a scenes/ folder. On failure returns nullopt and sets `error` to a message that names
// the folders looked at.
std::optional<std::filesystem::path> FindAssetsFolder(const std::filesystem::path& executable,
                                                      const std::string& explicitFolder, std::string& error);
}  // namespace guardline
