// Cost of the frame loop itself: idle components and waiting routines.
#include <benchmark/benchmark.h>

#include "engine/runtime/world.h"

namespace
{
struct Idle : engine::Component
{
    int ticks = 0;
    void Update() override { ++ticks; }
};

engine::Routine WaitLong()
{
    co_await engine::WaitForSeconds{1e9};
}

engine::Routine EveryFrame()
{
    while (true)
        co_await engine::NextFrame{};
}

void BM_FrameWithIdleComponents(benchmark::State& state)
{
    engine::World world;
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i)
        world.CreateGameObject("idle")->AddComponent<Idle>();
    world.RunFrame(1.0 / 60.0);
    for (auto _ : state)
        world.RunFrame(1.0 / 60.0);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_FrameWithIdleComponents)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_FrameWithWaitingRoutines(benchmark::State& state)
{
    engine::World world;
    auto* host = world.CreateGameObject("host")->AddComponent<Idle>();
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i)
        (void)host->StartRoutine(WaitLong());
    world.RunFrame(1.0 / 60.0);
    for (auto _ : state)
        world.RunFrame(1.0 / 60.0);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_FrameWithWaitingRoutines)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_FrameWithNextFrameRoutines(benchmark::State& state)
{
    engine::World world;
    auto* host = world.CreateGameObject("host")->AddComponent<Idle>();
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i)
        (void)host->StartRoutine(EveryFrame());
    for (auto _ : state)
        world.RunFrame(1.0 / 60.0);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_FrameWithNextFrameRoutines)->Arg(10000)->Unit(benchmark::kMicrosecond);
}  // namespace
