#include "engine/platform/application.h"

#include <cstdlib>

#include "engine/runtime/world.h"

namespace engine
{
const std::string& Application::persistentDataPath()
{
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

std::string Application::DefaultDataPath()
{
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::string(xdg) + "/guardline";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/guardline";
    return "guardline-data";
}

}  // namespace engine
