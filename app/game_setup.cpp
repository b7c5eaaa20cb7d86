#include "app/game_setup.h"

#include <cstdio>

#include "app/headless_host.h"
#include "engine/content/scene_manager.h"
#include "engine/platform/log.h"

namespace guardline
{
void RegisterAllTypes()
{
}

std::string FirstSceneName()
{
    return "Boot";
}

bool LoadFirstScene(engine::World& world, const std::string& name)
{
    const int errorsBefore = engine::Log::ContentErrorCount();
    if (!world.scenes().CanLoad(name))
    {
        engine::Log::Error("no scene named '" + name + "' under " + world.settings().assetsPath + "/scenes");
        return false;
    }
    const bool loaded = world.scenes().LoadSceneNow(name, engine::LoadSceneMode::Single);
    return loaded && engine::Log::ContentErrorCount() == errorsBefore;
}

ScriptPlayer::Projector MainCameraProjector()
{
    return {};
}

bool WindowHostAvailable()
{
    return false;
}

int RunWindow(engine::World& world, const CommandLine&, const std::optional<InputScript>&)
{
    FinishRun(world);
    return 2;
}

int RunAutoplay(engine::World& world, int)
{
    FinishRun(world);
    std::fprintf(stderr, "guardline: --autoplay needs the playable levels\n");
    return 2;
}

}  // namespace guardline
