// Cost of the frame loop itself: idle components and waiting routines.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/runtime/world.h"

namespace
{
// Measures what a world frame costs for components with an empty-handed update, for components
// without one, and for routines that wait or resume, along with component lookup by type. Each
// benchmark fills a fresh world and then repeats RunFrame, or the lookup, in the timed loop. Items
// are counted per component, routine or lookup, so the rates show the cost of a single one.
struct Idle : engine::Component
{
    int ticks = 0;
    void Update() override { ++ticks; }
};

// A component with state but no per-frame work: it overrides no phase.
struct Inert : engine::Component
{
    int value = 0;
    void Awake() override { value = 1; }
};

// At 1/60 s a frame this wait needs 60 billion frames, so the routine stays suspended for the
// whole run and only the cost of keeping it waiting is measured.
engine::Routine WaitLong()
{
    co_await engine::WaitForSeconds{1e9};
}

// Never finishes: each resume runs straight to the next co_await, so the number of live routines
// stays constant over the run.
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
    // One untimed frame, so that work done once for new components does not fall into the first
    // measured iteration.
    world.RunFrame(1.0 / 60.0);
    for (auto _ : state)
        world.RunFrame(1.0 / 60.0);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_FrameWithIdleComponents)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Components that override no phase: ideally the frame loop never visits them.
void BM_FrameWithInertComponents(benchmark::State& state)
{
    engine::World world;
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i)
        world.CreateGameObject("inert")->AddComponent<Inert>();
    world.RunFrame(1.0 / 60.0);
    for (auto _ : state)
        world.RunFrame(1.0 / 60.0);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_FrameWithInertComponents)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Looking up components by type on objects with several components (the hot path of scripts).
struct PartA : engine::Component
{
};
struct PartB : engine::Component
{
};
// Derives from PartB so that a lookup for PartB has to match through a base class.
struct PartC : PartB
{
};
void BM_GetComponent(benchmark::State& state)
{
    engine::World world;
    std::vector<engine::GameObject*> objects;
    for (int i = 0; i < 1000; ++i)
    {
        engine::GameObject* go = world.CreateGameObject("parts");
        go->AddComponent<PartA>();
        go->AddComponent<Inert>();
        go->AddComponent<PartC>();
        objects.push_back(go);
    }
    for (auto _ : state)
        for (engine::GameObject* go : objects)
        {
            // The objects hold no plain PartB, so this one can only be answered by the PartC added
            // last; the Inert lookup below asks for the exact type.
            benchmark::DoNotOptimize(go->GetComponent<PartB>());
            benchmark::DoNotOptimize(go->GetComponent<Inert>());
        }
    // 1,000 objects with two lookups each.
    state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(BM_GetComponent)->Unit(benchmark::kMicrosecond);

void BM_FrameWithWaitingRoutines(benchmark::State& state)
{
    engine::World world;
    // A single host carries all the routines, so its own update adds just one component to the
    // frame whatever the count.
    auto* host = world.CreateGameObject("host")->AddComponent<Idle>();
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i)
        (void)host->StartRoutine(WaitLong());
    // Run before timing, so the measured frames find the routines already waiting.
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
    // Each frame is counted as one resume per routine, giving the rate of resumes and not of
    // frames.
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_FrameWithNextFrameRoutines)->Arg(10000)->Unit(benchmark::kMicrosecond);
}  // namespace
