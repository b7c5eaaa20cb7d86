// Shared pieces of the animation tests: a world over the test content, clip and controller
// builders, and a component that records the bindings clip events call.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/animation/register_animation.h"
#include "engine/content/type_registry.h"
#include "engine/runtime/world.h"

namespace animation_test
{
// Receives clip events by name and records them in order.
class EventProbe : public engine::Component
{
public:
    static void Reflect(engine::TypeBuilder<EventProbe>& b)
    {
        b.Binding("Hit", &EventProbe::Hit).Binding("Count", &EventProbe::Count);
    }
    void Hit() { calls.push_back("Hit"); }
    void Count(int n) { calls.push_back("Count" + std::to_string(n)); }
    int CountOf(const std::string& call) const
    {
        int n = 0;
        for (const auto& c : calls)
            n += c == call ? 1 : 0;
        return n;
    }
    std::vector<std::string> calls;
    float value = 0;  // animated through a registered property binder
};

inline void RegisterTestTypes()
{
    engine::RegisterAnimationTypes();
    engine::TypeRegistry::Instance().RegisterComponent<EventProbe>("AnimationTestEventProbe");
}

class AnimationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterTestTypes();
        engine::WorldSettings settings;
        settings.assetsPath = std::string(GUARDLINE_ASSETS_DIR) + "/test_animation";
        world = std::make_unique<engine::World>(settings);
    }
    void TearDown() override { world.reset(); }

    // A root object "Character" with a child "Arm" and an Animator.
    engine::Animator* MakeCharacter(std::shared_ptr<engine::AnimatorController> controller)
    {
        root = world->CreateGameObject("Character");
        arm = world->CreateGameObject("Arm");
        arm->transform().SetParent(&root->transform(), false);
        auto* animator = root->AddComponent<engine::Animator>();
        animator->SetRuntimeAnimatorController(std::move(controller));
        return animator;
    }

    std::unique_ptr<engine::World> world;
    engine::GameObject* root = nullptr;
    engine::GameObject* arm = nullptr;
};

// A clip whose curve moves Arm's local x linearly from 0 to `endX` over `length` seconds.
inline std::shared_ptr<engine::AnimationClip> LinearClip(float length, bool loop, float endX = 1,
                                                         std::string path = "Arm")
{
    auto clip = std::make_shared<engine::AnimationClip>();
    clip->SetLength(length);
    clip->SetLooping(loop);
    if (length > 0)
        clip->AddCurve(std::move(path), "localPosition.x", engine::Curve::Linear(0, 0, length, endX));
    return clip;
}

// A clip that holds Arm's local x at a constant value.
inline std::shared_ptr<engine::AnimationClip> HoldClip(float length, float x)
{
    auto clip = std::make_shared<engine::AnimationClip>();
    clip->SetLength(length);
    clip->SetLooping(true);
    clip->AddCurve("Arm", "localPosition.x", engine::Curve::Constant(0, length, x));
    return clip;
}

struct StateSpec
{
    std::string name;
    std::shared_ptr<engine::AnimationClip> clip;
    float speed = 1;
};

inline std::shared_ptr<engine::AnimatorController> MakeController(const std::vector<StateSpec>& states)
{
    auto controller = std::make_shared<engine::AnimatorController>();
    auto& layer = controller->AddLayer("Base Layer");
    for (const auto& s : states)
        engine::AnimatorController::AddState(layer, s.name, s.clip, s.speed);
    return controller;
}

inline int Hash(const char* name)
{
    return engine::Animator::StringToHash(name);
}

}  // namespace animation_test
