// Splines: points on a straight spline (a table), continuity at a junction per mode, the closed
// loop, length-uniform evaluation within a tolerance, editing, a spline with too few points, and
// the drawer's and placer's sampling.
#include "gameplay_kit/splines/spline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/world/world_fixture.h"
#include "engine/content/resources.h"
#include "engine/platform/log.h"
#include "engine/render/line_renderer.h"
#include "engine/setup/engine_setup.h"
#include "gameplay_kit/splines/spline_users.h"

using engine::Vector3;
using VXGameplay::BezierControlPointMode;
using VXGameplay::Spline;

namespace
{
// Compares by straight-line distance, not axis by axis, so one tolerance covers the whole vector.
// The check is "at most", so a tolerance of 0 still passes but demands equal points.
void ExpectNear(const Vector3& a, const Vector3& b, float tolerance, const std::string& what)
{
    EXPECT_LE(Vector3::Distance(a, b), tolerance) << what << ": (" << a.x << ", " << a.y << ", " << a.z
                                                  << ") vs (" << b.x << ", " << b.y << ", " << b.z << ")";
}

// Builds splines in a test world and keeps a copy of each error message logged while a test runs,
// so that tests can check both what a spline computes and what it complains about.
class SplineTest : public testing_support::WorldTest
{
protected:
    void SetUp() override
    {
        // Component types are registered before the base set-up and before a test adds a Spline,
        // SplineDrawer or SplinePlacer.
        engine::RegisterEngineTypes();
        VXGameplay::RegisterGameplayKitSplineTypes();
        WorldTest::SetUp();
        engine::Log::ResetContentErrorCount();
        errors.clear();
        // The sink holds a pointer to this fixture and writes into `errors`, so it must not
        // outlive the test. The sink it replaces is kept for TearDown to put back.
        previousSink = engine::Log::SetSink(
            [this](engine::LogLevel level, std::string_view message)
            {
                // Lower levels are not recorded, so Reported() cannot be satisfied by a warning or
                // an info line.
                if (level == engine::LogLevel::Error)
                    errors.emplace_back(message);
                return true;
            });
    }
    void TearDown() override
    {
        // Restored before the base tear-down: from here on, messages no longer reach this fixture,
        // whose `errors` is about to be destroyed.
        engine::Log::SetSink(previousSink);
        WorldTest::TearDown();
    }
    // Builds a spline in the order points, modes, distribution. Modes can move handles and so
    // change curve lengths, which is why the distribution is computed last. Junctions without an
    // entry in `modes` keep the mode SetPoints left them with.
    Spline* Make(std::vector<Vector3> points, std::vector<BezierControlPointMode> modes = {})
    {
        engine::GameObject* go = world->CreateGameObject("Spline");
        auto* spline = go->AddComponent<Spline>();
        spline->SetPoints(std::move(points));
        // Junctions are every third control point, so modes[j] belongs to point 3 * j: with seven
        // points, three modes go to points 0, 3 and 6.
        for (size_t j = 0; j < modes.size(); ++j)
            spline->SetControlPointMode(static_cast<int>(j) * 3, modes[j]);
        spline->CalculateDistribution();
        return spline;
    }
    // Searches for a fragment, not the whole message, so the wording around it may change without
    // breaking a test.
    bool Reported(const std::string& part) const
    {
        for (const auto& e : errors)
            if (e.find(part) != std::string::npos)
                return true;
        return false;
    }
    std::vector<std::string> errors;
    engine::Log::Sink previousSink;
};

// The default control points lie evenly on the x axis from 1 to 4, so the expected point is x = 1
// + 3t with t clamped to 0..1.
TEST_F(SplineTest, PointsOfTheDefaultStraightSpline)
{
    auto* spline = world->CreateGameObject("S")->AddComponent<Spline>();
    ASSERT_EQ(spline->CurveCount(), 1) << "a fresh spline resets to one curve";
    struct Case
    {
        float t;
        Vector3 point;
    };
    // For example t 0.25 gives 1 + 0.75 = 1.75, while 1.5 and -0.5 stop at the ends, 4 and 1.
    const Case cases[] = {{0.0f, {1, 0, 0}}, {0.5f, {2.5f, 0, 0}}, {1.0f, {4, 0, 0}},
                          {1.5f, {4, 0, 0}}, {-0.5f, {1, 0, 0}},   {0.25f, {1.75f, 0, 0}}};
    // With one evenly spaced curve the share of the length equals the parameter, so both ways of
    // evaluating must agree on the same table.
    for (bool distributed : {false, true})
    {
        spline->SetDistributedEvaluation(distributed);
        for (const Case& c : cases)
            ExpectNear(spline->GetPoint(c.t), c.point, 1e-3f,
                       "t " + std::to_string(c.t) + (distributed ? " (distributed)" : ""));
    }
    // The derivative of a cubic curve is three times the step between neighbouring control points
    // when they are evenly spaced: 3 * 1 along x.
    ExpectNear(spline->GetVelocity(0.5f), {3, 0, 0}, 1e-4f, "velocity");
}

TEST_F(SplineTest, JunctionModesShapeTheHandlesAroundTheJunction)
{
    // Two curves meeting at point 3 = (3, 0, 0); the in-handle is moved, the out-handle follows.
    const std::vector<Vector3> points{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0},
                                      {4, 1, 0}, {5, 0, 0}, {6, 0, 0}};
    struct Case
    {
        BezierControlPointMode mode;
        Vector3 expectedOutHandle;
    };
    // The in-handle ends at (-1, -0.5, 0) from the junction. Free leaves the out-handle where it
    // was. Mirrored puts it at the opposite offset, (1, 0.5, 0). Aligned takes that opposite
    // direction but keeps the handle's own distance, the square root of 2 from (4, 1, 0) to (3, 0,
    // 0), which lands near (4.265, 0.632, 0).
    const Case cases[] = {
        {BezierControlPointMode::Free, {4, 1, 0}},
        {BezierControlPointMode::Mirrored, {4, 0.5f, 0}},
        {BezierControlPointMode::Aligned,
         Vector3(3, 0, 0) + Vector3(1, 0.5f, 0).normalized() * std::sqrt(2.0f)},
    };
    for (const Case& c : cases)
    {
        Spline* spline = Make(points);
        // The mode is set before the handle moves, because the move is what has to pull the
        // opposite handle along under that mode.
        spline->SetControlPointMode(3, c.mode);
        spline->SetControlPoint(2, {2, -0.5f, 0});
        ExpectNear(spline->GetControlPoint(4), c.expectedOutHandle, 1e-4f,
                   "mode " + std::to_string(static_cast<int>(c.mode)));
        // The arriving side is computed straight from the first curve's four points at its local
        // end, with the moved point 2 read back: 3 * (point 3 - point 2) = (3, 1.5, 0). The
        // leaving side comes from the spline at t 0.5, where the two curves meet.
        const Vector3 in =
            Spline::GetFirstDerivative(points[0], points[1], spline->GetControlPoint(2), points[3], 1);
        const Vector3 out = spline->GetVelocity(0.5f);
        if (c.mode == BezierControlPointMode::Mirrored)
            ExpectNear(in, out, 1e-4f, "mirrored: the velocity is continuous");
        // Only directions are compared, since an aligned pair may differ in length: here the
        // speeds are about 3.35 going in and 4.24 going out.
        if (c.mode == BezierControlPointMode::Aligned)
            ExpectNear(in.normalized(), out.normalized(), 1e-4f, "aligned: the direction is continuous");
    }
}

// The junction moves by (0, 2, 0), and the handles on either side, points 2 and 4, must shift by
// the same amount. Point 1 is attached to junction 0 and has to stay.
TEST_F(SplineTest, MovingAJunctionCarriesItsHandles)
{
    Spline* spline = Make({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}, {6, 0, 0}});
    spline->SetControlPoint(3, {3, 2, 0});
    ExpectNear(spline->GetControlPoint(2), {2, 2, 0}, 1e-6f, "in-handle");
    ExpectNear(spline->GetControlPoint(4), {4, 2, 0}, 1e-6f, "out-handle");
    ExpectNear(spline->GetControlPoint(1), {1, 0, 0}, 1e-6f, "other curve's handle");
}

TEST_F(SplineTest, ClosedLoopWrapsTheEndsTogether)
{
    // The last point starts at (0.5, 0, 0) and the last mode is Free, both unlike the first, so
    // closing the loop has to change them for the checks below to pass.
    Spline* spline =
        Make({{0, 0, 0}, {1, 0, 1}, {2, 0, 1}, {3, 0, 0}, {2, 0, -1}, {1, 0, -1}, {0.5f, 0, 0}},
             {BezierControlPointMode::Mirrored, BezierControlPointMode::Free, BezierControlPointMode::Free});
    spline->SetLoop(true);
    EXPECT_EQ(spline->GetControlPointMode(6), BezierControlPointMode::Mirrored)
        << "the last mode follows the first";
    ExpectNear(spline->GetControlPoint(6), {0, 0, 0}, 1e-6f, "the last junction is the first");
    ExpectNear(spline->GetPoint(0), spline->GetPoint(1), 1e-5f, "t 0 and t 1 meet");
    // Mirrored across the seam: the first out-handle (point 1) mirrors the last in-handle (point 5)
    // through point 0.
    ExpectNear(spline->GetControlPoint(1), {-1, 0, 1}, 1e-5f, "mirrored across the seam");
    // A t just short of 1 samples the last curve arriving at the seam; the looser tolerance allows
    // for the small distance still left to the end.
    ExpectNear(spline->GetVelocity(0), spline->GetVelocity(0.9999f), 0.01f,
               "velocity continuous at the seam");
    // Point 0 goes up by 1, and both handles at the seam must rise with it: point 1 from (-1, 0,
    // 1) to (-1, 1, 1), point 5 from (1, 0, -1) to (1, 1, -1).
    spline->SetControlPoint(0, {0, 1, 0});
    ExpectNear(spline->GetControlPoint(6), {0, 1, 0}, 1e-6f, "moving the first junction moves the last");
    ExpectNear(spline->GetControlPoint(1), {-1, 1, 1}, 1e-6f, "and its handles");
    ExpectNear(spline->GetControlPoint(5), {1, 1, -1}, 1e-6f, "on both sides of the seam");
}

TEST_F(SplineTest, DistributedEvaluationSpacesPointsByLength)
{
    // A short curve (length 1) then a long one (length 9), both straight.
    Spline* spline =
        Make({{0, 0, 0}, {0.25f, 0, 0}, {0.75f, 0, 0}, {1, 0, 0}, {4, 0, 0}, {7, 0, 0}, {10, 0, 0}});
    ASSERT_EQ(spline->SegmentDistribution().size(), 2u);
    // The first curve's share of the length: 1 / (1 + 9).
    EXPECT_NEAR(spline->SegmentDistribution()[0], 0.1f, 1e-3f);
    spline->SetDistributedEvaluation(true);
    const float total = spline->GetLengthApproximately(0, 1, 100);
    EXPECT_NEAR(total, 10.0f, 1e-3f);
    // 2 % of the whole length is the stated tolerance of the approximation.
    for (int i = 0; i <= 10; ++i)
    {
        // Eleven samples, both ends included. With a length of 10 the tolerance is 0.2 units, far
        // tighter than the gap to raw evaluation, which gives x = 1 at t 0.5 where 5 is expected
        // here.
        const float t = static_cast<float>(i) / 10.0f;
        EXPECT_NEAR(spline->GetPoint(t).x, 10.0f * t, 0.02f * total) << "t " << t;
    }
    // Raw evaluation gives each curve an equal part of the parameter whatever its length, so t 0.5
    // falls on the junction at x = 1.
    spline->SetDistributedEvaluation(false);
    EXPECT_NEAR(spline->GetPoint(0.5f).x, 1.0f, 1e-4f) << "raw: half the parameter is the first curve's end";
    // `t` is an output. The target's nearest spot is x = 7, two thirds along the second curve, so
    // the raw parameter is about (1 + 0.667) / 2 = 0.833.
    float t = 0;
    const Vector3 closest = spline->FindClosestPoint({7, 3, 0}, t, 100);
    EXPECT_NEAR(closest.x, 7.0f, 0.1f);
    EXPECT_GT(t, 0.5f);
}

TEST_F(SplineTest, AddingAPointSplitsACurve)
{
    Spline* spline = Make({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
    // Neither index names an existing curve to split, so the count must stay at 4.
    spline->AddPointAtIndex(0);
    spline->AddPointAtIndex(5);
    EXPECT_EQ(spline->ControlPointCount(), 4) << "index 0 and indices past the end add nothing";
    // Splitting adds three control points and one mode: 4 + 3 = 7 points with 3 junctions. On this
    // straight, even curve the halfway point is x = 1.5.
    spline->AddPointAtIndex(1);
    ASSERT_EQ(spline->ControlPointCount(), 7);
    EXPECT_EQ(spline->Modes().size(), 3u);
    ExpectNear(spline->GetControlPoint(3), {1.5f, 0, 0}, 1e-6f, "new junction halfway");
    ExpectNear(spline->GetControlPoint(6), {3, 0, 0}, 1e-6f, "old end kept");
}

TEST_F(SplineTest, TooFewPointsEvaluateToTheFirstAndAreReported)
{
    // One point short of a handle pair and an end: a single curve needs four points. Make() also
    // runs the distribution on this short list, so that step must cope with it as well.
    Spline* spline = Make({{5, 1, 0}, {6, 1, 0}});
    ExpectNear(spline->GetPoint(0.3f), {5, 1, 0}, 0, "first point");
    ExpectNear(spline->GetVelocity(0.3f), Vector3::zero, 0, "no velocity");
    EXPECT_EQ(spline->GetLengthApproximately(0, 1, 100), 0.0f);
    EXPECT_TRUE(Reported("at least 4 control points"));
}

TEST_F(SplineTest, DrawerSamplesAccuracyPlusOnePointsAndNeedsASpline)
{
    Spline* spline = Make({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
    engine::GameObject* go = world->CreateGameObject("Drawer");
    auto* drawer = go->AddComponent<VXGameplay::SplineDrawer>();
    // The spline is assigned before the first frame runs, so this drawer has its source when it
    // starts.
    drawer->m_spline = engine::Handle<Spline>(spline);
    Step();
    ASSERT_NE(drawer->LineRender(), nullptr);
    EXPECT_EQ(drawer->LineRender()->gameObject().name(), "LineRender");
    // The samples are t = i / accuracy for i from 0 to accuracy. The untouched accuracy of 100
    // thus gives 101 positions, with index 100 exactly at t 1.
    EXPECT_EQ(drawer->LineRender()->positionCount(), 101);
    ExpectNear(drawer->LineRender()->GetPosition(100), {3, 0, 0}, 1e-5f, "last sample at t 1");
    drawer->m_accuracy = -1;
    // Called directly to redraw with the new accuracy without depending on what a frame would do.
    // Each call replaces the earlier positions, so the count drops from 101 to 0 and then rises to
    // 1.
    drawer->AddPointsSpline();
    EXPECT_EQ(drawer->LineRender()->positionCount(), 0) << "negative accuracy: no samples";
    drawer->m_accuracy = 0;
    drawer->AddPointsSpline();
    EXPECT_EQ(drawer->LineRender()->positionCount(), 1) << "zero accuracy: the start alone, not t = 0 / 0";

    // Counted after the working drawer has run, so the difference belongs to the drawer without a
    // spline. Three frames are stepped to show that the error is not repeated on later ones.
    const int before = engine::Log::ContentErrorCount();
    world->CreateGameObject("Lonely")->AddComponent<VXGameplay::SplineDrawer>();
    Step(3);
    EXPECT_EQ(engine::Log::ContentErrorCount(), before + 1) << "reported once";
    EXPECT_TRUE(Reported("Spline is null"));
    EXPECT_TRUE(Reported("Lonely"));
}

TEST_F(SplineTest, PlacerPutsDensityCopiesFromTZeroFacingAlong)
{
    Spline* spline = Make({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
    engine::GameObject* go = world->CreateGameObject("Placer");
    // The object stays inactive while its fields are filled in, so the placer does not come alive
    // before it has a spline and a prefab.
    go->SetActive(false);
    auto* placer = go->AddComponent<VXGameplay::SplinePlacer>();
    placer->m_spline = engine::Handle<Spline>(spline);
    placer->m_objectToSpawn = engine::Resources::Load("Prefabs/Toolkit/SplineMarker");
    placer->m_faceDirection = true;
    go->SetActive(true);
    Step();
    // With a density of 3 the copies sit at t = i / 3, which on this even line is x = 0, 1 and 2.
    // The end, t 1, gets no copy.
    ASSERT_EQ(go->transform().childCount(), 3);
    const float xs[] = {0.0f, 1.0f, 2.0f};
    for (int i = 0; i < 3; ++i)
    {
        engine::Transform* copy = go->transform().GetChild(i);
        ExpectNear(copy->position(), {xs[i], 0, 0}, 1e-4f, "copy " + std::to_string(i));
        ExpectNear(copy->forward(), {1, 0, 0}, 1e-4f, "faces along the spline");
    }
}
}  // namespace
