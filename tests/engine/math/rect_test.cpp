/*
 * Checks a rectangle stored as position plus size against hand-computed numbers: derived edges,
 * setters, containment, overlap and mapping to and from normalised coordinates. The cases share no
 * state. Each one builds its own rectangle as x, y, width, height, so a maximum edge is the
 * position plus the size.
 */
#include "engine/math/rect.h"

#include <gtest/gtest.h>

namespace engine
{
namespace
{

TEST(RectTest, EdgesCentreAndMinMaxRect)
{
    const Rect r{1.0f, 2.0f, 4.0f, 6.0f};
    EXPECT_EQ(r.xMin(), 1.0f);
    EXPECT_EQ(r.yMin(), 2.0f);
    EXPECT_EQ(r.xMax(), 5.0f);
    EXPECT_EQ(r.yMax(), 8.0f);
    EXPECT_EQ(r.center(), Vector2(3.0f, 5.0f));
    EXPECT_EQ(r.size(), Vector2(4.0f, 6.0f));
    EXPECT_EQ(r.position(), Vector2(1.0f, 2.0f));
    EXPECT_EQ(Rect::MinMaxRect(1.0f, 2.0f, 5.0f, 8.0f), r);
    EXPECT_EQ(Rect(Vector2(1.0f, 2.0f), Vector2(4.0f, 6.0f)), r);
}

TEST(RectTest, SettersKeepTheOppositeEdge)
{
    Rect r{0.0f, 0.0f, 10.0f, 10.0f};
    // The right edge stays at 10, so the width drops to 10 - 4 = 6.
    r.SetXMin(4.0f);
    EXPECT_EQ(r, Rect(4.0f, 0.0f, 6.0f, 10.0f));
    r.SetYMax(3.0f);
    EXPECT_EQ(r, Rect(4.0f, 0.0f, 6.0f, 3.0f));
    // Centring moves without resizing: half of 6 by 3 puts the corner at (-3, -1.5).
    r.SetCenter({0.0f, 0.0f});
    EXPECT_EQ(r, Rect(-3.0f, -1.5f, 6.0f, 3.0f));
}

TEST(RectTest, ContainsIncludesMinimumEdgesOnly)
{
    const Rect r{0.0f, 0.0f, 2.0f, 1.0f};
    struct Case
    {
        Vector2 p;
        bool inside;
    };
    const Case cases[] = {{{0.0f, 0.0f}, true},  {{1.0f, 0.5f}, true},    {{2.0f, 0.5f}, false},
                          {{1.0f, 1.0f}, false}, {{-0.01f, 0.5f}, false}, {{1.999f, 0.999f}, true}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(r.Contains(c.p), c.inside) << c.p;
    }
}

TEST(RectTest, OverlapsNeedsSharedInterior)
{
    const Rect r{0.0f, 0.0f, 2.0f, 2.0f};
    EXPECT_TRUE(r.Overlaps({1.0f, 1.0f, 2.0f, 2.0f}));
    EXPECT_TRUE(r.Overlaps({0.5f, 0.5f, 0.5f, 0.5f}));   // inside
    EXPECT_FALSE(r.Overlaps({2.0f, 0.0f, 1.0f, 1.0f}));  // touching edge
    EXPECT_FALSE(r.Overlaps({3.0f, 3.0f, 1.0f, 1.0f}));
    const Rect inverted{3.0f, 3.0f, -2.0f, -2.0f};  // spans [1, 3] once turned round
    EXPECT_FALSE(r.Overlaps(inverted));
    // Once reordered, [1, 3] shares [1, 2] with r on both axes.
    EXPECT_TRUE(r.Overlaps(inverted, true));
}

TEST(RectTest, NormalizedCoordinates)
{
    const Rect r{10.0f, 20.0f, 100.0f, 50.0f};
    // 10 + 0.5 * 100 = 60 and 20 + 1 * 50 = 70.
    EXPECT_EQ(r.NormalizedToPoint({0.5f, 1.0f}), Vector2(60.0f, 70.0f));
    EXPECT_EQ(r.PointToNormalized({35.0f, 20.0f}), Vector2(0.25f, 0.0f));
    // Unclamped this would be (4.9, -0.5).
    EXPECT_EQ(r.PointToNormalized({500.0f, -5.0f}), Vector2(1.0f, 0.0f));  // clamped
}

}  // namespace
}  // namespace engine
