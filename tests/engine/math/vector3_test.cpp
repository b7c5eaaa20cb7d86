/*
 * Pins the behaviour of the 3D vector type that other engine code can lean on: the tiny-length
 * cutoff, tolerant equality, left-handed axes, clamped and unclamped interpolation, angles in
 * degrees, projections and damped motion. The cases are independent and use inputs with easy
 * closed-form answers. Vector == is approximate, so checks that need exact results compare single
 * components or the squared length instead. Quaternion is included only so that the sign of
 * SignedAngle can be checked against a real rotation.
 */
#include "engine/math/vector3.h"

#include <gtest/gtest.h>

#include <sstream>

#include "engine/math/quaternion.h"
#include "math_test_util.h"

namespace engine
{
namespace
{

using test::Near;

TEST(Vector3Test, NormalizeGivesZeroBelowTheThreshold)
{
    EXPECT_EQ(Vector3(1e-6f, 0.0f, 0.0f).normalized(), Vector3::zero);
    EXPECT_EQ(Vector3(6e-6f, 6e-6f, 0.0f).normalized(), Vector3::zero);  // length 8.5e-6
    // 2e-5 lies above the cutoff and must become a full unit vector, while the 8.5e-6 case before
    // it must collapse to zero.
    EXPECT_TRUE(Near(Vector3(2e-5f, 0.0f, 0.0f).normalized(), Vector3::right));
    EXPECT_TRUE(Near(Vector3(3.0f, 0.0f, 4.0f).normalized(), Vector3(0.6f, 0.0f, 0.8f)));

    Vector3 v{0.0f, -5.0f, 0.0f};
    v.Normalize();
    EXPECT_TRUE(Near(v, Vector3::down));
    Vector3 tiny{0.0f, 1e-7f, 0.0f};
    tiny.Normalize();
    // Comparing with Vector3::zero would prove nothing here, since == would accept the original
    // 1e-7 length as zero. The squared length must be exactly 0.
    EXPECT_EQ(tiny.sqrMagnitude(), 0.0f);
    EXPECT_TRUE(Near(Vector3::Normalize({0.0f, 0.0f, 9.0f}), Vector3::forward));
}

TEST(Vector3Test, EqualityIsApproximate)
{
    const Vector3 a{1.0f, 2.0f, 3.0f};
    // The two offsets bracket the tolerance: a distance of 5e-6 counts as equal and 2e-5 does not.
    EXPECT_TRUE(a == Vector3(1.0f + 5e-6f, 2.0f, 3.0f));   // squared distance 2.5e-11
    EXPECT_FALSE(a == Vector3(1.0f + 2e-5f, 2.0f, 3.0f));  // squared distance 4e-10
    EXPECT_TRUE(a != Vector3(1.0f, 2.0f, 3.1f));
}

TEST(Vector3Test, AxesAreLeftHanded)
{
    // The three products run through the axes cyclically. Swapping the operands of a cross product
    // flips its sign, so a right-handed formula would fail all three.
    EXPECT_EQ(Vector3::Cross(Vector3::up, Vector3::forward), Vector3::right);
    EXPECT_EQ(Vector3::Cross(Vector3::forward, Vector3::right), Vector3::up);
    EXPECT_EQ(Vector3::Cross(Vector3::right, Vector3::up), Vector3::forward);
    EXPECT_EQ(-Vector3::up, Vector3::down);
    EXPECT_EQ(-Vector3::right, Vector3::left);
    EXPECT_EQ(-Vector3::forward, Vector3::back);
    static_assert(Vector3::up.y == 1.0f, "constants usable at compile time");
}

TEST(Vector3Test, ArithmeticAndIndexing)
{
    Vector3 v{1.0f, 2.0f, 3.0f};
    EXPECT_EQ(v * 2.0f, Vector3(2.0f, 4.0f, 6.0f));
    EXPECT_EQ(2.0f * v, Vector3(2.0f, 4.0f, 6.0f));
    EXPECT_EQ(v / 2.0f, Vector3(0.5f, 1.0f, 1.5f));
    EXPECT_EQ(6.0f / v, Vector3(6.0f, 3.0f, 2.0f));
    EXPECT_EQ(v + Vector3::one, Vector3(2.0f, 3.0f, 4.0f));
    EXPECT_EQ(v - Vector3::one, Vector3(0.0f, 1.0f, 2.0f));
    // The in-place operators are chained: (1, 2, 3) becomes (2, 3, 4), then (4, 6, 8), then (3, 5,
    // 7), and the division by 3 gives (1, 5/3, 7/3).
    v += Vector3::one;
    v *= 2.0f;
    v -= Vector3(1.0f, 1.0f, 1.0f);
    v /= 3.0f;
    EXPECT_EQ(v, Vector3(1.0f, 5.0f / 3.0f, 7.0f / 3.0f));
    // Writing through the index must change the named member too, which the v.y check below
    // confirms.
    v[1] = 9.0f;
    EXPECT_EQ(v[0], 1.0f);
    EXPECT_EQ(v[1], 9.0f);
    EXPECT_EQ(v.y, 9.0f);
    EXPECT_FLOAT_EQ(Vector3(2.0f, 3.0f, 6.0f).magnitude(), 7.0f);
    // The differences are 2, 3 and 6, and 4 + 9 + 36 = 49, the square of 7.
    EXPECT_FLOAT_EQ(Vector3::Distance({1.0f, 1.0f, 1.0f}, {3.0f, 4.0f, 7.0f}), 7.0f);
    EXPECT_EQ(Vector3::Scale({1.0f, 2.0f, 3.0f}, {4.0f, 5.0f, 6.0f}), Vector3(4.0f, 10.0f, 18.0f));
    EXPECT_EQ(Vector3::Min({1.0f, 5.0f, 3.0f}, {4.0f, 2.0f, 6.0f}), Vector3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(Vector3::Max({1.0f, 5.0f, 3.0f}, {4.0f, 2.0f, 6.0f}), Vector3(4.0f, 5.0f, 6.0f));

    std::ostringstream os;
    os << Vector3(1.0f, -2.5f, 3.0f);
    EXPECT_EQ(os.str(), "(1, -2.5, 3)");
}

TEST(Vector3Test, ConvertsToAndFromVector2)
{
    const Vector3 v{Vector2(1.0f, 2.0f)};
    EXPECT_EQ(v, Vector3(1.0f, 2.0f, 0.0f));
    EXPECT_EQ(Vector3(Vector2(1.0f, 2.0f), 5.0f), Vector3(1.0f, 2.0f, 5.0f));
    // Narrowing to Vector2 drops z, and the cast is spelled out because that loses data.
    EXPECT_EQ(static_cast<Vector2>(Vector3(7.0f, 8.0f, 9.0f)), Vector2(7.0f, 8.0f));
}

TEST(Vector3Test, LerpClampsAndLerpUnclampedExtrapolates)
{
    const Vector3 a{0.0f, 0.0f, 0.0f};
    const Vector3 b{2.0f, 4.0f, -6.0f};
    EXPECT_EQ(Vector3::Lerp(a, b, 0.5f), Vector3(1.0f, 2.0f, -3.0f));
    // t = 1.5 is clamped to 1 and so yields b. LerpUnclamped with the same t goes half a length
    // past b, to (3, 6, -9).
    EXPECT_EQ(Vector3::Lerp(a, b, 1.5f), b);
    EXPECT_EQ(Vector3::Lerp(a, b, -1.0f), a);
    EXPECT_EQ(Vector3::LerpUnclamped(a, b, 1.5f), Vector3(3.0f, 6.0f, -9.0f));
    EXPECT_EQ(Vector3::LerpUnclamped(a, b, -0.5f), Vector3(-1.0f, -2.0f, 3.0f));
}

TEST(Vector3Test, MoveTowardsStopsAtTheTarget)
{
    const Vector3 target{3.0f, 4.0f, 0.0f};
    // The target is 5 away, so a step of 2 covers two fifths of it: (1.2, 1.6, 0).
    EXPECT_TRUE(Near(Vector3::MoveTowards(Vector3::zero, target, 2.0f), Vector3(1.2f, 1.6f, 0.0f)));
    // A step longer than the remaining distance lands exactly on the target.
    const Vector3 landed = Vector3::MoveTowards(Vector3::zero, target, 10.0f);
    // Single components are compared because vector == would also accept a near miss.
    EXPECT_EQ(landed.x, target.x);
    EXPECT_EQ(landed.y, target.y);
    // Repeated steps never pass the target.
    Vector3 p = Vector3::zero;
    // Seven steps of 0.7 cover 4.9 and the eighth reaches the target at distance 5, so the last
    // two check that p stays there.
    for (int i = 0; i < 10; ++i)
    {
        p = Vector3::MoveTowards(p, target, 0.7f);
        ASSERT_LE(Vector3::Distance(Vector3::zero, p), 5.0f + 1e-5f);
    }
    EXPECT_EQ(p, target);
    // Start and target coincide, so there is no direction to normalise and the distance is zero.
    EXPECT_EQ(Vector3::MoveTowards(target, target, 1.0f), target);
}

TEST(Vector3Test, AnglesInDegrees)
{
    EXPECT_FLOAT_EQ(Vector3::Angle(Vector3::forward, Vector3::right), 90.0f);
    EXPECT_FLOAT_EQ(Vector3::Angle(Vector3::forward, Vector3::back), 180.0f);
    // The second vector has length 5, so the angle must not depend on the inputs being unit
    // length.
    EXPECT_FLOAT_EQ(Vector3::Angle(Vector3::forward, {0.0f, 0.0f, 5.0f}), 0.0f);
    EXPECT_NEAR(Vector3::Angle({1.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 0.0f}), 45.0f, 1e-4f);
    EXPECT_EQ(Vector3::Angle(Vector3::zero, Vector3::up), 0.0f);  // degenerate input, no NaN

    // SignedAngle agrees with the sense of AngleAxis about the same axis.
    for (const float degrees : {30.0f, -75.0f, 170.0f})
    {
        const Vector3 turned = Quaternion::AngleAxis(degrees, Vector3::up) * Vector3::forward;
        EXPECT_NEAR(Vector3::SignedAngle(Vector3::forward, turned, Vector3::up), degrees, 1e-3f);
        // Looking along the opposite axis reverses the sense of the turn, so only the sign
        // changes.
        EXPECT_NEAR(Vector3::SignedAngle(Vector3::forward, turned, Vector3::down), -degrees, 1e-3f);
    }
    EXPECT_NEAR(Vector3::SignedAngle(Vector3::forward, Vector3::right, Vector3::up), 90.0f, 1e-4f);
}

TEST(Vector3Test, ProjectionsAndReflection)
{
    const Vector3 v{3.0f, 4.0f, 5.0f};
    // The axis has length 2, which must cancel out: the dot product 8 over the squared length 4
    // gives 2, and 2 * 2 = 4.
    EXPECT_EQ(Vector3::Project(v, {0.0f, 2.0f, 0.0f}), Vector3(0.0f, 4.0f, 0.0f));
    // A zero axis has squared length 0, which must not end up as a divisor. Project then gives
    // zero, while ProjectOnPlane returns v unchanged.
    EXPECT_EQ(Vector3::Project(v, Vector3::zero), Vector3::zero);
    EXPECT_EQ(Vector3::ProjectOnPlane(v, {0.0f, 3.0f, 0.0f}), Vector3(3.0f, 0.0f, 5.0f));
    EXPECT_EQ(Vector3::ProjectOnPlane(v, Vector3::zero), v);
    EXPECT_EQ(Vector3::Reflect({1.0f, -1.0f, 0.0f}, Vector3::up), Vector3(1.0f, 1.0f, 0.0f));
    // The length is 10, so the vector is scaled by 5 / 10.
    EXPECT_TRUE(Near(Vector3::ClampMagnitude({6.0f, 0.0f, 8.0f}, 5.0f), Vector3(3.0f, 0.0f, 4.0f)));
    EXPECT_EQ(Vector3::ClampMagnitude({1.0f, 0.0f, 0.0f}, 5.0f), Vector3(1.0f, 0.0f, 0.0f));
}

TEST(Vector3Test, SlerpTurnsDirectionAndLerpsLength)
{
    // The lengths 1 and 3 average to 2, and the directions are 90 degrees apart, so the midpoint
    // lies 45 degrees from both.
    const Vector3 mid = Vector3::Slerp(Vector3::forward, Vector3::right * 3.0f, 0.5f);
    EXPECT_NEAR(mid.magnitude(), 2.0f, 1e-5f);
    EXPECT_NEAR(Vector3::Angle(mid, Vector3::forward), 45.0f, 1e-3f);
    EXPECT_NEAR(Vector3::Angle(mid, Vector3::right), 45.0f, 1e-3f);
    EXPECT_TRUE(Near(Vector3::Slerp(Vector3::forward, Vector3::right, 2.0f), Vector3::right));
    // Opposite vectors still give a unit vector a quarter of the way round at t = 0.5.
    const Vector3 half = Vector3::Slerp(Vector3::forward, Vector3::back, 0.5f);
    // Opposite vectors do not define a unique plane to turn in, so only the length and the angle
    // are pinned, not the direction taken.
    EXPECT_NEAR(half.magnitude(), 1.0f, 1e-5f);
    EXPECT_NEAR(Vector3::Angle(half, Vector3::forward), 90.0f, 1e-3f);
}

TEST(Vector3Test, SmoothDampReachesTheTargetWithoutOvershoot)
{
    const Vector3 target{4.0f, -2.0f, 1.0f};
    Vector3 p = Vector3::zero;
    Vector3 velocity = Vector3::zero;
    float previousDistance = Vector3::Distance(p, target);
    for (int frame = 0; frame < 180; ++frame)
    {
        p = Vector3::SmoothDamp(p, target, velocity, 0.25f, Mathf::Infinity, 1.0f / 60.0f);
        const float distance = Vector3::Distance(p, target);
        // Overshoot would show up as a distance that grows again after shrinking. The 1e-6 slack
        // absorbs rounding once p has settled.
        ASSERT_LE(distance, previousDistance + 1e-6f);
        previousDistance = distance;
    }
    // 180 frames of 1/60 s are 3 s, twelve times the 0.25 s smoothing time.
    EXPECT_TRUE(Near(p, target, 1e-3f));
}

}  // namespace
}  // namespace engine
