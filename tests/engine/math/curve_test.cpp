#include "engine/math/curve.h"

#include <gtest/gtest.h>

#include "engine/math/mathf.h"

namespace engine
{
namespace
{

TEST(CurveTest, EmptyAndSingleKeyCurves)
{
    const Curve empty;
    EXPECT_EQ(empty.Evaluate(0.0f), 0.0f);
    EXPECT_EQ(empty.Evaluate(3.0f), 0.0f);
    EXPECT_EQ(empty.length(), 0);
    const Curve single{Keyframe{2.0f, 7.0f, 5.0f, 5.0f}};
    for (const float t : {-10.0f, 2.0f, 2.5f, 100.0f})
    {
        EXPECT_EQ(single.Evaluate(t), 7.0f) << t;
    }
}

TEST(CurveTest, HermiteValuesWorkedByHand)
{
    // Flat tangents: the smoothstep basis h01(s) = 3s^2 - 2s^3.
    const Curve flat{Keyframe{0.0f, 0.0f}, Keyframe{1.0f, 1.0f}};
    EXPECT_FLOAT_EQ(flat.Evaluate(0.5f), 0.5f);
    EXPECT_FLOAT_EQ(flat.Evaluate(0.25f), 0.15625f);

    // Tangents are slopes per unit time, scaled by the interval (here 2): m0 = 2 * 2 = 4.
    // At s = 0.5: h10 = 0.125 -> 0.5, h01 = 0.5 -> 0.5; total 1.0 (0.75 if unscaled).
    // At s = 0.25: h10 = 0.140625 -> 0.5625, h01 = 0.15625; total 0.71875.
    const Curve sloped{Keyframe{0.0f, 0.0f, 0.0f, 2.0f}, Keyframe{2.0f, 1.0f, 0.0f, 0.0f}};
    EXPECT_FLOAT_EQ(sloped.Evaluate(1.0f), 1.0f);
    EXPECT_FLOAT_EQ(sloped.Evaluate(0.5f), 0.71875f);

    // The right key's in-tangent: h11(0.5) = -0.125, times m1 = 3 * 1.
    const Curve inTangent{Keyframe{0.0f, 0.0f}, Keyframe{1.0f, 0.0f, 3.0f, 0.0f}};
    EXPECT_FLOAT_EQ(inTangent.Evaluate(0.5f), -0.375f);

    // Only the left key's out- and the right key's in-tangent matter for a segment.
    const Curve ignored{Keyframe{0.0f, 0.0f, 100.0f, 2.0f}, Keyframe{2.0f, 1.0f, 0.0f, -100.0f}};
    EXPECT_FLOAT_EQ(ignored.Evaluate(1.0f), 1.0f);

    // Keys are hit exactly, and several segments are picked correctly.
    const Curve three{Keyframe{0.0f, 1.0f}, Keyframe{1.0f, 3.0f}, Keyframe{3.0f, -1.0f}};
    EXPECT_EQ(three.Evaluate(1.0f), 3.0f);
    EXPECT_FLOAT_EQ(three.Evaluate(2.0f), 1.0f);  // midpoint of the flat second segment
}

TEST(CurveTest, HoldsEndValuesOutsideTheKeys)
{
    const Curve c{Keyframe{1.0f, 5.0f, 3.0f, 3.0f}, Keyframe{2.0f, 9.0f, 3.0f, 3.0f}};
    EXPECT_EQ(c.Evaluate(0.0f), 5.0f);
    EXPECT_EQ(c.Evaluate(-100.0f), 5.0f);
    EXPECT_EQ(c.Evaluate(2.0f), 9.0f);
    EXPECT_EQ(c.Evaluate(50.0f), 9.0f);
}

TEST(CurveTest, InfiniteTangentMakesAStep)
{
    const Curve step{Keyframe{0.0f, 1.0f, 0.0f, Mathf::Infinity}, Keyframe{1.0f, 4.0f},
                     Keyframe{2.0f, 0.0f, Mathf::Infinity, 0.0f}};
    EXPECT_EQ(step.Evaluate(0.0f), 1.0f);
    EXPECT_EQ(step.Evaluate(0.999f), 1.0f);
    EXPECT_EQ(step.Evaluate(1.0f), 4.0f);
    EXPECT_EQ(step.Evaluate(1.5f), 4.0f);  // the right key's infinite in-tangent also steps
    EXPECT_EQ(step.Evaluate(2.0f), 0.0f);
}

TEST(CurveTest, FactoryCurves)
{
    const Curve line = Curve::Linear(1.0f, 10.0f, 3.0f, 20.0f);
    EXPECT_FLOAT_EQ(line.Evaluate(1.5f), 12.5f);
    EXPECT_FLOAT_EQ(line.Evaluate(2.0f), 15.0f);
    EXPECT_EQ(line.Evaluate(0.0f), 10.0f);
    EXPECT_EQ(line.keys()[0].outTangent, 5.0f);
    EXPECT_EQ(line.keys()[1].inTangent, 5.0f);

    const Curve ease = Curve::EaseInOut(0.0f, 0.0f, 2.0f, 10.0f);
    EXPECT_FLOAT_EQ(ease.Evaluate(1.0f), 5.0f);
    EXPECT_FLOAT_EQ(ease.Evaluate(0.5f), 1.5625f);  // smoothstep(0.25) * 10
    EXPECT_EQ(Curve::Constant(0.0f, 4.0f, 3.0f).Evaluate(2.5f), 3.0f);

    EXPECT_EQ(Curve::Linear(1.0f, 2.0f, 1.0f, 8.0f).length(), 1);  // degenerate range
    EXPECT_EQ(Curve::EaseInOut(1.0f, 2.0f, 1.0f, 8.0f).Evaluate(5.0f), 2.0f);
}

TEST(CurveTest, KeysStaySortedThroughEdits)
{
    Curve c;
    EXPECT_EQ(c.AddKey(Keyframe{2.0f, 20.0f}), 0);
    EXPECT_EQ(c.AddKey(Keyframe{0.0f, 0.0f}), 0);
    EXPECT_EQ(c.AddKey(Keyframe{1.0f, 10.0f}), 1);
    EXPECT_EQ(c.AddKey(Keyframe{1.0f, 99.0f}), -1);  // time taken: nothing changes
    ASSERT_EQ(c.length(), 3);
    EXPECT_EQ(c[1].value, 10.0f);

    // Moving onto a taken time keeps the old time; otherwise the key is re-sorted.
    EXPECT_EQ(c.MoveKey(0, Keyframe{2.0f, -1.0f}), 0);
    EXPECT_EQ(c[0], Keyframe(0.0f, -1.0f));
    EXPECT_EQ(c.MoveKey(0, Keyframe{5.0f, 50.0f}), 2);
    EXPECT_EQ(c[0].time, 1.0f);
    EXPECT_EQ(c[2].time, 5.0f);
    EXPECT_EQ(c.MoveKey(7, Keyframe{}), -1);

    c.RemoveKey(0);
    c.RemoveKey(10);  // ignored
    ASSERT_EQ(c.length(), 2);
    EXPECT_EQ(c[0].time, 2.0f);

    c.SetKeys({Keyframe{3.0f, 1.0f}, Keyframe{1.0f, 2.0f}, Keyframe{3.0f, 9.0f}});
    ASSERT_EQ(c.length(), 2);
    EXPECT_EQ(c[0].time, 1.0f);
    EXPECT_EQ(c[1].value, 1.0f);  // of duplicate times the first given wins
}

TEST(CurveTest, AddKeyByValueSmoothsTheNewKey)
{
    Curve c{Keyframe{0.0f, 0.0f}, Keyframe{2.0f, 2.0f}};
    const int i = c.AddKey(1.0f, 5.0f);
    ASSERT_EQ(i, 1);
    // Slopes 5 to the left and -3 to the right average to 1.
    EXPECT_FLOAT_EQ(c[1].inTangent, 1.0f);
    EXPECT_FLOAT_EQ(c[1].outTangent, 1.0f);
    EXPECT_EQ(c[0].outTangent, 0.0f);  // neighbours untouched
    EXPECT_EQ(c.AddKey(1.0f, 7.0f), -1);
    Curve lone;
    EXPECT_EQ(lone.AddKey(3.0f, 4.0f), 0);
    EXPECT_EQ(lone[0].inTangent, 0.0f);
}

TEST(CurveTest, SmoothTangentsBlendsNeighbourSlopes)
{
    // Left slope (0 -> 2 over 1) is 2, right slope (2 -> 0 over 2) is -1.
    const Curve base{Keyframe{0.0f, 0.0f}, Keyframe{1.0f, 2.0f}, Keyframe{3.0f, 0.0f}};
    struct Case
    {
        int index;
        float weight;
        float slope;
    };
    const Case cases[] = {
        {1, 0.0f, 0.5f},    // average
        {1, 1.0f, 2.0f},    // all left
        {1, -1.0f, -1.0f},  // all right
        {1, 0.5f, 1.25f},   // 0.75 * 2 + 0.25 * -1
        {0, 0.0f, 2.0f},    // end keys follow their only segment
        {2, 0.7f, -1.0f},
    };
    for (const Case& c : cases)
    {
        Curve curve = base;
        curve.SmoothTangents(c.index, c.weight);
        EXPECT_FLOAT_EQ(curve[c.index].inTangent, c.slope) << c.index << " " << c.weight;
        EXPECT_FLOAT_EQ(curve[c.index].outTangent, c.slope) << c.index << " " << c.weight;
    }
    // Smoothing every key of a straight line leaves it straight.
    Curve line{Keyframe{0.0f, 0.0f}, Keyframe{1.0f, 3.0f}, Keyframe{4.0f, 12.0f}};
    for (int k = 0; k < line.length(); ++k)
    {
        line.SmoothTangents(k, 0.0f);
    }
    EXPECT_FLOAT_EQ(line.Evaluate(2.5f), 7.5f);
    Curve one{Keyframe{0.0f, 1.0f, 4.0f, 4.0f}};
    one.SmoothTangents(0, 0.0f);  // needs two keys: no change
    EXPECT_EQ(one[0].inTangent, 4.0f);
}

TEST(CurveTest, WrapModesRepeatTheKeyRange)
{
    Curve c = Curve::Linear(0.0f, 0.0f, 2.0f, 2.0f);
    c.SetPostWrapMode(CurveWrapMode::LOOP);
    EXPECT_FLOAT_EQ(c.Evaluate(2.5f), 0.5f);
    EXPECT_FLOAT_EQ(c.Evaluate(5.0f), 1.0f);
    c.SetPostWrapMode(CurveWrapMode::PING_PONG);
    EXPECT_FLOAT_EQ(c.Evaluate(2.5f), 1.5f);
    c.SetPreWrapMode(CurveWrapMode::LOOP);
    EXPECT_FLOAT_EQ(c.Evaluate(-0.5f), 1.5f);
    EXPECT_EQ(c.Evaluate(-0.5f), c.Evaluate(1.5f));
}

}  // namespace
}  // namespace engine
