// The route solver on shipped levels (app/solver.h): one full solve per iteration (baselines,
// candidates probed alone, covers, robustness, 48 sampled route sets), as the level generator
// runs it on every proposal, with its plays on 1, 2, 4 and 8 threads (wall time: the plays run on
// worker threads). Counters: simulations per solve (the same on any number of threads), those
// played ahead and thrown away, and simulations per second of wall time.
#include <benchmark/benchmark.h>

#include <string>

#include "app/game_setup.h"
#include "app/solver.h"

namespace
{
void BM_SolveLevel(benchmark::State& state, const std::string& scene)
{
    guardline::RegisterAllTypes();
    guardline::SolverOptions options;
    options.assetsPath = GUARDLINE_ASSETS_DIR;
    options.threads = static_cast<int>(state.range(0));
    int simulations = 0;
    int discarded = 0;
    bool solved = true;
    for (auto _ : state)
    {
        const guardline::SolveReport report = guardline::SolveLevel(scene, options);
        simulations = report.simulations;
        discarded = report.discarded;
        solved = solved && report.solved;
    }
    if (!solved)
        state.SkipWithError("the solver found no solution");
    state.counters["simulations"] = simulations;
    state.counters["discarded"] = discarded;
    state.counters["simulations_per_s"] =
        benchmark::Counter(simulations, benchmark::Counter::kIsIterationInvariantRate);
}
// The solver's worker threads of each run.
void ThreadCounts(benchmark::internal::Benchmark* b)
{
    for (int threads : {1, 2, 4, 8})
        b->Arg(threads);
}

BENCHMARK_CAPTURE(BM_SolveLevel, level1_B03, std::string("B03"))
    ->Apply(ThreadCounts)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_SolveLevel, level12_QX01, std::string("QX01"))
    ->Apply(ThreadCounts)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_SolveLevel, level50_G50, std::string("G50"))
    ->Apply(ThreadCounts)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
}  // namespace
