/*
 * Drives a line renderer component attached to a fresh object and checks both its stored state and
 * the geometry built from it. Points, width curve, multiplier, end colours, loop flag and space
 * setting go in through setters; WorldPositions and BuildLineRibbon then turn them into world
 * points and a triangle strip for a given viewer position. The renderer belongs to the fixture's
 * world, so the raw pointer is good for the length of one test. Width and colour are looked up by
 * distance along the line, not by point index, and several expected numbers below depend on that.
 */
#include "engine/render/line_renderer.h"

#include <gtest/gtest.h>

#include "engine/platform/log.h"
#include "engine/render/render_list.h"
#include "engine/runtime/world.h"
#include "engine/scene/transform.h"

namespace
{
using engine::LineRenderer;
using engine::Vector3;

class LineRendererTest : public ::testing::Test
{
protected:
    engine::World world;
    LineRenderer* line = nullptr;
    void SetUp() override { line = world.CreateGameObject("Route")->AddComponent<LineRenderer>(); }
};

TEST_F(LineRendererTest, PositionsFollowTheCount)
{
    EXPECT_EQ(line->positionCount(), 0);
    line->SetPositionCount(3);
    EXPECT_EQ(line->GetPosition(2), Vector3::zero);
    line->SetPosition(1, {1, 2, 3});
    EXPECT_EQ(line->GetPosition(1), Vector3(1, 2, 3));

    // Out of range: reported, nothing changes, reads give zero.
    int errors = 0;
    // Counts error-level messages while the bad calls run. The lambda holds a reference to the
    // local counter, so the previous sink has to be put back before this test returns. Two writes
    // and one read are out of range, hence three errors.
    auto previous = engine::Log::SetSink(
        [&](engine::LogLevel level, std::string_view)
        {
            errors += level == engine::LogLevel::Error;
            return true;
        });
    line->SetPosition(3, {9, 9, 9});
    line->SetPosition(-1, {9, 9, 9});
    EXPECT_EQ(line->GetPosition(5), Vector3::zero);
    engine::Log::SetSink(previous);
    EXPECT_EQ(errors, 3);
    EXPECT_EQ(line->positionCount(), 3);

    // Shrinking drops points from the end and keeps the rest, so points 0 and 1 survive.
    // SetPositions replaces the whole list and sets the count to its size, and a negative count
    // ends up as zero.
    line->SetPositionCount(2);
    EXPECT_EQ(line->GetPositions(), (std::vector<Vector3>{{0, 0, 0}, {1, 2, 3}}));
    line->SetPositions({{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}});
    EXPECT_EQ(line->positionCount(), 4);
    EXPECT_EQ(line->GetPosition(3), Vector3(4, 0, 0));
    line->SetPositionCount(-2);
    EXPECT_EQ(line->positionCount(), 0);
}

TEST_F(LineRendererTest, WidthComesFromTheCurveTimesTheMultiplier)
{
    EXPECT_FLOAT_EQ(line->startWidth(), 1.0f);
    line->SetStartWidth(0.2f);
    line->SetEndWidth(0.1f);
    EXPECT_FLOAT_EQ(line->startWidth(), 0.2f);
    EXPECT_FLOAT_EQ(line->endWidth(), 0.1f);
    // Halfway between the ends: (0.2 + 0.1) / 2 = 0.15. The multiplier of 2 set next doubles that
    // to 0.3.
    EXPECT_NEAR(line->WidthAt(0.5f), 0.15f, 1e-6f);

    line->SetWidthMultiplier(2);
    EXPECT_NEAR(line->WidthAt(0.5f), 0.3f, 1e-6f);
    // Setting an end keeps the multiplier and the other end.
    line->SetEndWidth(0.6f);
    // The end setters take the final width, with the multiplier already included: 0.6 in gives 0.6
    // out at multiplier 2. The start stays at 0.2 * 2 = 0.4.
    EXPECT_FLOAT_EQ(line->widthMultiplier(), 2.0f);
    EXPECT_NEAR(line->startWidth(), 0.4f, 1e-6f);
    EXPECT_NEAR(line->endWidth(), 0.6f, 1e-6f);

    // A curve that swells in the middle; outside [0, 1] the end values hold.
    line->SetWidthMultiplier(0.5f);
    // The curve climbs from 0 to 1 over the first half and then holds 1. At t = 0.25 it gives 0.5,
    // times the multiplier 0.5 is 0.25; at t = 1 it gives 1 * 0.5 = 0.5.
    line->SetWidthCurve(engine::Curve::Linear(0, 0, 0.5f, 1));
    struct Case
    {
        float t, width;
    } cases[] = {{0, 0}, {0.25f, 0.25f}, {0.5f, 0.5f}, {1, 0.5f}, {-1, 0}};
    for (Case c : cases)
        EXPECT_NEAR(line->WidthAt(c.t), c.width, 1e-5f) << c.t;
}

TEST_F(LineRendererTest, RibbonFacesTheViewerWithWidthAlongTheLength)
{
    // Uneven spacing: the middle point sits at a quarter of the length.
    line->SetPositions({{0, 0, 0}, {1, 0, 0}, {4, 0, 0}});
    line->SetWidthCurve(engine::Curve::Linear(0, 0.4f, 1, 0.0f));
    line->SetStartColor(engine::Color::white);
    line->SetEndColor(engine::Color::black);

    const engine::LineDraw ribbon = engine::BuildLineRibbon(*line, {2, 10, 0});
    ASSERT_EQ(ribbon.strip.size(), 6u);
    // Seen from above, the ribbon spreads along z, half the width to each side.
    const float widths[] = {0.4f, 0.3f, 0.0f};
    for (size_t i = 0; i < 3; ++i)
    {
        // Each line point yields two neighbouring strip vertices, one per edge, so point i owns
        // vertices 2i and 2i + 1. Their distance is the full width: at a quarter of the length 0.4
        // * (1 - 0.25) = 0.3.
        const Vector3 a = ribbon.strip[2 * i].position;
        const Vector3 b = ribbon.strip[2 * i + 1].position;
        EXPECT_NEAR(Vector3::Distance(a, b), widths[i], 1e-4f) << i;
        EXPECT_NEAR(a.y, 0.0f, 1e-4f);
        EXPECT_NEAR(a.x, b.x, 1e-4f);
        EXPECT_NEAR(a.z + b.z, 0.0f, 1e-4f);
    }
    // Vertex 2 belongs to the middle point, a quarter of the way from white to black, so red is
    // 0.75. By index it would have been 0.5.
    EXPECT_NEAR(ribbon.strip[2].color.r, 0.75f, 1e-4f);
    EXPECT_EQ(ribbon.strip[5].color, engine::Color::black);

    // A single point has no direction to spread across, so the strip is empty.
    line->SetPositionCount(1);
    EXPECT_TRUE(engine::BuildLineRibbon(*line, {0, 10, 0}).strip.empty());
}

TEST_F(LineRendererTest, LocalSpacePointsFollowTheTransform)
{
    line->transform().SetPosition({10, 0, 0});
    line->transform().SetLocalScale({2, 2, 2});
    line->SetPositions({{0, 0, 0}, {1, 0, 0}});
    // World space is the default: the points are used as given and the transform is ignored. In
    // local space, x = 1 is scaled by 2 and moved by 10, giving 12.
    EXPECT_EQ(line->WorldPositions()[1], Vector3(1, 0, 0));
    line->SetUseWorldSpace(false);
    EXPECT_EQ(line->WorldPositions()[0], Vector3(10, 0, 0));
    EXPECT_EQ(line->WorldPositions()[1], Vector3(12, 0, 0));
}

TEST_F(LineRendererTest, LoopClosesTheRibbon)
{
    line->SetPositions({{0, 0, 0}, {1, 0, 0}, {1, 0, 1}});
    line->SetLoop(true);
    const engine::LineDraw ribbon = engine::BuildLineRibbon(*line, {0, 10, 0});
    // Closing the loop adds a fourth pair at the first point: (3 + 1) * 2 = 8 vertices.
    ASSERT_EQ(ribbon.strip.size(), 8u);
    // The two edge vertices lie evenly around their point, so their sum is twice that point. The
    // first point is the origin, so the sum must vanish.
    EXPECT_LT(Vector3::Distance(ribbon.strip[6].position + ribbon.strip[7].position, Vector3::zero), 1e-4f);
}
}  // namespace
