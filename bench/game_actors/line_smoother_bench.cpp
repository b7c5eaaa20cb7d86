// Smoothing a long drawn route: the cost paid on every frame in which the finger moves.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "game/actors/line_smoother.h"

namespace
{
// A winding route of `count` points about 0.08 apart (just above the minimum drawing step),
// with every tenth point a longer stride that gets curve points.
std::vector<engine::Vector3> MakeRoute(int count)
{
    std::vector<engine::Vector3> points;
    points.reserve(static_cast<size_t>(count));
    float x = 0, z = 0;
    for (int i = 0; i < count; ++i)
    {
        const float step = (i % 10 == 0) ? 0.9f : 0.08f;
        const float heading = 0.004f * static_cast<float>(i);
        x += step * std::sin(heading);
        z += step * std::cos(heading);
        points.emplace_back(x, 0.15f, z);
    }
    return points;
}

void BM_SmoothLine(benchmark::State& state)
{
    const auto route = MakeRoute(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(LineSmoother::SmoothLine(route, 0.275f));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SmoothLine)->Arg(100)->Arg(3000);
}  // namespace
