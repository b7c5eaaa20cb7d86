/*
 * Gives static access to settings and state of the current World, and finds and creates the data
 * folder. Without a current world the getters return fixed fallbacks and the setters and Quit do
 * nothing.
 */
#include "engine/platform/application.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "engine/runtime/world.h"

namespace engine
{
const std::string& Application::persistentDataPath()
{
    // Static because the function returns a reference, which must outlive the call.
    static const std::string empty;
    World* w = World::Current();
    return w ? w->settings().dataPath : empty;
}

int Application::targetFrameRate()
{
    World* w = World::Current();
    return w ? w->targetFrameRate() : 60;
}

void Application::SetTargetFrameRate(int fps)
{
    if (World* w = World::Current())
        w->targetFrameRate() = fps;
}

NetworkReachability Application::internetReachability()
{
    World* w = World::Current();
    return w ? w->reachability() : NetworkReachability::NotReachable;
}

void Application::SetInternetReachability(NetworkReachability reachability)
{
    if (World* w = World::Current())
        w->reachability() = reachability;
}

bool Application::isQuitting()
{
    World* w = World::Current();
    return w && (w->quitRequested() || w->quitting());
}

void Application::Quit()
{
    if (World* w = World::Current())
        w->RequestQuit();
}

bool Application::CreateDataFolder(const std::string& path, std::string& outError)
{
    namespace fs = std::filesystem;
    // Each missing folder on the way is made 0700 by mkdir itself (the umask can only take
    // rights away), so none is ever open to others, not even for a moment.
    fs::path made;
    // Normalising first turns /a/b/../c into /a/c, so only /a and /a/c are tried. A leading ..
    // stays in the path but is never created.
    for (const fs::path& part : fs::path(path).lexically_normal())
    {
        made /= part;
        if (part.empty() || part == "/" || part == "." || part == "..")
            continue;
        // EEXIST also covers a plain file of that name; the check after the loop rejects one at
        // the end of the path.
        if (::mkdir(made.c_str(), 0700) != 0 && errno != EEXIST)
        {
            // Saved at once because is_directory may overwrite errno.
            const int error = errno;
            std::error_code ec;
            if (fs::is_directory(made, ec))
                continue;  // there already, only not ours to create in (EACCES on a parent)
            outError = std::strerror(error);
            return false;
        }
    }
    std::error_code ec;
    if (!fs::is_directory(path, ec))
    {
        outError = "not a folder";
        return false;
    }
    return true;
}

std::string Application::DefaultDataPath()
{
    // A variable that is set but empty counts as unset. With neither usable, the result is
    // relative to the working directory.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::string(xdg) + "/guardline";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/guardline";
    return "guardline-data";
}

}  // namespace engine
