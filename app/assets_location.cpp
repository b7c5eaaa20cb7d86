/*
 * Turns the program's start-up information into the path of the content folder. ExecutablePath
 * supplies the path whose parent FindAssetsFolder searches from, and HoldsContent decides in both
 * branches whether a folder counts. An explicit folder that fails this test ends the search with
 * an error; the default places are then not tried.
 */
#include "app/assets_location.h"

#include <system_error>
#include <vector>

namespace guardline
{
namespace fs = std::filesystem;

namespace
{
bool HoldsContent(const fs::path& folder)
{
    std::error_code ec;
    // The error_code overload makes a missing or unreadable folder a plain false instead of an
    // exception.
    return fs::is_directory(folder / "scenes", ec);
}
}  // namespace

fs::path ExecutablePath(const char* argv0)
{
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (!ec && !self.empty())
        return self;
    return fs::absolute(argv0 ? fs::path(argv0) : fs::path(), ec);
}

std::optional<fs::path> FindAssetsFolder(const fs::path& executable, const std::string& explicitFolder,
                                         std::string& error)
{
    std::error_code ec;
    if (!explicitFolder.empty())
    {
        const fs::path folder = fs::absolute(explicitFolder, ec);
        if (!ec && HoldsContent(folder))
            return folder.lexically_normal();
        error = "--assets " + explicitFolder + ": not an assets folder (it has no scenes/ folder)";
        return std::nullopt;
    }
    // For /opt/g/bin/guardline, dir is /opt/g/bin, so /opt/g/share/guardline/assets is tried first
    // and /opt/g/bin/assets second.
    const fs::path dir = executable.parent_path();
    const std::vector<fs::path> candidates = {dir.parent_path() / "share" / "guardline" / "assets",
                                              dir / "assets"};
    for (const fs::path& candidate : candidates)
        if (HoldsContent(candidate))
            return fs::weakly_canonical(candidate, ec);
    error = "no assets folder found next to " + executable.string() + " (looked in " +
            candidates[0].lexically_normal().string() + " and " + candidates[1].lexically_normal().string() +
            "); give one with --assets DIR";
    return std::nullopt;
}
}  // namespace guardline
