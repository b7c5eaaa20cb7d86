// Drives the whole game headless as the executable does: the real start-up from the first
// scene, pointer events through the input queue (world points projected through the main
// camera, UI controls pressed on their screen rectangles, or a --script file fed by frame),
// frames of exactly 1/60 s. Booted as shown, the world behaves as under the window host (the
// game's feel components act) without one: what a window run with --fixed-frames does, in
// process.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/game_setup.h"
#include "app/input_script.h"
#include "common/world/temp_dir.h"
#include "core/debugging/debugger.h"
#include "core/services/nexum.h"
#include "engine/content/scene_manager.h"
#include "engine/math/random.h"
#include "engine/runtime/world.h"
#include "engine/ui/rect_transform.h"
#include "game/events/gameplay_events.h"
#include "game/levels/chunk.h"
#include "game/progress/game_progress_manager.h"

namespace integration
{
// The executable's default seed for headless runs.
constexpr uint32_t HEADLESS_SEED = 20261223;

// Feeds an input script into the world at the start of each frame, by the world's frame number,
// as the executable's --script does.
class ScriptFeed final : public engine::WorldSystem
{
public:
    using WorldSystem::WorldSystem;
    void Use(guardline::ScriptPlayer player) { m_player.emplace(std::move(player)); }
    void OnFrameStart() override
    {
        if (m_player)
            m_player->Feed(world().clock().frameCount, world().input());
    }

private:
    std::optional<guardline::ScriptPlayer> m_player;
};

class GameDriver
{
public:
    // Process-wide state that a real restart would start without.
    static void ResetProcessState()
    {
        guardline::RegisterAllTypes();
        VXCore::Nexum::Reset();
        VXCore::Debugging::Debugger::Shutdown();
        VXGameplay::GameProgressManager::ResetForTests();
        GameplayEvents::ClearAllForTests();
    }

    // Boots the game from the first scene over `dataDir`; false when the scene did not load.
    // `shown`: as under the window host (but drawn nowhere). `beforeFirstScene` runs on the new
    // world before the first scene loads (where the executable sets up its command-line options).
    bool Boot(const std::string& dataDir, uint32_t seed = HEADLESS_SEED, bool shown = false,
              const std::function<void(engine::World&)>& beforeFirstScene = {})
    {
        Shutdown();
        ResetProcessState();
        engine::Random::InitState(static_cast<int>(seed));
        engine::WorldSettings settings;
        settings.dataPath = dataDir;
        settings.assetsPath = GUARDLINE_ASSETS_DIR;
        settings.headless = !shown;
        world = std::make_unique<engine::World>(settings);
        if (beforeFirstScene)
            beforeFirstScene(*world);
        return guardline::LoadFirstScene(*world, guardline::FirstSceneName());
    }

    // The end of a run: the quit notification and the saved preferences, then the world goes.
    void Shutdown()
    {
        if (!world)
            return;
        world->SendApplicationQuit();
        world->prefs().Save();
        world.reset();
        VXCore::Debugging::Debugger::Shutdown();
    }

    ~GameDriver() { Shutdown(); }

    // Feeds the script file at `path` (frames counted from start-up, as for --script) from the
    // next frame on; false when it does not load.
    bool UseScript(const std::string& path)
    {
        std::string error;
        std::optional<guardline::InputScript> script = guardline::LoadInputScript(path, error);
        if (!script)
            return false;
        world->GetSystem<ScriptFeed>().Use(
            guardline::ScriptPlayer(*script, guardline::MainCameraProjector()));
        return true;
    }

    // Runs frames up to and including the world's frame `frame` (its frame count).
    void RunToFrame(int frame)
    {
        while (world->clock().frameCount < frame)
            world->RunFrame(1.0 / 60.0);
    }

    void Step(int frames = 1)
    {
        for (int i = 0; i < frames; ++i)
            world->RunFrame(1.0 / 60.0);
    }

    // Runs frames until `done` holds (checked after each frame); the frames run, or -1.
    template <class Pred>
    int RunUntil(int limit, Pred done)
    {
        for (int i = 1; i <= limit; ++i)
        {
            world->RunFrame(1.0 / 60.0);
            if (done())
                return i;
        }
        return -1;
    }

    VXGameplay::Chunk* CurrentChunk() { return world->FindObjectOfType<VXGameplay::Chunk>(); }

    std::string CurrentScene()
    {
        VXGameplay::Chunk* chunk = CurrentChunk();
        if (!chunk)
            return {};
        const std::string* name = world->scenes().NameOf(chunk->gameObject().scene());
        return name ? *name : std::string();
    }

    // Waits for a level's chunks to be on the ground and notes the frame they appeared in.
    bool WaitForLevel(engine::Handle<VXGameplay::Chunk> previous = {})
    {
        const int frames =
            RunUntil(600,
                     [&]
                     {
                         VXGameplay::Chunk* c = CurrentChunk();
                         return c && engine::Handle<VXGameplay::Chunk>(c) != previous && !previous.IsAlive();
                     });
        if (frames < 0)
            return false;
        appearFrame = world->clock().frameCount;
        return true;
    }

    // The centre of a UI control in screen pixels (the overlay canvas's world corners are pixels).
    std::optional<engine::Vector2> ControlCentre(const std::string& name)
    {
        engine::GameObject* control = world->Find(name);
        if (!control)
            return std::nullopt;
        auto* rect = dynamic_cast<engine::RectTransform*>(&control->transform());
        if (!rect)
            return std::nullopt;
        std::array<engine::Vector3, 4> corners;
        rect->GetWorldCorners(corners);
        return engine::Vector2{(corners[0].x + corners[2].x) * 0.5f, (corners[0].y + corners[2].y) * 0.5f};
    }

    // Presses and releases the pointer on a control, one frame each.
    bool Click(const std::string& name)
    {
        const auto centre = ControlCentre(name);
        if (!centre)
            return false;
        world->input().QueuePointer(engine::PointerAction::Down, *centre);
        Step();
        world->input().QueuePointer(engine::PointerAction::Up, *centre);
        Step();
        return true;
    }

    struct Result
    {
        bool won = false;
        bool lost = false;
        int frames = 0;  // from the frame the level appeared in
    };

    // Replays a level's solution as the autoplay does, moved by `shift` frames, until the level
    // is won or lost or `maxFrames` passed.
    Result PlaySolution(const std::string& scene, int shift = 0, int maxFrames = 60 * 40)
    {
        std::string error;
        std::optional<guardline::InputScript> script = guardline::LoadInputScript(
            std::string(GUARDLINE_ASSETS_DIR) + "/solutions/" + scene + ".json", error);
        if (!script)
            return {};
        return PlayScript(*script, shift, maxFrames);
    }

    // Replays `script` from the level's start (its frame 0 is the frame after the one the level
    // appeared in), moved by `shift` frames, until the attempt is won or lost or `maxFrames`
    // passed.
    Result PlayScript(const guardline::InputScript& script, int shift = 0, int maxFrames = 60 * 40)
    {
        guardline::ScriptPlayer player(script, guardline::MainCameraProjector());
        Result r;
        int token = 0;
        auto onWin = engine::Delegate<void()>::FromCallable(&token, [&r] { r.won = true; });
        auto onLoss = engine::Delegate<void()>::FromCallable(&token + 1, [&r] { r.lost = true; });
        GameplayEvents::LevelComplete.Subscribe(onWin);
        GameplayEvents::GameOver.Subscribe(onLoss);
        for (int i = 0; i < maxFrames && !r.won && !r.lost; ++i)
        {
            player.Feed(world->clock().frameCount - appearFrame - shift, world->input());
            world->RunFrame(1.0 / 60.0);
        }
        GameplayEvents::LevelComplete.Unsubscribe(onWin);
        GameplayEvents::GameOver.Unsubscribe(onLoss);
        r.frames = world->clock().frameCount - appearFrame;
        return r;
    }

    std::unique_ptr<engine::World> world;
    int appearFrame = 0;
};
}  // namespace integration
