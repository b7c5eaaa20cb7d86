// Whole headless rounds side by side: each thread boots its own world from the first scene (the
// executable's headless seed, preferences in memory), waits for level 1 and replays its
// solution until the round is won, ROUNDS times. One iteration runs every thread once; the
// counters give rounds per second and the scaling against one thread measured in the same run
// (1.0 is linear), and the threads' own CPU time per round with its ratio to one thread's
// (cpu_scaling: below 1.0 when rounds cost more CPU side by side, from contention or shared
// caches; unlike the wall-clock scaling it does not depend on how busy the machine is). Every
// round must win in the frame count the executable prints, on every
// thread: the simulation stays deterministic however many run.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/game_setup.h"
#include "app/input_script.h"
#include "engine/math/random.h"
#include "engine/runtime/world.h"
#include "game/events/gameplay_events.h"
#include "game/levels/chunk.h"

namespace
{
constexpr int HEADLESS_SEED = 20261223;  // the executable's headless seed
constexpr int ROUNDS = 3;                // rounds per thread and iteration
constexpr int LEVEL_FRAMES = 395;        // level 1's frames under --autoplay

// One round of level 1: the frames from the level's appearance to the win, or -1.
int PlayRound(const guardline::InputScript& solution)
{
    engine::Random::InitState(HEADLESS_SEED);
    engine::WorldSettings settings;
    settings.assetsPath = GUARDLINE_ASSETS_DIR;
    settings.headless = true;
    engine::World world(settings);
    bool won = false;
    bool lost = false;
    auto onWin = engine::Delegate<void()>::FromCallable(&won, [&won] { won = true; });
    auto onLoss = engine::Delegate<void()>::FromCallable(&lost, [&lost] { lost = true; });
    GameplayEvents::LevelComplete.Subscribe(onWin);
    GameplayEvents::GameOver.Subscribe(onLoss);
    int result = -1;
    if (guardline::LoadFirstScene(world, guardline::FirstSceneName()))
    {
        int appeared = -1;
        for (int frame = 1; frame < 600 && appeared < 0; ++frame)
        {
            world.RunFrame(1.0 / 60.0);
            if (world.FindObjectOfType<VXGameplay::Chunk>())
                appeared = world.clock().frameCount;
        }
        guardline::ScriptPlayer player(solution, guardline::MainCameraProjector());
        for (int frames = 0; appeared >= 0 && !won && !lost && frames < 60 * 90; ++frames)
        {
            player.Feed(world.clock().frameCount - appeared, world.input());
            world.RunFrame(1.0 / 60.0);
        }
        if (won)
            result = world.clock().frameCount - appeared;
    }
    GameplayEvents::LevelComplete.Unsubscribe(onWin);
    GameplayEvents::GameOver.Unsubscribe(onLoss);
    return result;
}

double s_oneThreadRate = 0;      // rounds per second of the one-thread case
double s_oneThreadCpuRound = 0;  // CPU seconds per round of the one-thread case

double ThreadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void BM_ParallelRounds(benchmark::State& state)
{
    guardline::RegisterAllTypes();  // before any world starts on another thread
    std::string error;
    const std::optional<guardline::InputScript> solution =
        guardline::LoadInputScript(std::string(GUARDLINE_ASSETS_DIR) + "/solutions/B03.json", error);
    if (!solution)
    {
        state.SkipWithError(error.c_str());
        return;
    }
    const int threads = static_cast<int>(state.range(0));
    std::atomic<int> wrong{0};
    std::atomic<int64_t> cpuNanoseconds{0};
    double seconds = 0;
    for (auto _ : state)
    {
        const auto begin = std::chrono::steady_clock::now();
        std::vector<std::thread> pool;
        for (int t = 0; t < threads; ++t)
            pool.emplace_back(
                [&]
                {
                    const double cpuBegin = ThreadCpuSeconds();
                    for (int r = 0; r < ROUNDS; ++r)
                        if (PlayRound(*solution) != LEVEL_FRAMES)
                            wrong.fetch_add(1);
                    cpuNanoseconds.fetch_add(static_cast<int64_t>((ThreadCpuSeconds() - cpuBegin) * 1e9));
                });
        for (std::thread& t : pool)
            t.join();
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        state.SetIterationTime(elapsed);
        seconds += elapsed;
    }
    if (wrong.load() != 0)
    {
        state.SkipWithError("a round did not win in level 1's frame count");
        return;
    }
    const double rounds = static_cast<double>(state.iterations()) * threads * ROUNDS;
    const double rate = rounds / seconds;
    const double cpuRound = static_cast<double>(cpuNanoseconds.load()) * 1e-9 / rounds;
    if (threads == 1)
    {
        s_oneThreadRate = rate;
        s_oneThreadCpuRound = cpuRound;
    }
    state.counters["rounds_per_s"] = rate;
    state.counters["sim_x_realtime"] = rate * LEVEL_FRAMES / 60.0;
    state.counters["cpu_ms_per_round"] = cpuRound * 1e3;
    if (s_oneThreadRate > 0)
    {
        state.counters["scaling"] = rate / (s_oneThreadRate * threads);
        state.counters["cpu_scaling"] = s_oneThreadCpuRound / cpuRound;
    }
}
BENCHMARK(BM_ParallelRounds)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);
}  // namespace
