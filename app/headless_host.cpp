#include "app/headless_host.h"

#include <atomic>
#include <csignal>

#include "game/levels/chunk.h"

namespace guardline
{
namespace
{
std::atomic<bool> s_stop{false};
extern "C" void OnStopSignal(int)
{
    s_stop = true;
}
}  // namespace

void InstallStopSignals()
{
    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);
}

bool StopSignalled()
{
    return s_stop.load();
}

void FinishRun(engine::World& world)
{
    world.SendApplicationQuit();
    world.prefs().Save();
}

int RunHeadless(engine::World& world, const HeadlessOptions& options)
{
    // Ten seconds of frames after a script's last event: enough for a level's run and its
    // win or loss to play out after the last tap.
    constexpr int SCRIPT_TAIL_FRAMES = 600;
    std::optional<ScriptPlayer> player;
    if (options.script)
        player.emplace(*options.script, options.project);
    int frame = 0;
    // World frame in which the first level appeared (for scripts counted from the level's start).
    int appearFrame = -1;
    auto scriptFrame = [&](int worldFrame)
    {
        if (!options.framesFromLevelStart)
            return worldFrame;
        return appearFrame < 0 ? 0 : worldFrame - appearFrame - 1;
    };
    while (!world.quitRequested() && !StopSignalled())
    {
        if (options.frames && frame >= *options.frames)
            break;
        // Without a frame limit a scripted run ends a short while after its last event.
        if (!options.frames && player && player->Finished(scriptFrame(frame) - SCRIPT_TAIL_FRAMES))
            break;
        ++frame;
        if (player && scriptFrame(frame) > 0)
            player->Feed(scriptFrame(frame), world.input());
        world.RunFrame(1.0 / 60.0);
        if (appearFrame < 0 && options.framesFromLevelStart && world.FindObjectOfType<VXGameplay::Chunk>())
            appearFrame = frame;
        if (options.afterFrame && !options.afterFrame(world))
            break;
    }
    FinishRun(world);
    return frame;
}

}  // namespace guardline
