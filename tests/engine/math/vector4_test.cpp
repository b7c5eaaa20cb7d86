/*
 * Checks the 4D vector type for its tiny-length cutoff, conversions to and from the shorter
 * vectors, and arithmetic with interpolation. Both cases stand alone and use values that can be
 * worked out by hand.
 */
#include "engine/math/vector4.h"

#include <gtest/gtest.h>

#include "math_test_util.h"

namespace engine
{
namespace
{

using test::Near;

TEST(Vector4Test, NormalizeThresholdAndConversions)
{
    EXPECT_EQ(Vector4(1e-6f, 0.0f, 0.0f, 0.0f).normalized(), Vector4::zero);
    EXPECT_TRUE(Near(Vector4(0.0f, 0.0f, 0.0f, 3.0f).normalized(), {0.0f, 0.0f, 0.0f, 1.0f}));
    EXPECT_EQ(Vector4(Vector3(1.0f, 2.0f, 3.0f), 1.0f), Vector4(1.0f, 2.0f, 3.0f, 1.0f));
    // A Vector3 widened without an explicit w gets 0, not 1.
    EXPECT_EQ(Vector4(Vector3(1.0f, 2.0f, 3.0f)).w, 0.0f);
    EXPECT_EQ(static_cast<Vector3>(Vector4(1.0f, 2.0f, 3.0f, 4.0f)), Vector3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(Vector4(Vector2(1.0f, 2.0f)), Vector4(1.0f, 2.0f, 0.0f, 0.0f));
}

TEST(Vector4Test, ArithmeticAndInterpolation)
{
    const Vector4 a{1.0f, 2.0f, 3.0f, 4.0f};
    EXPECT_FLOAT_EQ(Vector4::Dot(a, Vector4::one), 10.0f);
    EXPECT_EQ(a * 2.0f - a, a);
    EXPECT_EQ(Vector4::Lerp(Vector4::zero, a, 2.0f), a);
    // Unclamped t = 2 doubles a, whereas Lerp with the same t stops at a.
    EXPECT_EQ(Vector4::LerpUnclamped(Vector4::zero, a, 2.0f), a * 2.0f);
    EXPECT_EQ(Vector4::MoveTowards(Vector4::zero, a, 100.0f), a);
    // a is about 5.48 long, so a step of 1 stops short and leaves a vector of length 1.
    EXPECT_NEAR(Vector4::MoveTowards(Vector4::zero, a, 1.0f).magnitude(), 1.0f, 1e-6f);
    EXPECT_EQ(a[3], 4.0f);
}

}  // namespace
}  // namespace engine
