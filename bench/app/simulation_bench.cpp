// Levels simulated in process (app/simulation.h): each iteration sets a fresh world up, plays the
// level by its solution script until the car door closes, and tears the world down, so the time
// counts set-up as the route solver pays it. Counters: simulations per second and how many times
// faster than real time the level runs (its game seconds over the wall seconds). One thread; pin
// the process to one core (taskset -c N) for steady figures.
#include <benchmark/benchmark.h>

#include <string>

#include "app/game_setup.h"
#include "app/simulation.h"

namespace
{
void BM_SimulateLevel(benchmark::State& state, const std::string& scene)
{
    guardline::RegisterAllTypes();
    std::string error;
    const auto script = guardline::LoadInputScript(
        std::string(GUARDLINE_ASSETS_DIR) + "/solutions/" + scene + ".json", error);
    if (!script)
    {
        state.SkipWithError(error.c_str());
        return;
    }
    guardline::SimulationOptions options;
    options.assetsPath = GUARDLINE_ASSETS_DIR;
    options.scene = scene;
    guardline::Simulation simulation(options);
    // The first run reads the content into the process-wide cache; every timed run reads nothing.
    const guardline::SimulationResult warm = simulation.Run(*script);
    if (warm.outcome != guardline::RoundOutcome::WON)
    {
        state.SkipWithError("the solution does not win");
        return;
    }
    for (auto _ : state)
    {
        const guardline::SimulationResult result = simulation.Run(*script);
        benchmark::DoNotOptimize(result.frames);
    }
    const double levelSeconds = warm.frames / 60.0;
    state.counters["frames"] = warm.frames;
    state.counters["simulations_per_s"] =
        benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["times_real_time"] =
        benchmark::Counter(levelSeconds, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK_CAPTURE(BM_SimulateLevel, level1_B03, std::string("B03"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SimulateLevel, level12_QX01, std::string("QX01"))->Unit(benchmark::kMillisecond);
}  // namespace
