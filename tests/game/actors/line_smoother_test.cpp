#include "game/actors/line_smoother.h"

#include <gtest/gtest.h>

#include <cmath>

using engine::Vector3;

namespace
{
void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-5f)
{
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(LineSmoother, SmallInputs)
{
    EXPECT_TRUE(LineSmoother::SmoothLine({}, 0.275f).empty());

    const auto one = LineSmoother::SmoothLine({{1, 2, 3}}, 0.275f);
    ASSERT_EQ(one.size(), 1u);
    ExpectNear(one[0], {1, 2, 3});

    // 0.5 / 0.275 truncates to 1: no curve point between the two.
    const auto close = LineSmoother::SmoothLine({{0, 0.15f, 0}, {0.5f, 0.15f, 0}}, 0.275f);
    ASSERT_EQ(close.size(), 2u);

    // 0.6 / 0.275 truncates to 2: one curve point at t = 0.5, half-way along a straight pair.
    const auto far = LineSmoother::SmoothLine({{0, 0.15f, 0}, {0.6f, 0.15f, 0}}, 0.275f);
    ASSERT_EQ(far.size(), 3u);
    ExpectNear(far[0], {0, 0.15f, 0});
    ExpectNear(far[1], {0.3f, 0.15f, 0});
    ExpectNear(far[2], {0.6f, 0.15f, 0});

    // Three points: every input kept, curve points between the far pair only.
    const auto three = LineSmoother::SmoothLine({{0, 0, 0}, {0.2f, 0, 0}, {1.2f, 0, 1.0f}}, 0.275f);
    const int m = static_cast<int>(std::sqrt(2.0f) / 0.275f);
    ASSERT_EQ(three.size(), static_cast<size_t>(3 + m - 1));
    ExpectNear(three[0], {0, 0, 0});
    ExpectNear(three[1], {0.2f, 0, 0});
    ExpectNear(three.back(), {1.2f, 0, 1.0f});
}

TEST(LineSmoother, KeepsInputsAndAddsSmoothPointsBetweenFarNeighbours)
{
    // A route with a duplicate at the end, as drawing leaves it.
    const std::vector<Vector3> route = {
        {0, 0.15f, 0}, {1, 0.15f, 0}, {1.5f, 0.15f, 1}, {3, 0.15f, 1}, {3, 0.15f, 1}};
    const auto out = LineSmoother::SmoothLine(route, 0.275f);
    size_t expected = route.size();
    for (size_t i = 0; i + 1 < route.size(); ++i)
    {
        const int m = static_cast<int>(Vector3::Distance(route[i], route[i + 1]) / 0.275f);
        if (m >= 2)
            expected += static_cast<size_t>(m - 1);
    }
    ASSERT_EQ(out.size(), expected);
    // Inputs appear in order and unchanged; everything between stays near the polyline.
    size_t next = 0;
    for (const Vector3& p : out)
    {
        if (next < route.size() && Vector3::Distance(p, route[next]) < 1e-6f)
            ++next;
        EXPECT_NEAR(p.y, 0.15f, 1e-5f);
        EXPECT_GT(p.x, -0.3f);
        EXPECT_LT(p.x, 3.3f);
    }
    EXPECT_EQ(next, route.size());
    // The smoothed curve bends through the corner rather than along the chord's straight line.
    const auto corner = LineSmoother::SmoothLine({{0, 0, 0}, {2, 0, 0}, {2, 0, 2}}, 0.5f);
    bool leftChord = false;
    for (const Vector3& p : corner)
        if (p.x > 0.1f && p.x < 1.9f && std::abs(p.z) > 1e-3f)
            leftChord = true;
    EXPECT_TRUE(leftChord);
}

TEST(LineSmoother, BadSegmentSizeKeepsTheInput)
{
    const std::vector<Vector3> route = {{0, 0, 0}, {5, 0, 0}};
    EXPECT_EQ(LineSmoother::SmoothLine(route, 0.0f).size(), 2u);
    EXPECT_EQ(LineSmoother::SmoothLine(route, -1.0f).size(), 2u);
}
}  // namespace
