// Rigid bodies and joints: gravity, kinematic following, forces, going limp, time scale.
#include <cmath>

#include "engine/content/type_registry.h"
#include "engine/physics/joint.h"
#include "physics_test_util.h"

namespace engine::test
{
namespace
{
// Each simulated scene is built from a few colliders and bodies, advanced by a known number of
// fixed steps, and then compared with hand-worked values or bounds. Ball supplies most of the
// bodies, and FallenHeight the expected heights of free falls, which hold only while DT and G
// match the world's step and gravity. The order of setup calls, forces and steps matters, since
// several checks read a value just before or just after a particular step. The last test simulates
// nothing and only reads the type registry.
class RigidbodyTest : public PhysicsTest
{
protected:
    RigidbodyTest() : PhysicsTest(WorldSettings{}) {}  // the default 0.02 s step
    static constexpr float DT = 0.02f;
    static constexpr float G = 9.81f;

    // Semi-implicit Euler from rest: after n steps v = -g dt n and y = y0 - g dt^2 n (n + 1) / 2.
    static float FallenHeight(float y0, int n)
    {
        // With y0 = 10 and n = 50 this is 10 - 9.81 * 0.0004 * 2550 / 2 = 4.997. The continuous
        // formula would give 5.095, far outside the callers' 1e-3 tolerance, so the discrete sum
        // is required.
        return y0 - G * DT * DT * static_cast<float>(n * (n + 1)) * 0.5f;
    }

    // Collider and body sit on the same object. The kinematic flag is set before any step can run,
    // so a kinematic ball has not begun to fall.
    Rigidbody* Ball(const Vector3& position, bool kinematic = false)
    {
        auto* sphere = Sphere("ball", position, 0.5f);
        auto* body = sphere->gameObject().AddComponent<Rigidbody>();
        body->SetIsKinematic(kinematic);
        return body;
    }
};

TEST_F(RigidbodyTest, DynamicBodyFallsUnderGravity)
{
    Rigidbody* body = Ball({0, 10, 0});
    Step(50);
    EXPECT_NEAR(body->transform().position().y, FallenHeight(10, 50), 1e-3f);
    EXPECT_NEAR(body->velocity().y, -G * DT * 50, 1e-3f);
    EXPECT_NEAR(body->position().y, body->transform().position().y, 1e-5f);

    body->SetUseGravity(false);
    // Sampled after gravity is off: from here the motion must be linear. At about -9.81 m/s, ten
    // steps (0.2 s) lower the ball by 1.962 m, which also requires that no noticeable linear drag
    // acts by default.
    const float y = body->position().y;
    const float vy = body->velocity().y;
    Step(10);
    EXPECT_NEAR(body->position().y, y + vy * DT * 10, 1e-3f);
}

TEST_F(RigidbodyTest, RestsOnTheGround)
{
    Make("ground", Vector3::zero)->AddComponent<PlaneCollider>();
    auto* box = Box("crate", {0, 3, 0});
    auto* body = box->gameObject().AddComponent<Rigidbody>();
    // The 2.5 m drop takes about 0.7 s, or 36 steps; the rest of the 3 s lets the crate settle
    // before its height and speed are read.
    Step(150);
    EXPECT_NEAR(body->position().y, 0.5f, 0.05f);
    EXPECT_NEAR(body->velocity().magnitude(), 0.0f, 0.05f);
}

TEST_F(RigidbodyTest, LandsOnASolidMovedBeforeAnyBodyWasSimulated)
{
    // The platforms move while nothing is simulated; the crate dropped later must meet them
    // where they are now, not where they stood.
    auto* platform = Box("platform", Vector3::zero, {4, 1, 4});
    // The platform is a plain collider and the mover has a kinematic body, so both ways of moving
    // a solid are covered.
    auto* mover = Box("mover", {0, 0, 20}, {4, 1, 4});
    mover->gameObject().AddComponent<Rigidbody>()->SetIsKinematic(true);
    // Stepping before the move gives the world a chance to record the old places, which is what
    // could go stale.
    Step(2);
    platform->transform().SetPosition({10, 0, 0});
    mover->transform().SetPosition({-10, 0, 0});
    Step(2);
    for (float x : {10.0f, -10.0f})
    {
        SCOPED_TRACE(x);
        auto* crate = Box("crate", {x, 3, 0});
        auto* body = crate->gameObject().AddComponent<Rigidbody>();
        Step(150);
        // The solid's top is at 0.5 and the crate's half height is 0.5, so its centre rests at
        // 1.0. Over a stale shape the crate would keep falling.
        EXPECT_NEAR(body->position().y, 1.0f, 0.05f);
    }
}

TEST_F(RigidbodyTest, KinematicBodyFollowsItsTransform)
{
    Rigidbody* body = Ball({0, 5, 0}, true);
    Step(10);
    EXPECT_EQ(body->position(), Vector3(0, 5, 0));  // no gravity
    body->transform().SetPosition({3, 5, 0});
    Step();
    EXPECT_EQ(body->position(), Vector3(3, 5, 0));
    // Setting the transform is a teleport: the 3 m jump must not turn into a velocity.
    EXPECT_EQ(body->velocity(), Vector3::zero);
    body->AddForce({100, 0, 0}, ForceMode::Impulse);  // ignored
    Step();
    EXPECT_EQ(body->position(), Vector3(3, 5, 0));

    // MovePosition and MoveRotation wait for the next step, then move the transform.
    body->MovePosition({4, 5, 0});
    body->MoveRotation(Quaternion::Euler(0, 90, 0));
    // Read before the step to show that the two requests are still pending.
    EXPECT_EQ(body->transform().position(), Vector3(3, 5, 0));
    Step();
    EXPECT_EQ(body->transform().position(), Vector3(4, 5, 0));
    EXPECT_EQ(body->transform().rotation(), Quaternion::Euler(0, 90, 0));
    // The collider went along.
    RaycastHit hit;
    // The ray runs along z at x = 4. A collider left at x = 3 with radius 0.5 would end at 3.5 and
    // be missed.
    ASSERT_TRUE(Physics::Raycast(Vector3(4, 5, -5), Vector3::forward, hit));
    EXPECT_EQ(hit.rigidbody, body);
}

TEST_F(RigidbodyTest, ForceModes)
{
    struct Case
    {
        ForceMode mode;
        float expectedVelocity;  // after one step, force 10 on 2 kg, no gravity
    };
    // The expected speeds are 0.1, 0.2, 5 and 10 m/s: only the first and third divide by the mass,
    // and only the first two multiply by the step.
    const Case cases[] = {
        {ForceMode::Force, 10.0f / 2.0f * DT},
        {ForceMode::Acceleration, 10.0f * DT},
        {ForceMode::Impulse, 10.0f / 2.0f},
        {ForceMode::VelocityChange, 10.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.mode));
        // Every case puts its ball at the origin, so a ball left from the previous case would
        // collide with it.
        ResetWorld(WorldSettings{});
        Rigidbody* body = Ball(Vector3::zero);
        body->SetUseGravity(false);
        body->SetMass(2);
        Step();  // settle the mass properties
        body->AddForce({10, 0, 0}, c.mode);
        Step();
        EXPECT_NEAR(body->velocity().x, c.expectedVelocity, 1e-4f);
        // Continuous forces last one step only.
        Step();
        // A force applied again would show here as 0.2 instead of 0.1 in the first case.
        EXPECT_NEAR(body->velocity().x, c.expectedVelocity, 1e-4f);
    }
}

TEST_F(RigidbodyTest, LimbGoesLimpAndTakesAnImpulse)
{
    // A kinematic limb on a moved, turned parent: when it goes limp it starts from its world pose.
    GameObject* character = Make("character", {2, 0, 0});
    character->transform().SetRotation(Quaternion::Euler(0, 90, 0));
    // The local offset (0, 3, 1) is turned 90 degrees about y, which takes +z to +x, giving (1, 3,
    // 0); the parent's position makes it (3, 3, 0).
    GameObject* limb = Make("limb", {0, 3, 1}, &character->transform());
    limb->AddComponent<CapsuleCollider>()->SetRadius(0.1f);
    auto* body = limb->AddComponent<Rigidbody>();
    body->SetIsKinematic(true);
    body->SetMass(2);
    Step(5);
    const Vector3 start = limb->transform().position();
    EXPECT_NEAR(Vector3::Distance(start, Vector3(3, 3, 0)), 0.0f, 1e-4f);

    // This must precede AddForce, because a kinematic body ignores forces.
    body->SetIsKinematic(false);
    body->AddForce({4, 0, 0}, ForceMode::Impulse);  // 2 m/s along x at once
    // Checked before any step: an impulse changes the velocity immediately.
    EXPECT_NEAR(body->velocity().x, 2.0f, 1e-5f);
    Step(20);
    const Vector3 p = limb->transform().position();
    // In 20 steps the limb travels 0.8 m along world x and falls 0.824 m. Had the impulse been
    // taken in the parent's frame, it would have moved along z instead.
    EXPECT_NEAR(p.x, start.x + 2.0f * DT * 20, 1e-3f);
    EXPECT_NEAR(p.y, FallenHeight(start.y, 20), 1e-3f);
    EXPECT_NEAR(p.z, start.z, 1e-4f);
}

TEST_F(RigidbodyTest, AngularLimitsAndFrozenRotation)
{
    Rigidbody* body = Ball(Vector3::zero);
    body->SetUseGravity(false);
    body->AddTorque({0, 100, 0}, ForceMode::VelocityChange);
    Step();
    // The default limit of 7 rad/s (less a little angular drag).
    EXPECT_LE(body->angularVelocity().magnitude(), 7.0f + 1e-4f);
    // The lower bound shows that the spin was clamped to the limit and not dropped.
    EXPECT_GT(body->angularVelocity().magnitude(), 6.9f);
    // The limit is raised first; otherwise the second torque would be clamped to 7 again. About 7
    // remains and 50 is added, hence 57.
    body->SetMaxAngularVelocity(100);
    body->AddTorque({0, 50, 0}, ForceMode::VelocityChange);
    Step();
    EXPECT_NEAR(body->angularVelocity().y, 57.0f, 0.2f);

    // Placed 5 m away so that the spinning ball cannot touch it.
    Rigidbody* frozen = Ball({5, 0, 0});
    frozen->SetUseGravity(false);
    frozen->SetConstraints(FREEZE_ROTATION);
    frozen->AddTorque({10, 10, 10}, ForceMode::Impulse);
    Step(5);
    EXPECT_EQ(frozen->rotation(), Quaternion::identity);
}

TEST_F(RigidbodyTest, FixedStepsFollowTheTimeScale)
{
    Ball({0, 10, 0});
    const int before = physics().stepCount();
    // The 60 frames make one second, or 50 steps of 0.02 s. At a time scale of 0.1 the next 60 add
    // only 5, and the count from the same baseline becomes 55.
    world->RunFrames(60);
    EXPECT_EQ(physics().stepCount() - before, 50);
    Time::SetTimeScale(0.1f);
    world->RunFrames(60);
    EXPECT_EQ(physics().stepCount() - before, 55);
}

TEST_F(RigidbodyTest, HingeKeepsALimbAtItsAnchor)
{
    // A pendulum: a ball 1 m to the side of a world anchor, free to turn about z.
    Rigidbody* body = Ball({1, 1, 0});
    auto* hinge = body->gameObject().AddComponent<HingeJoint>();
    // The anchor is in the ball's local space: (1, 1, 0) + (-1, 0, 0) is the world point (0, 1,
    // 0).
    hinge->SetAnchor({-1, 0, 0});
    hinge->SetAxis(Vector3::forward);
    const Vector3 anchor(0, 1, 0);
    float lowest = 10;
    for (int i = 0; i < 60; ++i)
    {
        Step();
        EXPECT_NEAR(Vector3::Distance(body->position(), anchor), 1.0f, 0.05f);
        EXPECT_NEAR(body->position().z, 0.0f, 1e-3f);
        lowest = std::min(lowest, body->position().y);
    }
    // The bottom of the swing is y = 0, reached after roughly 0.6 s, well within the 60 steps.
    EXPECT_LT(lowest, 0.2f);  // it swung down
}

TEST_F(RigidbodyTest, JointedLimbsFallTogether)
{
    Rigidbody* upper = Ball({0, 5, 0}, true);
    Rigidbody* lower = Ball({0, 4, 0}, true);
    auto* joint = lower->gameObject().AddComponent<CharacterJoint>();
    joint->SetConnectedBody(upper);
    // This is the midpoint (0, 4.5, 0), half a metre from either centre, so the centres stay about
    // 1 m apart while the joint holds.
    joint->SetAnchor({0, 0.5f, 0});
    joint->SetAxis(Vector3::up);
    // One step with both bodies kinematic comes first, so the switch to dynamic happens on a joint
    // that has already been stepped.
    Step();
    upper->SetIsKinematic(false);
    lower->SetIsKinematic(false);
    lower->AddForce({5, 0, 0}, ForceMode::Impulse);
    Step(30);
    EXPECT_LT(upper->position().y, 4.0f);
    EXPECT_NEAR(Vector3::Distance(upper->position(), lower->position()), 1.0f, 0.1f);
}

TEST_F(RigidbodyTest, RegistersItsTypesWithTheirFields)
{
    const TypeRegistry& registry = TypeRegistry::Instance();
    struct Case
    {
        const char* type;
        // A required subset: a type may register further fields without failing.
        std::vector<const char*> fields;
    };
    const Case cases[] = {
        {"BoxCollider", {"isTrigger", "center", "size"}},
        {"SphereCollider", {"isTrigger", "center", "radius"}},
        {"CapsuleCollider", {"radius", "height", "direction"}},
        {"PlaneCollider", {"isTrigger"}},
        {"Rigidbody",
         {"isKinematic", "useGravity", "mass", "drag", "angularDrag", "maxAngularVelocity", "constraints"}},
        {"HingeJoint", {"connectedBody", "anchor", "axis", "useLimits", "limits"}},
        {"CharacterJoint", {"connectedBody", "swing1Limit", "lowTwistLimit"}},
        {"FixedJoint", {"connectedBody"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        const TypeInfo* info = registry.Find(c.type);
        // An assertion, because info is dereferenced below; a missing type ends the test and the
        // later types go unchecked.
        ASSERT_NE(info, nullptr);
        for (const char* field : c.fields)
            EXPECT_NE(info->FindField(field), nullptr) << field;
    }
}

}  // namespace
}  // namespace engine::test
