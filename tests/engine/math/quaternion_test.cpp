#include "engine/math/quaternion.h"

#include <gtest/gtest.h>

#include "engine/math/random.h"
#include "math_test_util.h"

namespace engine
{
namespace
{

using test::Near;
using test::SameRotation;

TEST(QuaternionTest, EulerSingleAxesFollowTheLeftHandedConvention)
{
    struct Case
    {
        Vector3 euler;
        Vector3 input;
        Vector3 expected;
    };
    const Case cases[] = {
        {{0.0f, 90.0f, 0.0f}, Vector3::forward, Vector3::right},  // yaw right
        {{90.0f, 0.0f, 0.0f}, Vector3::forward, Vector3::down},   // pitch down
        {{-90.0f, 0.0f, 0.0f}, Vector3::forward, Vector3::up},
        {{0.0f, 0.0f, 90.0f}, Vector3::right, Vector3::up},  // roll
        {{0.0f, 0.0f, 90.0f}, Vector3::up, Vector3::left},
        {{0.0f, 180.0f, 0.0f}, Vector3::forward, Vector3::back},
        {{0.0f, -90.0f, 0.0f}, Vector3::right, Vector3::forward},
    };
    for (const Case& c : cases)
    {
        EXPECT_TRUE(Near(Quaternion::Euler(c.euler) * c.input, c.expected)) << "Euler" << c.euler;
    }
}

TEST(QuaternionTest, EulerAppliesZThenXThenY)
{
    // Worked by hand, one axis at a time in z, x, y order. Each case gives a different answer
    // under any other order.
    struct Case
    {
        Vector3 euler;
        Vector3 input;
        Vector3 expected;
    };
    const Case cases[] = {
        // z: up -> left; then y: left -> forward.
        {{0.0f, 90.0f, 90.0f}, Vector3::up, Vector3::forward},
        // z: right -> up; then x: up -> forward.
        {{90.0f, 0.0f, 90.0f}, Vector3::right, Vector3::forward},
        // x: forward -> down; then y: down stays down.
        {{90.0f, 90.0f, 0.0f}, Vector3::forward, Vector3::down},
        // x: right stays right; then y: right -> back.
        {{90.0f, 90.0f, 0.0f}, Vector3::right, Vector3::back},
    };
    for (const Case& c : cases)
    {
        EXPECT_TRUE(Near(Quaternion::Euler(c.euler) * c.input, c.expected)) << "Euler" << c.euler;
    }

    // And in general Euler(x, y, z) == AngleAxis(y, up) * AngleAxis(x, right) * AngleAxis(z, fwd).
    const Vector3 angles[] = {
        {10.0f, 20.0f, 30.0f}, {-45.0f, 130.0f, 75.0f}, {89.0f, -170.0f, 5.0f}, {200.0f, 300.0f, -400.0f}};
    for (const Vector3 e : angles)
    {
        const Quaternion product = Quaternion::AngleAxis(e.y, Vector3::up) *
                                   Quaternion::AngleAxis(e.x, Vector3::right) *
                                   Quaternion::AngleAxis(e.z, Vector3::forward);
        EXPECT_TRUE(SameRotation(Quaternion::Euler(e), product, 1e-3f)) << e;
    }
}

TEST(QuaternionTest, EulerAnglesInvertEuler)
{
    struct Case
    {
        Vector3 in;
        Vector3 out;  // the canonical answer, each angle in [0, 360)
    };
    const Case cases[] = {
        {{30.0f, 45.0f, 60.0f}, {30.0f, 45.0f, 60.0f}},
        {{-30.0f, 0.0f, 0.0f}, {330.0f, 0.0f, 0.0f}},
        {{0.0f, -90.0f, 0.0f}, {0.0f, 270.0f, 0.0f}},
        {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},
        {{100.0f, 0.0f, 0.0f}, {80.0f, 180.0f, 180.0f}},  // x beyond 90 folds over
        {{10.0f, 370.0f, -20.0f}, {10.0f, 10.0f, 340.0f}},
        {{90.0f, 30.0f, 0.0f}, {90.0f, 30.0f, 0.0f}},     // gimbal lock: z folded into y
        {{90.0f, 30.0f, 20.0f}, {90.0f, 10.0f, 0.0f}},    // looking straight down, y - z
        {{-90.0f, 30.0f, 20.0f}, {270.0f, 50.0f, 0.0f}},  // straight up, y + z
    };
    for (const Case& c : cases)
    {
        const Vector3 e = Quaternion::Euler(c.in).eulerAngles();
        EXPECT_TRUE(Near(e, c.out, 2e-3f)) << "Euler" << c.in << " -> " << e;
    }

    // Any rotation survives the round trip, and every angle lies in [0, 360).
    Random::InitState(1234);
    for (int i = 0; i < 500; ++i)
    {
        const Quaternion q = Random::rotation();
        const Vector3 e = q.eulerAngles();
        for (int axis = 0; axis < 3; ++axis)
        {
            ASSERT_GE(e[axis], 0.0f) << e;
            ASSERT_LT(e[axis], 360.0f) << e;
        }
        ASSERT_TRUE(SameRotation(Quaternion::Euler(e), q, 0.05f)) << e;
    }
}

TEST(QuaternionTest, AngleAxisRoundTrip)
{
    const Quaternion q = Quaternion::AngleAxis(120.0f, {0.0f, 2.0f, 0.0f});  // axis normalised
    const Quaternion::AngleAxisResult aa = q.ToAngleAxis();
    EXPECT_NEAR(aa.angle, 120.0f, 1e-3f);
    EXPECT_TRUE(Near(aa.axis, Vector3::up));
    float angle = 0.0f;
    Vector3 axis;
    Quaternion::AngleAxis(45.0f, {1.0f, 1.0f, 0.0f}).ToAngleAxis(angle, axis);
    EXPECT_NEAR(angle, 45.0f, 1e-3f);
    EXPECT_TRUE(Near(axis, Vector3(1.0f, 1.0f, 0.0f).normalized()));

    EXPECT_EQ(Quaternion::identity.ToAngleAxis().angle, 0.0f);
    EXPECT_EQ(Quaternion::identity.ToAngleAxis().axis, Vector3::right);
    EXPECT_EQ(Quaternion::AngleAxis(30.0f, Vector3::zero), Quaternion::identity);
    EXPECT_EQ(Quaternion(), Quaternion::identity);  // default is a valid rotation
}

TEST(QuaternionTest, LookRotation)
{
    EXPECT_EQ(Quaternion::LookRotation(Vector3::forward), Quaternion::identity);
    EXPECT_EQ(Quaternion::LookRotation(Vector3::zero), Quaternion::identity);

    const Quaternion right = Quaternion::LookRotation(Vector3::right);
    EXPECT_TRUE(Near(right * Vector3::forward, Vector3::right));
    EXPECT_TRUE(Near(right * Vector3::up, Vector3::up));
    EXPECT_TRUE(SameRotation(right, Quaternion::Euler(0.0f, 90.0f, 0.0f)));

    // A custom up rolls the result; forward still points where asked.
    const Quaternion rolled = Quaternion::LookRotation(Vector3::forward, Vector3::right);
    EXPECT_TRUE(Near(rolled * Vector3::forward, Vector3::forward));
    EXPECT_TRUE(Near(rolled * Vector3::up, Vector3::right));

    // Up that is not perpendicular is straightened; scale of the inputs does not matter.
    const Vector3 dir{1.0f, -2.0f, 3.0f};
    const Vector3 hint{0.0f, 3.0f, 0.1f};
    const Quaternion q = Quaternion::LookRotation(dir * 5.0f, hint);
    EXPECT_TRUE(Near(q * Vector3::forward, dir.normalized()));
    EXPECT_NEAR(Vector3::Dot(q * Vector3::right, hint), 0.0f, 1e-5f);  // up lies in the up-forward plane
    EXPECT_GT(Vector3::Dot(q * Vector3::up, hint), 0.0f);

    // Forward parallel to up: still faces forward.
    EXPECT_TRUE(Near(Quaternion::LookRotation(Vector3::up) * Vector3::forward, Vector3::up));
    EXPECT_TRUE(Near(Quaternion::LookRotation(Vector3::down) * Vector3::forward, Vector3::down));
}

TEST(QuaternionTest, FromToRotation)
{
    const Vector3 pairs[][2] = {
        {Vector3::forward, Vector3::right}, {{1.0f, 2.0f, 3.0f}, {-3.0f, 0.5f, 1.0f}},
        {Vector3::up, Vector3::up},         {Vector3::forward, Vector3::back},
        {Vector3::right, Vector3::left},    {{1.0f, 1.0f, 0.0f}, {-1.0f, -1.0f, 0.0f}}};
    for (const auto& p : pairs)
    {
        const Quaternion q = Quaternion::FromToRotation(p[0], p[1]);
        EXPECT_TRUE(Near(q * p[0].normalized(), p[1].normalized(), 1e-4f)) << p[0] << " -> " << p[1];
        EXPECT_NEAR(Quaternion::Dot(q, q), 1.0f, 1e-5f);
    }
}

TEST(QuaternionTest, SlerpClampsAndTakesTheShortArc)
{
    const Quaternion a = Quaternion::identity;
    const Quaternion b = Quaternion::AngleAxis(90.0f, Vector3::up);
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 0.5f), Quaternion::AngleAxis(45.0f, Vector3::up)));
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 0.25f), Quaternion::AngleAxis(22.5f, Vector3::up)));
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 2.0f), b));
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, -1.0f), a));
    EXPECT_TRUE(
        SameRotation(Quaternion::SlerpUnclamped(a, b, 2.0f), Quaternion::AngleAxis(180.0f, Vector3::up)));
    EXPECT_TRUE(
        SameRotation(Quaternion::SlerpUnclamped(a, b, -0.5f), Quaternion::AngleAxis(-45.0f, Vector3::up)));
    // -b is the same rotation as b: the path must still be the 90 degree one, not 270.
    const Quaternion negB{-b.x, -b.y, -b.z, -b.w};
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, negB, 0.5f), Quaternion::AngleAxis(45.0f, Vector3::up)));
    // Nearly equal inputs take the nlerp branch and stay unit length.
    const Quaternion c = Quaternion::AngleAxis(0.01f, Vector3::right);
    EXPECT_NEAR(Quaternion::Dot(Quaternion::Slerp(a, c, 0.3f), Quaternion::Slerp(a, c, 0.3f)), 1.0f, 1e-6f);
}

TEST(QuaternionTest, LerpIsNormalisedAndClamped)
{
    const Quaternion a = Quaternion::identity;
    const Quaternion b = Quaternion::AngleAxis(120.0f, Vector3::right);
    for (const float t : {0.1f, 0.3f, 0.5f, 0.9f})
    {
        const Quaternion q = Quaternion::Lerp(a, b, t);
        EXPECT_NEAR(Quaternion::Dot(q, q), 1.0f, 1e-6f) << t;
    }
    // The midpoint of an nlerp is the true midpoint; elsewhere it runs ahead of or behind slerp.
    EXPECT_TRUE(SameRotation(Quaternion::Lerp(a, b, 0.5f), Quaternion::AngleAxis(60.0f, Vector3::right)));
    EXPECT_GT(Quaternion::Angle(Quaternion::Lerp(a, b, 0.25f), Quaternion::Slerp(a, b, 0.25f)), 0.5f);
    EXPECT_TRUE(SameRotation(Quaternion::Lerp(a, b, 3.0f), b));
    EXPECT_TRUE(SameRotation(Quaternion::Lerp(a, b, -3.0f), a));
    EXPECT_FALSE(SameRotation(Quaternion::LerpUnclamped(a, b, 1.5f), b, 1.0f));
    const Quaternion negB{-b.x, -b.y, -b.z, -b.w};
    EXPECT_TRUE(SameRotation(Quaternion::Lerp(a, negB, 0.5f), Quaternion::AngleAxis(60.0f, Vector3::right)));
}

TEST(QuaternionTest, RotateTowardsNeverOvershoots)
{
    const Quaternion from = Quaternion::identity;
    const Quaternion to = Quaternion::AngleAxis(90.0f, Vector3::up);
    const Quaternion step = Quaternion::RotateTowards(from, to, 30.0f);
    EXPECT_NEAR(Quaternion::Angle(from, step), 30.0f, 1e-2f);
    EXPECT_NEAR(Quaternion::Angle(step, to), 60.0f, 1e-2f);
    EXPECT_TRUE(SameRotation(Quaternion::RotateTowards(from, to, 200.0f), to));
    Quaternion q = from;
    for (int i = 0; i < 10; ++i)
    {
        q = Quaternion::RotateTowards(q, to, 25.0f);
    }
    EXPECT_TRUE(SameRotation(q, to));
}

TEST(QuaternionTest, CompositionInverseAndAngle)
{
    const Quaternion a = Quaternion::Euler(10.0f, 20.0f, 30.0f);
    const Quaternion b = Quaternion::Euler(-40.0f, 50.0f, 5.0f);
    const Vector3 v{1.0f, -2.0f, 0.5f};
    EXPECT_TRUE(Near((a * b) * v, a * (b * v), 1e-5f));  // b applies first
    EXPECT_TRUE(SameRotation(a * Quaternion::Inverse(a), Quaternion::identity));
    EXPECT_TRUE(Near(Quaternion::Inverse(a) * (a * v), v, 1e-5f));
    EXPECT_NEAR(Quaternion::Angle(Quaternion::Euler(0.0f, 30.0f, 0.0f), Quaternion::Euler(0.0f, 90.0f, 0.0f)),
                60.0f, 1e-3f);
    EXPECT_EQ(Quaternion::Angle(a, a), 0.0f);
    Quaternion c = a;
    c *= b;
    EXPECT_EQ(c, a * b);
    // Rotation preserves length.
    EXPECT_NEAR((a * v).magnitude(), v.magnitude(), 1e-5f);
}

TEST(QuaternionTest, EqualityAndNormalize)
{
    const Quaternion q = Quaternion::Euler(0.0f, 45.0f, 0.0f);
    EXPECT_EQ(q, Quaternion::Euler(0.0f, 45.0001f, 0.0f));
    EXPECT_NE(q, Quaternion::Euler(0.0f, 46.0f, 0.0f));
    // As in the script API, == compares the 4D dot without folding signs, so -q != q.
    EXPECT_NE(q, Quaternion(-q.x, -q.y, -q.z, -q.w));

    const Quaternion scaled{0.0f, 0.0f, 0.0f, 5.0f};
    EXPECT_EQ(scaled.normalized(), Quaternion::identity);
    EXPECT_EQ(Quaternion(0.0f, 0.0f, 0.0f, 0.0f).normalized(), Quaternion::identity);
    Quaternion m{1.0f, 1.0f, 1.0f, 1.0f};
    m.Normalize();
    EXPECT_FLOAT_EQ(m.w, 0.5f);
}

}  // namespace
}  // namespace engine
