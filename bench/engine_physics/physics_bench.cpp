// The crowd scene: N kinematic spectator capsules (radius 0.3, height 1.8) standing 0.85 m apart,
// each with a personal-space trigger sphere (radius 0.6) on a child on layer 2, on a ground
// plane, plus 50 kinematic walkers (capsule and a 1.5 m range trigger) moving every step.
//
//   BM_FixedStep/N   one physics step (walkers moved first), N = 500 ... 16000
//   BM_FixedStepWalkersScaled/N  the same with one walker per 40 spectators, so that the moving
//                    part of the work grows with the crowd as well
//   BM_Raycast100k   100,000 camera rays into the 2,000 crowd
//   BM_LoadUnload/N  building the crowd of N (three frames stepped) and destroying its world
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/register_physics_types.h"
#include "engine/physics/rigidbody.h"
#include "engine/runtime/world.h"

namespace
{
using namespace engine;

constexpr float SPACING = 0.85f;
constexpr int WALKERS = 50;

struct CrowdScene
{
    std::unique_ptr<World> world;
    std::vector<Transform*> walkers;
    int walkerCount = WALKERS;
    float extent = 0;  // the crowd covers [0, extent] on x and z
    int step = 0;

    explicit CrowdScene(int spectators, int walking = WALKERS) : walkerCount(walking)
    {
        RegisterPhysicsTypes();
        world = std::make_unique<World>();
        const int columns = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(spectators))));
        extent = static_cast<float>(columns) * SPACING;
        GameObject* ground = world->CreateGameObject("ground");
        ground->transform().SetPosition({extent * 0.5f, 0, extent * 0.5f});
        ground->AddComponent<PlaneCollider>()->SetSize(extent + 20, extent + 20);
        for (int i = 0; i < spectators; ++i)
        {
            const Vector3 p(static_cast<float>(i % columns) * SPACING, 0,
                            static_cast<float>(i / columns) * SPACING);
            AddCharacter("spectator", p, 0.6f);
        }
        for (int i = 0; i < walkerCount; ++i)
            walkers.push_back(AddCharacter("walker", WalkerPosition(i, 0), 1.5f));
        world->RunFrames(3);
    }

    Transform* AddCharacter(const char* name, const Vector3& p, float space)
    {
        GameObject* go = world->CreateGameObject(name);
        go->transform().SetPosition(p);
        go->AddComponent<Rigidbody>()->SetIsKinematic(true);
        auto* capsule = go->AddComponent<CapsuleCollider>();
        capsule->SetRadius(0.3f);
        capsule->SetHeight(1.8f);
        capsule->SetCenter({0, 0.9f, 0});
        GameObject* area = world->CreateGameObject("space");
        area->transform().SetParent(&go->transform(), false);
        area->transform().SetLocalPosition({0, 0.9f, 0});
        area->SetLayer(2);
        auto* sphere = area->AddComponent<SphereCollider>();
        sphere->SetRadius(space);
        sphere->SetIsTrigger(true);
        return &go->transform();
    }

    // Walkers go round circles of different radii through the crowd, 4 m/s.
    Vector3 WalkerPosition(int i, int atStep) const
    {
        const float radius = extent * (0.1f + 0.4f * static_cast<float>(i) / static_cast<float>(walkerCount));
        const float angle = static_cast<float>(i) + static_cast<float>(atStep) * 0.02f * 4.0f / radius;
        return {extent * 0.5f + radius * std::cos(angle), 0, extent * 0.5f + radius * std::sin(angle)};
    }

    void MoveWalkers()
    {
        ++step;
        for (int i = 0; i < walkerCount; ++i)
            walkers[static_cast<size_t>(i)]->SetPosition(WalkerPosition(i, step));
    }
};

void RunFixedSteps(benchmark::State& state, CrowdScene& scene)
{
    PhysicsWorld& physics = scene.world->GetSystem<PhysicsWorld>();
    for (int i = 0; i < 20; ++i)
    {
        scene.MoveWalkers();
        physics.OnFixedStep(0.02);
    }
    for (auto _ : state)
    {
        scene.MoveWalkers();
        physics.OnFixedStep(0.02);
    }
    state.counters["colliders"] = static_cast<double>(physics.colliderCount());
    state.counters["contacts"] = static_cast<double>(physics.triggerContactCount());
    // Step time per collider: equal across the sizes when the step scales linearly.
    state.counters["perCollider"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * static_cast<double>(physics.colliderCount()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The crowd sizes of the step benchmarks, 500 to 16,000 spectators.
void CrowdSizes(benchmark::internal::Benchmark* b)
{
    for (int spectators = 500; spectators <= 16000; spectators *= 2)
        b->Arg(spectators);
    b->Unit(benchmark::kMicrosecond);
}

void BM_FixedStep(benchmark::State& state)
{
    CrowdScene scene(static_cast<int>(state.range(0)));
    RunFixedSteps(state, scene);
}
BENCHMARK(BM_FixedStep)->Apply(CrowdSizes);

void BM_FixedStepWalkersScaled(benchmark::State& state)
{
    const int spectators = static_cast<int>(state.range(0));
    CrowdScene scene(spectators, spectators / 40);
    RunFixedSteps(state, scene);
}
BENCHMARK(BM_FixedStepWalkersScaled)->Apply(CrowdSizes);

void BM_Raycast100k(benchmark::State& state)
{
    CrowdScene scene(2000);
    const Vector3 camera(scene.extent * 0.5f, 15, -15);
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> onCrowd(0, scene.extent);
    std::vector<Vector3> targets(100000);
    for (Vector3& t : targets)
        t = Vector3(onCrowd(rng), onCrowd(rng) * 0.1f, onCrowd(rng));
    int64_t hits = 0;
    for (auto _ : state)
    {
        for (const Vector3& t : targets)
        {
            RaycastHit hit;
            hits += Physics::Raycast(camera, t - camera, hit) ? 1 : 0;
        }
    }
    benchmark::DoNotOptimize(hits);
    state.counters["hitRate"] = static_cast<double>(hits) / static_cast<double>(state.iterations() * 100000);
    state.counters["usPerRay"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 100000,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Raycast100k)->Unit(benchmark::kMillisecond);

// Loading and unloading a level: registration, the first pair search over the whole crowd and
// the removal of every collider with its open contacts.
void BM_LoadUnload(benchmark::State& state)
{
    for (auto _ : state)
    {
        CrowdScene scene(static_cast<int>(state.range(0)));
        benchmark::DoNotOptimize(scene.world.get());
    }
}
BENCHMARK(BM_LoadUnload)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond);

}  // namespace
