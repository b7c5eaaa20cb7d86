// Toolkit paths that run every frame: evaluating a spline (raw and length-uniform), and a frame of
// many pattern movements following a spline.

#include <benchmark/benchmark.h>

#include <memory>

#include "engine/runtime/world.h"
#include "engine/setup/engine_setup.h"
#include "gameplay_kit/patterns/pattern_movement.h"
#include "gameplay_kit/splines/spline.h"

namespace
{
using engine::Vector3;
using VXGameplay::Spline;

// Thirteen points that close on themselves. Read as cubic Bezier segments sharing their ends, they
// make four quarter arcs (3 * 4 + 1 = 13) of a circle of radius 2.4, with handles at 1.33, close
// to 2.4 * 0.5523. The returned pointer is usable only while the world lives.
Spline* MakeLoop(engine::World& world)
{
    auto* spline = world.CreateGameObject("Track")->AddComponent<Spline>();
    spline->SetPoints({{2.4f, 0, 0},
                       {2.4f, 0, 1.33f},
                       {1.33f, 0, 2.4f},
                       {0, 0, 2.4f},
                       {-1.33f, 0, 2.4f},
                       {-2.4f, 0, 1.33f},
                       {-2.4f, 0, 0},
                       {-2.4f, 0, -1.33f},
                       {-1.33f, 0, -2.4f},
                       {0, 0, -2.4f},
                       {1.33f, 0, -2.4f},
                       {2.4f, 0, -1.33f},
                       {2.4f, 0, 0}});
    return spline;
}

void BM_SplineGetPoint(benchmark::State& state)
{
    engine::World world;
    Spline* spline = MakeLoop(world);
    // Arg(0) times the raw evaluation and Arg(1) the distributed one, on the same track.
    spline->SetDistributedEvaluation(state.range(0) != 0);
    float t = 0.0f;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(spline->GetPoint(t));
        // Subtracting 1 instead of resetting to 0 keeps the remainder: 1.0003 becomes about
        // 0.0003, so the next lap samples slightly different positions.
        t += 0.0007f;
        if (t > 1.0f)
            t -= 1.0f;
    }
}
BENCHMARK(BM_SplineGetPoint)->Arg(0)->Arg(1);

void BM_SplineLength(benchmark::State& state)
{
    engine::World world;
    Spline* spline = MakeLoop(world);
    for (auto _ : state)
        benchmark::DoNotOptimize(spline->GetLengthApproximately(0, 1, static_cast<float>(state.range(0))));
}
BENCHMARK(BM_SplineLength)->Arg(100)->Arg(1000);

// One frame of N riders moving along a spline and turning along it.
void BM_PatternMovementFrame(benchmark::State& state)
{
    engine::RegisterEngineTypes();
    engine::World world;
    // One spline serves all the riders, and it belongs to the same world as they do.
    Spline* spline = MakeLoop(world);
    for (int i = 0; i < state.range(0); ++i)
    {
        auto* m = world.CreateGameObject("Rider")->AddComponent<VXGameplay::PatternMovement>();
        m->SetPatternType(VXGameplay::PatternMovement::TYPE::SPLINE);
        m->SetSpline(spline);
        m->SetDuration(4.0f);
        m->SetLoops(-1);
        m->SetOrientate(true);
        // Riders are configured before Play, and each is started with a different second argument,
        // from 0 for the first to 9.99 for the thousandth.
        m->Play({}, static_cast<float>(i) * 0.01f);
    }
    for (auto _ : state)
        world.RunFrame(1.0 / 60.0);
    // One item is one rider in one frame, which makes the two crowd sizes comparable.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PatternMovementFrame)->Arg(100)->Arg(1000);
}  // namespace
