// guardline_render_demo: opens the window host on the sample scene of assets/test_render, for
// checking the renderer by eye and for the host's screenshot test.
//
//   guardline_render_demo [--screenshot FILE] [--screenshot-frame N] [--frames N] [--hidden]
//                         [--assets DIR] [--scene NAME] [--caption TEXT]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/content/scene_manager.h"
#include "engine/host/window_host.h"
#include "engine/platform/log.h"
#include "engine/render/render.h"
#include "engine/runtime/world.h"
#include "engine/ui/register_ui.h"

int main(int argc, char** argv)
{
    engine::HostOptions options;
    options.title = "Guardline render demo";
    std::string assets = std::string(GUARDLINE_ASSETS_DIR) + "/test_render";
    std::string scene = "RenderSample";
    std::string screenshotPath;
    int screenshotFrame = 1;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--screenshot" && hasValue)
            screenshotPath = argv[++i];
        else if (arg == "--screenshot-frame" && hasValue)
            screenshotFrame = std::atoi(argv[++i]);
        else if (arg == "--frames" && hasValue)
            options.frames = std::atoi(argv[++i]);
        else if (arg == "--assets" && hasValue)
            assets = argv[++i];
        else if (arg == "--scene" && hasValue)
            scene = argv[++i];
        else if (arg == "--caption" && hasValue)
            options.overlayText = argv[++i];
        else if (arg == "--hidden")
            options.hidden = true;
        else
        {
            std::fprintf(stderr, "guardline_render_demo: unknown argument '%s'\n", arg.c_str());
            return 2;
        }
    }
    if (!screenshotPath.empty())
        options.screenshots.push_back({screenshotPath, std::max(1, screenshotFrame)});
    options.vsync = options.frames <= 0;  // timed runs need not wait for the display

    engine::RegisterRenderTypes();
    engine::RegisterUiTypes();
    engine::WorldSettings settings;
    settings.assetsPath = assets;
    settings.headless = false;
    engine::World world(settings);
    if (!world.scenes().LoadSceneNow(scene, engine::LoadSceneMode::Single))
    {
        std::fprintf(stderr, "guardline_render_demo: cannot load scene '%s' from %s\n", scene.c_str(),
                     assets.c_str());
        return 3;
    }
    return engine::RunWindowHost(world, options);
}
