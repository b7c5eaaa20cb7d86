// Route drawing through the real pointer path: screen points projected through the main camera.
#include "actor_fixture.h"
#include "game/actors/line_smoother.h"

namespace actor_test
{
namespace
{
class DrawingTest : public ActorTest
{
};

TEST_F(DrawingTest, RouteRecordsDuplicatedNewestPointAndEndsOnRelease)
{
    Bodyguard* guard = MakeBodyguard({0, 0, 0});
    Draw({0, 1, 0}, {{0, 0, 1}, {0, 0, 2}, {1, 0, 3}});
    const auto& raw = guard->FingerPositions();
    // The start position (the bodyguard's own height) was overwritten by the first drag point,
    // taken in the press frame itself; the newest point is stored twice.
    ASSERT_EQ(raw.size(), 5u);
    EXPECT_NEAR(raw[0].z, 0.0f, 1e-3f);
    EXPECT_NEAR(raw[0].y, Bodyguard::DRAW_HEIGHT, 1e-6f);
    EXPECT_NEAR(raw[1].z, 1.0f, 1e-3f);
    EXPECT_NEAR(raw[3].x, 1.0f, 1e-3f);
    EXPECT_EQ(raw[3], raw[4]);
    EXPECT_FALSE(guard->IsDrawing());
    EXPECT_EQ(finishedDrawing, 1);
    EXPECT_EQ(guard->TraceLine()->GetPositions(), LineSmoother::SmoothLine(raw, Bodyguard::SMOOTH_SEGMENT));
}

TEST_F(DrawingTest, TouchDownOnOverlappingBodyguardsDrawsBoth)
{
    Bodyguard* a = MakeBodyguard({0, 0, 0});
    Bodyguard* b = MakeBodyguard({0.3f, 0, 0});
    Draw({0.15f, 1.5f, 0}, {{0.15f, 0, 1.5f}, {0.15f, 0, 3}});
    EXPECT_EQ(a->FingerPositions(), b->FingerPositions());
    EXPECT_EQ(a->FingerPositions().size(), 4u);
    EXPECT_EQ(finishedDrawing, 2);
}

TEST_F(DrawingTest, TouchElsewhereStartsNothing)
{
    Bodyguard* guard = MakeBodyguard({0, 0, 0});
    Draw({3, 0, 3}, {{3, 0, 4}});
    EXPECT_TRUE(guard->FingerPositions().empty());
    EXPECT_EQ(guard->TraceLine()->positionCount(), 0);
    EXPECT_EQ(finishedDrawing, 0);
}

TEST_F(DrawingTest, MinimumStepIsStrict)
{
    struct Case
    {
        float step;
        size_t expectedPoints;
    };
    for (const Case c : {Case{0.0f, 3u}, Case{0.0749f, 3u}, Case{0.0751f, 4u}, Case{0.5f, 4u}})
    {
        Reset();
        SetUp();
        Bodyguard* guard = MakeBodyguard({0, 0, 0});
        Draw({0, 1, 0}, {{0, 0, 1}, {c.step, 0, 1}}, false);
        EXPECT_EQ(guard->FingerPositions().size(), c.expectedPoints) << "step " << c.step;
        EXPECT_TRUE(guard->IsDrawing());
    }
}

TEST_F(DrawingTest, EndingOnAttackerMarksHimOnceAndTheReleaseSendsNothingMore)
{
    auto* gunman = MakeEnemy<Gunman>({2, 0, 4}, 180.0f, 1.0f);
    Bodyguard* first = MakeBodyguard({0, 0, 0});
    Bodyguard* second = MakeBodyguard({-2, 0, 0});
    Draw({0, 1, 0}, {{1, 0, 2}, {2, 0, 4}});
    EXPECT_EQ(first->MarkedEnemy(), gunman);
    EXPECT_TRUE(gunman->IsMarked());
    EXPECT_TRUE(gunman->m_markerOutline->activeSelf());
    EXPECT_EQ(finishedDrawing, 1);
    ASSERT_EQ(fakeHaptics->pulses, std::vector<int>{2});
    // The route ends ..., K, K, E with E the attacker's own point.
    const auto& raw = first->FingerPositions();
    ASSERT_GE(raw.size(), 3u);
    EXPECT_EQ(raw[raw.size() - 2], raw[raw.size() - 3]);
    EXPECT_NEAR(raw.back().x, 2.0f, 1e-5f);
    EXPECT_NEAR(raw.back().z, 4.0f, 1e-5f);

    // A second route onto the same attacker: his mark stands, no second pulse.
    Draw({-2, 1, 0}, {{0, 0, 3}, {2, 0, 4}});
    EXPECT_EQ(second->MarkedEnemy(), gunman);
    EXPECT_EQ(finishedDrawing, 2);
    EXPECT_EQ(fakeHaptics->pulses.size(), 1u);

    // Re-drawing from the first unmarks him although the second route still ends on him.
    Draw({0, 1, 0}, {{0, 0, 1}, {0, 0, 2}});
    EXPECT_FALSE(gunman->IsMarked());
    EXPECT_FALSE(gunman->m_markerOutline->activeSelf());
    EXPECT_EQ(first->MarkedEnemy(), gunman);  // the reference stays
}

TEST_F(DrawingTest, StartOfLevelLocksDrawing)
{
    Bodyguard* guard = MakeBodyguard({0, 0, 0});
    Draw({0, 1, 0}, {{0, 0, 1}, {0, 0, 2}}, false);
    ASSERT_TRUE(guard->IsDrawing());
    GameplayEvents::SendGameStartedEvent();
    EXPECT_FALSE(guard->IsDrawing());
    EXPECT_FALSE(guard->CanDraw());
    Pointer(PointerAction::Up, {0, 0, 2});
    Step();
    EXPECT_EQ(finishedDrawing, 0);
    const auto before = guard->FingerPositions();
    Draw(guard->transform().position() + Vector3(0, 1, 0), {{4, 0, 4}});
    EXPECT_EQ(guard->FingerPositions(), before);
    EXPECT_EQ(finishedDrawing, 0);
}

TEST_F(DrawingTest, DeadBodyguardCannotBeDrawnFrom)
{
    Bodyguard* guard = MakeBodyguard({0, 0, 0});
    guard->KillBodyguard({0, 0, 1});
    Draw({0, 1, 0}, {{0, 0, 2}});
    EXPECT_TRUE(guard->FingerPositions().empty());
}
}  // namespace
}  // namespace actor_test
