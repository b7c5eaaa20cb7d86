// One animation phase over 2,000 characters, each with three limbs driven by a looping clip.
#include <benchmark/benchmark.h>

#include "engine/animation/animation_system.h"
#include "engine/animation/animator.h"
#include "engine/animation/register_animation.h"
#include "engine/runtime/world.h"

using namespace engine;

namespace
{
// Measures the animation system's step alone, without running whole frames. One controller with a
// single looping state is shared by all the characters, whose child objects carry the names the
// clip's curves use as paths. Each character starts at a different point of the clip, and one step
// is run before timing begins.
std::shared_ptr<AnimatorController> MakeWalkController()
{
    auto clip = std::make_shared<AnimationClip>();
    clip->SetLength(1);
    clip->SetLooping(true);
    const char* limbs[] = {"ArmL", "ArmR", "Legs"};
    for (const char* limb : limbs)
    {
        // The first and last keys hold the same value, so the loop closes without a jump.
        clip->AddCurve(limb, "localEulerAngles.x", Curve({{0, -30}, {0.5f, 30}, {1, -30}}));
        clip->AddCurve(limb, "localPosition.y", Curve({{0, 0}, {0.5f, 0.1f}, {1, 0}}));
    }
    auto controller = std::make_shared<AnimatorController>();
    AnimatorController::AddState(controller->AddLayer("Base Layer"), "Walk", clip);
    return controller;
}

void BM_AnimateTwoThousandCharacters(benchmark::State& state)
{
    RegisterAnimationTypes();
    World world;
    auto controller = MakeWalkController();
    for (int i = 0; i < 2000; ++i)
    {
        GameObject* body = world.CreateGameObject("Character");
        // These names must match the limb paths given to AddCurve, as that is what ties a curve to
        // a child.
        for (const char* limb : {"ArmL", "ArmR", "Legs"})
            world.CreateGameObject(limb)->transform().SetParent(&body->transform(), false);
        auto* animator = body->AddComponent<Animator>();
        animator->SetRuntimeAnimatorController(controller);
        // Spreads the start over 100 values from 0.00 to 0.99; character 250 starts at 0.5.
        animator->Play("Walk", 0, static_cast<float>(i % 100) / 100.0f);
    }
    AnimationSystem& system = world.GetSystem<AnimationSystem>();
    system.OnAnimate(1.0 / 60, 1.0 / 60);  // binds every clip
    for (auto _ : state)
        system.OnAnimate(1.0 / 60, 1.0 / 60);
    // An item is one character, which stands for three limbs with two curves each, so a step
    // covers 12,000 curves.
    state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(BM_AnimateTwoThousandCharacters)->Unit(benchmark::kMicrosecond);
}  // namespace
