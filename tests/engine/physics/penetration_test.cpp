// Physics::ComputePenetration: the depth and the way out of two colliders that overlap, at
// their transforms' current poses, in a world or not.
#include <functional>
#include <optional>

#include "physics_test_util.h"

namespace engine::test
{
namespace
{
using PenetrationTest = PhysicsTest;

TEST_F(PenetrationTest, DepthAndWayOutPerShapePair)
{
    struct Case
    {
        const char* name;
        std::function<Collider*(PenetrationTest&)> a;
        std::function<Collider*(PenetrationTest&)> b;
        std::optional<Vector3> direction;  // nothing: no penetration
        float distance;
    };
    const auto sphere = [](Vector3 at, float radius)
    {
        return [=](PenetrationTest& t) -> Collider* { return t.Sphere("sphere", at, radius); };
    };
    const auto box = [](Vector3 at, Vector3 size, Vector3 euler)
    {
        return [=](PenetrationTest& t) -> Collider*
        {
            BoxCollider* b = t.Box("box", at, size);
            b->transform().SetRotation(Quaternion::Euler(euler));
            return b;
        };
    };
    const auto capsule = [](Vector3 at, float radius, float height, Vector3 euler)
    {
        return [=](PenetrationTest& t) -> Collider*
        {
            auto* c = t.Make("capsule", at)->AddComponent<CapsuleCollider>();
            c->SetRadius(radius);
            c->SetHeight(height);
            c->transform().SetRotation(Quaternion::Euler(euler));
            return c;
        };
    };
    // A sphere of radius 0.5 under a parent scaled by 2: radius 1 in the world.
    const auto scaledSphere = [](Vector3 at)
    {
        return [=](PenetrationTest& t) -> Collider*
        {
            GameObject* parent = t.Make("scaled", at);
            parent->transform().SetLocalScale(Vector3::one * 2.0f);
            auto* s = t.Make("child", Vector3::zero, &parent->transform())->AddComponent<SphereCollider>();
            s->SetRadius(0.5f);
            return s;
        };
    };
    const Case cases[] = {
        {"spheres overlapping", sphere({0, 0, 0}, 1), sphere({1.5f, 0, 0}, 1), Vector3(-1, 0, 0), 0.5f},
        {"spheres apart", sphere({0, 0, 0}, 1), sphere({2.5f, 0, 0}, 1), std::nullopt, 0},
        {"spheres just apart", sphere({0, 0, 0}, 1), sphere({2.01f, 0, 0}, 1), std::nullopt, 0},
        {"sphere in a box face", sphere({0.9f, 0, 0}, 0.5f), box({0, 0, 0}, {2, 2, 2}, {0, 0, 0}),
         Vector3(1, 0, 0), 0.6f},
        // Box edges are rounded by the collision margin (0.04 m): the edge reaches down
        // 0.04 (sqrt 2 - 1) less than the sharp one.
        {"box turned onto its edge over a box", box({0, 1.6f, 0}, {1, 1, 1}, {0, 0, 45}),
         box({0, 0, 0}, {4, 2, 4}, {0, 0, 0}), Vector3(0, 1, 0),
         1.0f - (1.6f - (0.70710678f - 0.04f * 0.41421356f))},
        {"capsule lying across a box", capsule({0, 1.3f, 0}, 0.5f, 3, {0, 0, 90}),
         box({0, 0, 0}, {4, 2, 4}, {0, 0, 0}), Vector3(0, 1, 0), 0.2f},
        {"scaled parent doubles the radius", scaledSphere({0, 0, 0}), sphere({1.5f, 0, 0}, 1),
         Vector3(-1, 0, 0), 0.5f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ResetWorld();
        Collider* a = c.a(*this);
        Collider* b = c.b(*this);
        const std::optional<Penetration> p = Physics::ComputePenetration(*a, *b);
        ASSERT_EQ(p.has_value(), c.direction.has_value());
        if (!p)
            continue;
        EXPECT_NEAR(p->distance, c.distance, 2e-3f);
        EXPECT_NEAR(Vector3::Distance(p->direction, *c.direction), 0.0f, 2e-3f);
        // The other way round: the same depth, the opposite way.
        const std::optional<Penetration> back = Physics::ComputePenetration(*b, *a);
        ASSERT_TRUE(back.has_value());
        EXPECT_NEAR(back->distance, c.distance, 2e-3f);
        EXPECT_NEAR(Vector3::Distance(back->direction, -*c.direction), 0.0f, 2e-3f);
    }
}

TEST_F(PenetrationTest, ReadsTheTransformsNowWhetherInAWorldOrNot)
{
    SphereCollider* a = Sphere("a", {0, 0, 0}, 1);
    SphereCollider* b = Sphere("b", {5, 0, 0}, 1);
    EXPECT_FALSE(Physics::ComputePenetration(*a, *b));
    // Moved since the last step and switched off: the test sees the new place all the same.
    b->transform().SetPosition({1.0f, 0, 0});
    b->SetEnabled(false);
    const std::optional<Penetration> p = Physics::ComputePenetration(*a, *b);
    ASSERT_TRUE(p.has_value());
    EXPECT_NEAR(p->distance, 1.0f, 2e-3f);
}
}  // namespace
}  // namespace engine::test
