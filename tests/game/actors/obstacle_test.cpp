// Street furniture is in the way: a footprint pushes points out to its grown edge, a bodyguard
// whose route runs through a piece goes round it, and a thug running at the President behind a
// barrier slides along it instead of through.
#include "game/actors/obstacle.h"

#include <cmath>

#include "actor_fixture.h"

namespace
{
using namespace actor_test;

class ObstacleTest : public ActorTest
{
public:
    // A furniture piece as the levels place it (the shipped template, with its footprint).
    Obstacle* MakePiece(const std::string& kind, const Vector3& position, float yaw = 0.0f)
    {
        return FromTemplate("Prefabs/Levels/Furniture/" + kind, position, yaw)->GetComponent<Obstacle>();
    }
};

TEST_F(ObstacleTest, PushOutToTheGrownEdge)
{
    Obstacle* planter = MakePiece("Planter", {0, 0, 0});         // 0.9 x 0.9
    Obstacle* barrier = MakePiece("Barrier", {5, 0, 0}, 90.0f);  // 2.0 x 0.6, turned along z
    Obstacle* bollard = MakePiece("Bollard", {-5, 0, 0});        // round, radius 0.12
    ASSERT_TRUE(planter && barrier && bollard);
    struct Case
    {
        Obstacle* piece;
        Vector3 point;
        Vector3 expected;
    };
    const float c = OBSTACLE_CLEARANCE;
    const Case cases[] = {
        {planter, {2, 0.5f, 0}, {2, 0.5f, 0}},                   // clear: unchanged, height kept
        {planter, {0.6f, 0.2f, 0.1f}, {0.45f + c, 0.2f, 0.1f}},  // beside a side: onto the edge
        {planter, {0.1f, 0, 0.3f}, {0.1f, 0, 0.45f + c}},        // inside: out through the nearer side
        {planter,
         {0.55f, 0, 0.55f},
         {0.45f + c / std::sqrt(2.0f), 0, 0.45f + c / std::sqrt(2.0f)}},  // by a corner: round it
        {barrier, {5.4f, 0, 0.5f}, {5.3f + c, 0, 0.5f}},                  // turned: its thin side faces x
        {bollard, {-5, 0, 0.2f}, {-5, 0, 0.12f + c}},                     // round
    };
    for (const Case& k : cases)
    {
        const Vector3 out = k.piece->PushOut(k.point, c);
        EXPECT_NEAR(out.x, k.expected.x, 1e-4f) << k.point.x << ", " << k.point.z;
        EXPECT_NEAR(out.y, k.expected.y, 1e-4f);
        EXPECT_NEAR(out.z, k.expected.z, 1e-4f) << k.point.x << ", " << k.point.z;
        EXPECT_FALSE(k.piece->Contains(out + (out - k.point).normalized() * 1e-3f, c));
    }
    // The world's set answers for all of them; a disabled piece is out of the way.
    Obstacles* all = world->FindSystem<Obstacles>();
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(all->All().size(), 3u);
    EXPECT_TRUE(all->Blocks({5, 0, 0.8f}, c));
    barrier->SetEnabled(false);
    EXPECT_FALSE(all->Blocks({5, 0, 0.8f}, c));
}

TEST_F(ObstacleTest, ABodyguardRunsRoundAPieceOnHisRoute)
{
    // A route straight through a bench across his way.
    Bodyguard* guard = MakeBodyguard({0, 0, 0});
    MakePiece("Bench", {0, 0, 2.5f});
    Step();
    Draw({0, 0.5f, 0}, {{0, 0, 1}, {0, 0, 2}, {0, 0, 3}, {0, 0, 4}, {0, 0, 5}});
    GameplayEvents::SendGameStartedEvent();
    const Obstacles* obstacles = world->FindSystem<Obstacles>();
    float widest = 0.0f;
    for (int frame = 0; frame < 120; ++frame)
    {
        Step();
        const Vector3 p = guard->transform().position();
        EXPECT_FALSE(obstacles->Blocks(p, OBSTACLE_CLEARANCE - 1e-3f))
            << "frame " << frame << " at " << p.x << ", " << p.z;
        widest = std::max(widest, std::abs(p.x));
    }
    // Round the bench's end (0.8 from its centre) and on to the end of the route.
    EXPECT_GT(widest, 0.8f);
    const Vector3 end = guard->transform().position();
    EXPECT_NEAR(end.x, 0.0f, 0.05f);
    EXPECT_NEAR(end.z, 5.0f, 0.1f);
}

TEST_F(ObstacleTest, AThugSlidesAlongABarrierInsteadOfThrough)
{
    auto* thug = MakeEnemy<Thug>({0, 0, 3}, 180.0f, 5.0f);
    President* president = MakePresident({0.4f, 0, 0}, nullptr);
    MakePiece("Barrier", {0, 0, 1.5f});  // 2 m wide between them
    const Obstacles* obstacles = world->FindSystem<Obstacles>();
    bool reachedHim = false;
    float widest = 0.0f;
    for (int frame = 0; frame < 120 && !reachedHim; ++frame)
    {
        Step();
        const Vector3 p = thug->transform().position();
        EXPECT_FALSE(obstacles->Blocks(p, OBSTACLE_CLEARANCE - 1e-3f)) << frame;
        widest = std::max(widest, std::abs(p.x));
        reachedHim = thug->HasTackledPresident();
    }
    // He gets there all the same, round the barrier's end (1 m from its middle).
    EXPECT_TRUE(reachedHim);
    EXPECT_GT(widest, 1.0f);
    EXPECT_FALSE(president->IsAlive());
}
}  // namespace
