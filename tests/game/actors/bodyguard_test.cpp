// Route following, the tackle, shooting and dying.
#include "actor_fixture.h"

namespace actor_test
{
namespace
{
class BodyguardTest : public ActorTest
{
public:
    // Gives the bodyguard a ready-made route (as the line holds it) and starts the level.
    void StartWithRoute(Bodyguard* guard, const std::vector<Vector3>& line)
    {
        guard->TraceLine()->SetPositions(line);
        GameplayEvents::SendGameStartedEvent();
    }
};

TEST_F(BodyguardTest, FollowsRouteAtConstantSpeedCarryingExcessTime)
{
    Bodyguard* guard = MakeBodyguard({0, 0, 0});
    // Segments of 0.3, 0.4, 0.8, then the end duplicate that is never run to.
    StartWithRoute(guard, {{0.3f, 0.15f, 0}, {0.7f, 0.15f, 0}, {1.5f, 0.15f, 0}, {1.5f, 0.15f, 0}});
    EXPECT_EQ(CurrentState(guard->m_charAnim.Get()), "");  // "Run" becomes current next frame
    // Sent between frames, the first step (inside the start) moves by no time.
    Step(8);
    const float dt = 1.0f / 60.0f;
    EXPECT_NEAR(guard->transform().position().x, 8 * dt * 5.0f, 1e-4f);
    EXPECT_NEAR(guard->transform().position().y, 0.0f, 1e-6f);  // his own height, not the line's
    EXPECT_EQ(guard->PositionAlongLine(), 1);
    EXPECT_NEAR(guard->TimeExcess(), 4 * dt - 0.3f / 5.0f, 1e-5f);
    // Facing the run direction.
    EXPECT_NEAR(guard->transform().forward().x, 1.0f, 1e-3f);
    // The run state is current once its cross-fade (a fifth of the run loop) has ended.
    RunSeconds(0.2f * StateSeconds(guard->m_charAnim.Get(), "Run"));
    EXPECT_EQ(CurrentState(guard->m_charAnim.Get()), "Run");
    RunSeconds(0.5);
    EXPECT_NEAR(guard->transform().position().x, 1.5f, 1e-4f);
    EXPECT_EQ(guard->PositionAlongLine(), 3);
    // The route's end: line hidden, idle chain started.
    EXPECT_FALSE(guard->TraceLine()->enabled());
    EXPECT_EQ(CurrentState(guard->m_charAnim.Get()).rfind("Character_Idle_0", 0), 0u);
    RunSeconds(2 * StateSeconds(guard->m_charAnim.Get(), "Character_Idle_02"));
    EXPECT_EQ(CurrentState(guard->m_charAnim.Get()).rfind("Character_Idle_0", 0), 0u);
}

TEST_F(BodyguardTest, NoRouteOrOnePointNeverMoves)
{
    Bodyguard* none = MakeBodyguard({0, 0, 0});
    Bodyguard* one = MakeBodyguard({3, 0, 0});
    one->TraceLine()->SetPositions({{5, 0.15f, 0}});
    GameplayEvents::SendGameStartedEvent();
    RunSeconds(0.5);
    EXPECT_EQ(none->transform().position(), Vector3(0, 0, 0));
    EXPECT_EQ(one->transform().position(), Vector3(3, 0, 0));
    EXPECT_NE(CurrentState(none->m_charAnim.Get()), "Run");
}

TEST_F(BodyguardTest, TackleDownsTheAttackerAndKeepsThePose)
{
    auto* gunman = MakeEnemy<Gunman>({0, 0, 3}, 0.0f, 1.0f);
    Bodyguard* guard = MakeBodyguard({0, 0, 0});
    StartWithRoute(guard, {{0, 0.15f, 2}, {0, 0.15f, 5}, {0, 0.15f, 5}});
    RunSeconds(1.5);
    EXPECT_TRUE(guard->HasTackled());
    EXPECT_FALSE(gunman->IsAlive());
    EXPECT_EQ(CurrentState(gunman->m_charAnim.Get()), "Tackle_Victim");
    EXPECT_FALSE(gunman->m_circleArea->gameObject().activeSelf());
    // His gun was dropped: free in the world, falling.
    EXPECT_EQ(gunman->m_gun->transform().parent(), nullptr);
    EXPECT_FALSE(gunman->m_gun->m_rigidbody->isKinematic());
    // The route ran on to its end, but without the idle chain.
    EXPECT_NEAR(guard->transform().position().z, 5.0f, 1e-3f);
    EXPECT_EQ(CurrentState(guard->m_charAnim.Get()), "Tackle_Tackler");
    EXPECT_FALSE(guard->TraceLine()->enabled());
    // The attacker faces the bodyguard.
    EXPECT_GT(Vector3::Dot(gunman->transform().forward(), Vector3(0, 0, -1)), 0.0f);
}

TEST_F(BodyguardTest, TurnsToTargetAndShootsOnlyWhenFacingIt)
{
    // A standing armed bodyguard; the gunman (facing away) stands inside his range, to the side.
    auto* gunman = MakeEnemy<Gunman>({1.5f, 0, 0.8f}, 90.0f, 0.5f);
    Bodyguard* guard = MakeBodyguard({0, 0, 0}, true);
    int shotFrame = -1;
    for (int frame = 0; frame < 120 && shotFrame < 0; ++frame)
    {
        const Vector3 toTarget = gunman->transform().position() - guard->transform().position();
        const float dotBefore = Vector3::Dot(guard->transform().forward(), toTarget.normalized());
        Step();
        if (!guard->CanShoot())
        {
            shotFrame = frame;
            // The turn of this very frame reached the 0.95 rule; the frame before had not.
            EXPECT_GE(Vector3::Dot(guard->transform().forward(), toTarget.normalized()), 0.95f);
            EXPECT_LT(dotBefore, 0.95f);
        }
    }
    ASSERT_GT(shotFrame, 1);
    EXPECT_EQ(guard->ShootTarget(), nullptr);  // dropped as the shot starts
    EXPECT_EQ(gunshots, 0);
    RunSeconds(0.3);
    // Fired along where he faced at the start of the shot (up to 18 degrees off: a miss here).
    EXPECT_EQ(gunshots, 1);
}

TEST_F(BodyguardTest, ShotStopsTheRouteWhichThenResumesFromWhereHeStood)
{
    auto* gunman = MakeEnemy<Gunman>({0.3f, 0, 4.5f}, 90.0f, 0.5f);
    Bodyguard* guard = MakeBodyguard({0, 0, 0}, true);
    StartWithRoute(guard, {{0, 0.15f, 3}, {0, 0.15f, 8}, {0, 0.15f, 8}});
    for (int frame = 0; frame < 60 && guard->CanShoot(); ++frame)
        Step();
    ASSERT_FALSE(guard->CanShoot());
    const Vector3 stoodAt = guard->transform().position();
    const int segment = guard->PositionAlongLine();
    RunSeconds(0.1);
    EXPECT_EQ(guard->transform().position(), stoodAt);  // the route waits for the shot
    RunSeconds(0.2);
    EXPECT_FALSE(gunman->IsAlive());
    RunSeconds(StateSeconds(guard->m_charAnim.Get(), "Enemy_DrawAndShoot") + 0.1);
    EXPECT_TRUE(guard->CanShoot());
    EXPECT_GE(guard->PositionAlongLine(), segment);
    EXPECT_GT(guard->transform().position().z, stoodAt.z);
    RunSeconds(2.0);
    EXPECT_NEAR(guard->transform().position().z, 8.0f, 1e-3f);
}

TEST_F(BodyguardTest, LaterTargetReplacesEarlierAndTackledBodyguardNeverShoots)
{
    auto* first = MakeEnemy<Thug>({0, 0, 5}, 0.0f, 0.5f);
    auto* second = MakeEnemy<Thug>({0.5f, 0, 5}, 0.0f, 0.5f);
    Bodyguard* guard = MakeBodyguard({0, 0, 0}, true, 0.0f, 1.0f);
    guard->SetShootTarget(first);
    guard->SetShootTarget(second);
    EXPECT_EQ(guard->ShootTarget(), second);
    guard->TackleEnemy(first);
    RunSeconds(1.0);
    EXPECT_TRUE(guard->CanShoot());
    EXPECT_EQ(gunshots, 0);
    EXPECT_EQ(guard->ShootTarget(), second);  // kept, never shot at
}

// An armed bodyguard's range takes an attacker as his target when the attacker's body reaches
// it, not when the attacker's own, much wider area sphere does.
TEST_F(BodyguardTest, RangeSeesAttackersBodiesNotTheirAreas)
{
    struct Case
    {
        float distance;  // from the bodyguard to the gunman
        bool targeted;
    };
    // Range 2.5 (the armed template's), the gunman's area 3 and body capsule 0.3.
    const Case cases[] = {{5.0f, false}, {4.0f, false}, {2.9f, false}, {2.7f, true}, {1.5f, true}};
    for (const Case& c : cases)
    {
        Reset();
        SetUp();
        // The gunman faces away, so he never turns on the bodyguard during the test.
        auto* gunman = MakeEnemy<Gunman>({c.distance, 0, 0}, 90.0f, 3.0f);
        Bodyguard* guard = MakeBodyguard({0, 0, 0}, true);
        ASSERT_FLOAT_EQ(guard->m_range->GetComponent<BodyguardRange>()->Radius(), 2.5f);
        Step(3);
        EXPECT_EQ(guard->ShootTarget() == gunman || !guard->CanShoot(), c.targeted) << "at " << c.distance;
    }
}

TEST_F(BodyguardTest, KillMakesARagdoll)
{
    Bodyguard* guard = MakeBodyguard({0, 0, 0}, true);
    guard->KillBodyguard({0, 0, 1});
    EXPECT_FALSE(guard->IsAlive());
    EXPECT_FALSE(guard->m_range->activeSelf());
    EXPECT_FALSE(guard->m_capsule->enabled());
    EXPECT_FALSE(guard->m_inputBox->enabled());
    EXPECT_FALSE(guard->m_charAnim->enabled());
    EXPECT_FALSE(guard->m_rigidbody->isKinematic());
    // No ground ring stays behind where he stood.
    for (SpriteRenderer* ring : guard->GetComponentsInChildren<SpriteRenderer>())
        EXPECT_FALSE(ring->gameObject().activeInHierarchy()) << ring->gameObject().name();
    Rigidbody* torso = guard->m_rigidbodies[0].Get();
    EXPECT_FALSE(torso->isKinematic());
    Step();
    // The impulse of 5 along z, shared at most by the whole ragdoll.
    EXPECT_GT(torso->velocity().z, 5.0f / RagdollMass(guard->m_rigidbodies));
}

// A gun kills whichever character its ray meets first, its own side included.
TEST_F(BodyguardTest, GunShotKillsWhateverItHits)
{
    struct Case
    {
        const char* what;
        std::function<std::function<bool()>(ActorTest&)> make;
    };
    const std::vector<Case> cases = {
        {"spectator",
         [](ActorTest& t)
         {
             auto* s = t.MakeSpectator({0, 0, 3});
             return std::function<bool()>([s] { return !s->IsAlive(); });
         }},
        {"bodyguard",
         [](ActorTest& t)
         {
             auto* b = t.MakeBodyguard({0, 0, 3});
             return std::function<bool()>([b] { return !b->IsAlive(); });
         }},
        {"gunman",
         [](ActorTest& t)
         {
             auto* g = t.MakeEnemy<Gunman>({0, 0, 3}, 0, 0.5f);
             return std::function<bool()>([g] { return !g->IsAlive(); });
         }},
        {"president",
         [](ActorTest& t)
         {
             auto* p = t.MakePresident({0, 0, 3}, nullptr);
             return std::function<bool()>([p] { return !p->IsAlive(); });
         }},
    };
    for (const Case& c : cases)
    {
        Reset();
        SetUp();
        auto dead = c.make(*this);
        Bodyguard* shooter = MakeBodyguard({0, 0, 0}, true);
        Step();
        shooter->ShootGun();
        EXPECT_TRUE(dead()) << c.what;
        EXPECT_EQ(gunshots, 1) << c.what;
    }
    // Nothing in the way: only the notification.
    Reset();
    SetUp();
    Bodyguard* shooter = MakeBodyguard({0, 0, 0}, true);
    shooter->ShootGun();
    EXPECT_EQ(gunshots, 1);
}

TEST_F(BodyguardTest, GunWithoutMuzzleOnlyMakesNoise)
{
    Bodyguard* target = MakeBodyguard({0, 0, 3});
    Bodyguard* shooter = MakeBodyguard({0, 0, 0}, true);
    shooter->m_gun->m_muzzle.Reset();
    shooter->ShootGun();
    EXPECT_EQ(gunshots, 1);
    EXPECT_TRUE(target->IsAlive());
}
}  // namespace
}  // namespace actor_test
