/*
 * Exercises the 2D vector type on small inputs with known answers, covering normalisation,
 * approximate equality, signed angles, arithmetic and damped motion. Results that pick up rounding
 * go through Near, while the rest use the type's own tolerant ==.
 */
#include "engine/math/vector2.h"

#include <gtest/gtest.h>

#include "math_test_util.h"

namespace engine
{
namespace
{

using test::Near;

TEST(Vector2Test, NormalizeThresholdAndEquality)
{
    EXPECT_EQ(Vector2(1e-6f, 0.0f).normalized(), Vector2::zero);
    EXPECT_TRUE(Near(Vector2(0.0f, 2e-5f).normalized(), Vector2::up));
    EXPECT_TRUE(Near(Vector2(3.0f, 4.0f).normalized(), Vector2(0.6f, 0.8f)));
    // Equality tolerates a distance of 5e-6 but not 2e-5, so an EXPECT_EQ on vectors is not a
    // bitwise check.
    EXPECT_TRUE(Vector2(1.0f, 1.0f) == Vector2(1.0f + 5e-6f, 1.0f));
    EXPECT_FALSE(Vector2(1.0f, 1.0f) == Vector2(1.0f + 2e-5f, 1.0f));
}

TEST(Vector2Test, SignedAngleIsPositiveCounterClockwise)
{
    EXPECT_FLOAT_EQ(Vector2::SignedAngle(Vector2::right, Vector2::up), 90.0f);
    EXPECT_FLOAT_EQ(Vector2::SignedAngle(Vector2::up, Vector2::right), -90.0f);
    EXPECT_FLOAT_EQ(Vector2::Angle(Vector2::up, Vector2::right), 90.0f);
    EXPECT_EQ(Vector2::Perpendicular(Vector2::right), Vector2::up);
}

TEST(Vector2Test, ComponentWiseOperatorsAndHelpers)
{
    EXPECT_EQ(Vector2(2.0f, 3.0f) * Vector2(4.0f, 5.0f), Vector2(8.0f, 15.0f));
    EXPECT_EQ(Vector2(8.0f, 15.0f) / Vector2(4.0f, 5.0f), Vector2(2.0f, 3.0f));
    EXPECT_EQ(3.0f * Vector2(1.0f, 2.0f), Vector2(3.0f, 6.0f));
    EXPECT_EQ(Vector2::Lerp({0.0f, 0.0f}, {2.0f, 2.0f}, 5.0f), Vector2(2.0f, 2.0f));
    // The target is 5 away, so a step of 1 covers a fifth of (3, 4).
    EXPECT_TRUE(Near(Vector2::MoveTowards({0.0f, 0.0f}, {3.0f, 4.0f}, 1.0f), {0.6f, 0.8f}));
    EXPECT_EQ(Vector2::MoveTowards({0.0f, 0.0f}, {3.0f, 4.0f}, 9.0f), Vector2(3.0f, 4.0f));
    EXPECT_EQ(Vector2::Reflect({1.0f, -1.0f}, Vector2::up), Vector2(1.0f, 1.0f));
    EXPECT_TRUE(Near(Vector2::ClampMagnitude({30.0f, 40.0f}, 5.0f), {3.0f, 4.0f}));
    Vector2 v{1.0f, 2.0f};
    v[0] = 7.0f;
    EXPECT_EQ(v, Vector2(7.0f, 2.0f));
}

TEST(Vector2Test, SmoothDampConverges)
{
    Vector2 p{0.0f, 0.0f};
    Vector2 velocity;
    // 180 frames of 1/60 s make 3 s, fifteen times the 0.2 s smoothing time. The velocity lives
    // outside the loop because SmoothDamp carries it from one frame to the next.
    for (int frame = 0; frame < 180; ++frame)
    {
        p = Vector2::SmoothDamp(p, {5.0f, -5.0f}, velocity, 0.2f, Mathf::Infinity, 1.0f / 60.0f);
    }
    EXPECT_TRUE(Near(p, {5.0f, -5.0f}, 1e-3f));
}

}  // namespace
}  // namespace engine
