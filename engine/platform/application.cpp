/*
 * Forwards application-level queries and changes to the current world, which is looked up afresh
 * on every call. Without a world, queries give a fixed answer and changes do nothing. The two
 * folder functions need no world: one derives a default path from the environment, the other makes
 * a folder and hands file system errors back as text.
 */
#include "engine/platform/application.h"

#include <cstdlib>
#include <filesystem>

#include "engine/runtime/world.h"

namespace engine
{
const std::string& Application::persistentDataPath()
{
    // The function returns a reference, so the answer without a world must outlive the call.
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
    std::error_code ec;
    const bool existed = fs::exists(path, ec);
    if (!existed)
    {
        fs::create_directories(path, ec);
        // Only the last folder of the path is narrowed to its owner; parents made on the way keep
        // their default mode.
        if (!ec)
            fs::permissions(path, fs::perms::owner_all, ec);
    }
    if (ec)
    {
        outError = ec.message();
        return false;
    }
    if (!fs::is_directory(path, ec))
    {
        outError = "not a folder";
        return false;
    }
    return true;
}

std::string Application::DefaultDataPath()
{
    // A variable that is set but empty counts as unset, so the search moves on to HOME and then to
    // a path relative to the working directory.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::string(xdg) + "/guardline";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/guardline";
    return "guardline-data";
}

}  // namespace engine
