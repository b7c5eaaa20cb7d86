#include "app/autoplay.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>

#include "app/exit_status.h"
#include "app/game_setup.h"
#include "app/headless_host.h"
#include "app/input_script.h"
#include "engine/content/scene_manager.h"
#include "engine/platform/log.h"
#include "engine/ui/rect_transform.h"
#include "game/events/gameplay_events.h"
#include "game/levels/chunk.h"
#include "game/progress/game_progress_manager.h"

namespace guardline
{
namespace
{
// The root chunk of the level on the ground now, if any.
VXGameplay::Chunk* CurrentChunk(engine::World& world)
{
    return world.FindObjectOfType<VXGameplay::Chunk>();
}

std::string SceneNameOf(engine::World& world, const engine::Component& component)
{
    const std::string* name = world.scenes().NameOf(component.gameObject().scene());
    return name ? *name : std::string();
}

// A quit asked for by the game or by a signal (SIGINT, SIGTERM): the run ends as a normal quit.
bool Stopping(engine::World& world)
{
    return world.quitRequested() || StopSignalled();
}

// Runs frames until `done` holds or `limit` frames passed; returns the frames run, or -1 (also
// when the run is stopping).
template <class Pred>
int RunUntil(engine::World& world, int limit, Pred done)
{
    for (int i = 1; i <= limit; ++i)
    {
        if (Stopping(world))
            return -1;
        world.RunFrame(1.0 / 60.0);
        if (done())
            return i;
    }
    return -1;
}

// Presses and releases the pointer on the centre of a UI control (screen-space overlay canvas:
// its world corners are screen pixels).
bool ClickControl(engine::World& world, const std::string& name)
{
    engine::GameObject* control = world.Find(name);
    if (!control)
        return false;
    auto* rect = dynamic_cast<engine::RectTransform*>(&control->transform());
    if (!rect)
        return false;
    std::array<engine::Vector3, 4> corners;
    rect->GetWorldCorners(corners);
    // Corners 0 and 2 are opposite, so their average is the middle: (440, 100) and (640, 200) give
    // (540, 150).
    const engine::Vector2 centre{(corners[0].x + corners[2].x) * 0.5f, (corners[0].y + corners[2].y) * 0.5f};
    // Down and up are queued for separate frames, so the UI sees a held pointer before the
    // release.
    world.input().QueuePointer(engine::PointerAction::Down, centre);
    world.RunFrame(1.0 / 60.0);
    world.input().QueuePointer(engine::PointerAction::Up, centre);
    world.RunFrame(1.0 / 60.0);
    return true;
}
}  // namespace

int PlayLevels(engine::World& world, const AutoplayOptions& options)
{
    namespace fs = std::filesystem;
    const fs::path folder = options.solutionsFolder.empty()
                                ? fs::path(world.settings().assetsPath) / "solutions"
                                : fs::path(options.solutionsFolder);

    bool won = false;
    bool lost = false;
    int token = 0;  // identity of this run's subscriptions
    auto onWin = engine::Delegate<void()>::FromCallable(&token, [&won] { won = true; });
    auto onLoss = engine::Delegate<void()>::FromCallable(&token + 1, [&lost] { lost = true; });
    GameplayEvents::LevelComplete.Subscribe(onWin);
    GameplayEvents::GameOver.Subscribe(onLoss);
    auto finish = [&](int status)
    {
        GameplayEvents::LevelComplete.Unsubscribe(onWin);
        GameplayEvents::GameOver.Unsubscribe(onLoss);
        FinishRun(world);
        return status;
    };
    // A stop is a normal end, whatever the run was waiting for when it came.
    auto stopped = [&]
    {
        std::fprintf(stderr, "autoplay: stopped\n");
        return finish(EXIT_NORMAL);
    };

    // A level whose files have errors (a scene that does not read, a template missing from it)
    // is not played as if it were whole: the run ends as for any other content error.
    int contentErrors = engine::Log::ContentErrorCount();
    auto levelBroken = [&](const std::string& what)
    {
        if (engine::Log::ContentErrorCount() == contentErrors)
            return false;
        std::fprintf(stderr, "autoplay: %s has content errors (see above)\n", what.c_str());
        return true;
    };

    // The first level is requested during start-up; wait for its chunks to appear.
    int appeared = RunUntil(world, 600, [&] { return CurrentChunk(world) != nullptr; });
    if (levelBroken("the first level"))
        return finish(EXIT_BAD_CONTENT);
    if (appeared < 0 && Stopping(world))
        return stopped();
    if (appeared < 0)
    {
        std::fprintf(stderr, "autoplay: no level was built\n");
        return finish(EXIT_LEVEL_NOT_WON);
    }
    int appearFrame = world.clock().frameCount;

    for (int played = 0; played < options.levels; ++played)
    {
        VXGameplay::Chunk* chunk = CurrentChunk(world);
        if (!chunk)
        {
            std::fprintf(stderr, "autoplay: the level did not come back\n");
            return finish(EXIT_LEVEL_NOT_WON);
        }
        engine::Handle<VXGameplay::Chunk> chunkHandle(chunk);
        const int level = VXGameplay::GameProgressManager::CurrentLevel();
        const std::string scene = SceneNameOf(world, *chunk);
        const fs::path solutionPath = folder / (scene + ".json");
        std::string error;
        std::optional<InputScript> script = LoadInputScript(solutionPath.string(), error);
        if (!script)
        {
            std::fprintf(stderr, "autoplay: level %d (%s): %s\n", level + 1, scene.c_str(), error.c_str());
            return finish(EXIT_BAD_CONTENT);
        }
        ScriptPlayer player(*script, MainCameraProjector());
        won = lost = false;
        int frames = 0;
        // Replay: frame 0 of a solution is the frame after the one in which the level's chunks appeared.
        while (!won && !lost && frames < options.maxFramesPerLevel)
        {
            if (Stopping(world))
                return stopped();
            const int nextFrame = world.clock().frameCount + 1;
            player.Feed(nextFrame - appearFrame - 1 + SOLUTION_FIRST_FRAME, world.input());
            const auto begin = std::chrono::steady_clock::now();
            world.RunFrame(1.0 / 60.0);
            if (options.onLevelFrame)
                options.onLevelFrame(
                    scene, std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
            ++frames;
        }
        const int total = world.clock().frameCount - appearFrame;
        if (levelBroken("level " + std::to_string(level + 1) + " (" + scene + ")"))
            return finish(EXIT_BAD_CONTENT);
        if (!won)
        {
            std::printf("level %d (%s): %s after %d frames\n", level + 1, scene.c_str(),
                        lost ? "lost" : "not finished", total);
            std::fflush(stdout);
            return finish(EXIT_LEVEL_NOT_WON);
        }
        std::printf("level %d (%s): won in %d frames\n", level + 1, scene.c_str(), total);
        std::fflush(stdout);
        if (played + 1 == options.levels)
            break;

        // Move on through the level-complete screen's continue control, as a player would.
        const int shown = RunUntil(world, 600, [&] { return world.Find("ContinueButton") != nullptr; });
        if (shown < 0 && Stopping(world))
            return stopped();
        if (shown < 0 || !ClickControl(world, "ContinueButton"))
        {
            std::fprintf(stderr, "autoplay: no continue control on the level-complete screen\n");
            return finish(EXIT_LEVEL_NOT_WON);
        }
        // The old chunks go and the next level's appear.
        const int built = RunUntil(world, 600,
                                   [&]
                                   {
                                       VXGameplay::Chunk* c = CurrentChunk(world);
                                       return c && engine::Handle<VXGameplay::Chunk>(c) != chunkHandle &&
                                              !chunkHandle.IsAlive();
                                   });
        if (levelBroken("level " + std::to_string(level + 2)))
            return finish(EXIT_BAD_CONTENT);
        if (built < 0 && Stopping(world))
            return stopped();
        if (built < 0)
        {
            std::fprintf(stderr, "autoplay: the next level was not built\n");
            return finish(EXIT_LEVEL_NOT_WON);
        }
        appearFrame = world.clock().frameCount;
    }
    return finish(EXIT_NORMAL);
}

}  // namespace guardline
