/*
 * Checks the scalar helpers of Mathf against results small enough to work out by hand. The tests
 * share no state, and those that loop over a table stream the input into the failure message. Only
 * the damping test carries values between calls, because SmoothDamp updates the velocity it is
 * given and needs it back on the next frame.
 */
#include "engine/math/mathf.h"

#include <gtest/gtest.h>

namespace engine
{
namespace
{

TEST(MathfTest, ClampAndLerpFamily)
{
    EXPECT_EQ(Mathf::Clamp(5.0f, 0.0f, 3.0f), 3.0f);
    EXPECT_EQ(Mathf::Clamp(-1.0f, 0.0f, 3.0f), 0.0f);
    EXPECT_EQ(Mathf::Clamp(7, 1, 4), 4);
    EXPECT_EQ(Mathf::Clamp01(1.5f), 1.0f);

    EXPECT_FLOAT_EQ(Mathf::Lerp(2.0f, 4.0f, 0.25f), 2.5f);
    EXPECT_FLOAT_EQ(Mathf::Lerp(2.0f, 4.0f, 3.0f), 4.0f);
    EXPECT_FLOAT_EQ(Mathf::Lerp(2.0f, 4.0f, -3.0f), 2.0f);
    EXPECT_FLOAT_EQ(Mathf::LerpUnclamped(2.0f, 4.0f, 3.0f), 8.0f);
    EXPECT_FLOAT_EQ(Mathf::LerpUnclamped(2.0f, 4.0f, -1.0f), 0.0f);

    EXPECT_FLOAT_EQ(Mathf::InverseLerp(2.0f, 4.0f, 3.5f), 0.75f);
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(2.0f, 4.0f, 10.0f), 1.0f);
    // The ends may be reversed: (3.5 - 4) / (2 - 4) = 0.25.
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(4.0f, 2.0f, 3.5f), 0.25f);
    EXPECT_EQ(Mathf::InverseLerp(2.0f, 2.0f, 2.0f), 0.0f);  // no division by zero
}

TEST(MathfTest, RepeatAndPingPongWrapNegativeValues)
{
    struct Case
    {
        float t, length, repeat, pingPong;
    };
    // Repeat wraps by floor, so -0.5 becomes -0.5 + 2 = 1.5, where fmod would give -0.5. PingPong
    // has a period of twice the length: 2.5 is on the way back, giving 4 - 2.5 = 1.5.
    const Case cases[] = {
        {0.5f, 2.0f, 0.5f, 0.5f},  {2.5f, 2.0f, 0.5f, 1.5f},  {3.5f, 2.0f, 1.5f, 0.5f},
        {-0.5f, 2.0f, 1.5f, 0.5f}, {-2.5f, 2.0f, 1.5f, 1.5f}, {4.0f, 2.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        EXPECT_NEAR(Mathf::Repeat(c.t, c.length), c.repeat, 1e-6f) << "t = " << c.t;
        EXPECT_NEAR(Mathf::PingPong(c.t, c.length), c.pingPong, 1e-6f) << "t = " << c.t;
    }
}

TEST(MathfTest, AnglesTakeTheShorterWayRound)
{
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(350.0f, 10.0f), 20.0f);
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(10.0f, 350.0f), -20.0f);
    // Half a turn is the tie between both ways round, and it comes out positive.
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(0.0f, 180.0f), 180.0f);
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(720.0f, 45.0f), 45.0f);
    // The result is not wrapped: 350 + 20 * 0.5 gives 360, not 0.
    EXPECT_FLOAT_EQ(Mathf::LerpAngle(350.0f, 10.0f, 0.5f), 360.0f);
    EXPECT_FLOAT_EQ(Mathf::LerpAngle(350.0f, 10.0f, 2.0f), 370.0f);  // t clamped to 1
    EXPECT_FLOAT_EQ(Mathf::MoveTowardsAngle(350.0f, 10.0f, 5.0f), 355.0f);
    // The step exceeds the 20 degrees left, so the target comes back as given, 10 rather than 370.
    EXPECT_FLOAT_EQ(Mathf::MoveTowardsAngle(350.0f, 10.0f, 50.0f), 10.0f);
}

TEST(MathfTest, MoveTowardsNeverOvershoots)
{
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(0.0f, 10.0f, 3.0f), 3.0f);
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(0.0f, -10.0f, 3.0f), -3.0f);
    EXPECT_EQ(Mathf::MoveTowards(9.0f, 10.0f, 3.0f), 10.0f);
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(5.0f, 10.0f, -1.0f), 4.0f);  // negative delta moves away
}

TEST(MathfTest, SignOfZeroIsPositiveAndRoundingGoesToEven)
{
    EXPECT_EQ(Mathf::Sign(0.0f), 1.0f);
    EXPECT_EQ(Mathf::Sign(-0.0f), 1.0f);
    EXPECT_EQ(Mathf::Sign(-2.0f), -1.0f);
    struct Case
    {
        float v;
        int rounded;
    };
    // Ties go to the even neighbour, so 2.5 gives 2 where std::round would give 3. Round may
    // return -0.0 for -0.4, which still compares equal to 0.
    for (const Case c : {Case{2.5f, 2}, Case{3.5f, 4}, Case{-2.5f, -2}, Case{2.51f, 3}, Case{-0.4f, 0}})
    {
        EXPECT_EQ(Mathf::RoundToInt(c.v), c.rounded) << c.v;
        EXPECT_EQ(Mathf::Round(c.v), static_cast<float>(c.rounded)) << c.v;
    }
    EXPECT_EQ(Mathf::FloorToInt(-1.5f), -2);
    EXPECT_EQ(Mathf::CeilToInt(-1.5f), -1);
}

TEST(MathfTest, ApproximatelyIsRelative)
{
    EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0f + 1e-7f));
    EXPECT_FALSE(Mathf::Approximately(1.0f, 1.0001f));
    // The tolerance grows with the operands: 0.5 passes at a million, while 0.0001 fails at 1.
    EXPECT_TRUE(Mathf::Approximately(1e6f, 1e6f + 0.5f));
    EXPECT_TRUE(Mathf::Approximately(0.0f, 0.0f));
    EXPECT_FALSE(Mathf::Approximately(0.0f, 1e-30f));
}

TEST(MathfTest, SmoothStepEasesBetweenEnds)
{
    EXPECT_FLOAT_EQ(Mathf::SmoothStep(10.0f, 20.0f, 0.0f), 10.0f);
    EXPECT_FLOAT_EQ(Mathf::SmoothStep(10.0f, 20.0f, 0.5f), 15.0f);
    EXPECT_FLOAT_EQ(Mathf::SmoothStep(10.0f, 20.0f, 0.25f), 11.5625f);  // 3t^2 - 2t^3 = 0.15625
    EXPECT_FLOAT_EQ(Mathf::SmoothStep(10.0f, 20.0f, 2.0f), 20.0f);
}

TEST(MathfTest, SmoothDampConvergesWithoutOvershootAndHonoursMaxSpeed)
{
    float value = 0.0f;
    float velocity = 0.0f;
    float previous = value;
    for (int frame = 0; frame < 120; ++frame)
    {
        // 120 frames of 1/60 s make two seconds, well beyond the 0.3 s smoothing time.
        value = Mathf::SmoothDamp(value, 10.0f, velocity, 0.3f, Mathf::Infinity, 1.0f / 60.0f);
        ASSERT_LE(value, 10.0f);
        ASSERT_GE(value, previous);  // monotonic approach
        previous = value;
    }
    EXPECT_NEAR(value, 10.0f, 0.01f);

    // With a speed limit of 2 units/s, one second covers at most about 2 units.
    value = 0.0f;
    // Cleared so that speed left from the first run cannot affect the distance covered.
    velocity = 0.0f;
    for (int frame = 0; frame < 60; ++frame)
    {
        value = Mathf::SmoothDamp(value, 100.0f, velocity, 0.1f, 2.0f, 1.0f / 60.0f);
    }
    // The lower bound leaves room for speeding up from rest.
    EXPECT_GT(value, 1.5f);
    EXPECT_LT(value, 2.1f);

    // Already at the target with a zero step: stays put, no NaN.
    value = Mathf::SmoothDamp(5.0f, 5.0f, velocity, 0.1f, Mathf::Infinity, 0.0f);
    EXPECT_EQ(value, 5.0f);
    // The velocity entered this call nonzero from the loop above, so the call itself must have
    // cleared it.
    EXPECT_EQ(velocity, 0.0f);
}

TEST(MathfTest, ConstantsMatchTheirDefinitions)
{
    EXPECT_FLOAT_EQ(180.0f * Mathf::Deg2Rad, Mathf::PI);
    EXPECT_FLOAT_EQ(Mathf::PI * Mathf::Rad2Deg, 180.0f);
    EXPECT_GT(Mathf::Epsilon, 0.0f);
    // This bound lies below the smallest normal float, so Epsilon must be denormal and is no use
    // as a general rounding tolerance.
    EXPECT_LT(Mathf::Epsilon, 1e-44f);
}

}  // namespace
}  // namespace engine
