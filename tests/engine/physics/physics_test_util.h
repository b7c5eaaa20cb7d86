// Shared fixture of the physics tests: a fresh world stepped one fixed step per frame.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/register_physics_types.h"
#include "engine/physics/rigidbody.h"
#include "engine/runtime/world.h"

namespace engine::test
{
// Members are public so that tables of cases can reach them through lambdas.
class PhysicsTest : public ::testing::Test
{
public:
    static WorldSettings OneStepPerFrame()
    {
        WorldSettings s;
        s.fixedDeltaTime = 1.0 / 60.0;
        return s;
    }

    explicit PhysicsTest(WorldSettings settings = OneStepPerFrame())
    {
        RegisterPhysicsTypes();
        world = std::make_unique<World>(settings);
    }

    // Replaces the world by a fresh one (the old one goes first, so the new one stays current).
    void ResetWorld(WorldSettings settings = OneStepPerFrame())
    {
        world.reset();
        world = std::make_unique<World>(settings);
    }

    PhysicsWorld& physics() { return world->GetSystem<PhysicsWorld>(); }

    GameObject* Make(const std::string& name, const Vector3& position, Transform* parent = nullptr)
    {
        GameObject* go = world->CreateGameObject(name);
        if (parent)
            go->transform().SetParent(parent, false);
        go->transform().SetLocalPosition(position);
        return go;
    }
    BoxCollider* Box(const std::string& name, const Vector3& position, const Vector3& size = Vector3::one)
    {
        auto* box = Make(name, position)->AddComponent<BoxCollider>();
        box->SetSize(size);
        return box;
    }
    SphereCollider* Sphere(const std::string& name, const Vector3& position, float radius)
    {
        auto* sphere = Make(name, position)->AddComponent<SphereCollider>();
        sphere->SetRadius(radius);
        return sphere;
    }
    // Steps the world until `steps` more physics steps have run.
    void Step(int steps = 1)
    {
        const int target = physics().stepCount() + steps;
        while (physics().stepCount() < target)
            world->RunFrame(1.0 / 60.0);
    }

    std::unique_ptr<World> world;
};

}  // namespace engine::test
