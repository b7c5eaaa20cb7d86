// Gunmen, thugs and the sniper.
#include "actor_fixture.h"

namespace actor_test
{
namespace
{
// The tests place gunmen, thugs and snipers beside possible victims in a fresh world. They advance
// it by fixed steps or send a gameplay event directly, then read the actors' own state and the
// fixture's shot counter. Steps let physics contacts offer targets, while events and direct
// handler calls are checked straight afterwards with no step between.
class AttackersTest : public ActorTest
{
};

TEST_F(AttackersTest, GunmanTargetingRules)
{
    // The first and third cases both lie about 1.53 units away, within the radius of 2, so only
    // direction separates them. A bodyguard counts only in front and nearer than the radius, while
    // the President counts even from behind.
    struct Case
    {
        const char* what;
        Vector3 position;
        bool president;
        bool expected;
    };
    // The gunman stands at the origin facing +z with radius 2 (the sphere has radius 2 too).
    const Case cases[] = {
        {"bodyguard in front, near", {0.3f, 0, 1.5f}, false, true},
        {"bodyguard in front, touching the sphere but not nearer than the radius",
         {0, 0, 2.2f},
         false,
         false},
        {"bodyguard beside", {1.5f, 0, 0.3f}, false, false},
        {"bodyguard behind", {0, 0, -1.5f}, false, false},
        {"President behind", {0, 0, -1.5f}, true, true},
    };
    for (const Case& c : cases)
    {
        // SetUp runs once per test, not once per case, so the world is rebuilt here. Otherwise
        // characters from earlier cases would remain around the origin and could be targeted.
        Reset();
        SetUp();
        auto* gunman = MakeEnemy<Gunman>({0, 0, 0}, 0.0f, 2.0f);
        GameObject* target = c.president ? &MakePresident(c.position, nullptr)->gameObject()
                                         : &MakeBodyguard(c.position)->gameObject();
        // Stay contacts (the ones that offer targets) begin on the second physics step.
        Step(6);
        EXPECT_EQ(gunman->Target() == target, c.expected) << c.what;
    }
}

TEST_F(AttackersTest, AnyExitClearsTheTargetUntilTheNextStep)
{
    auto* gunman = MakeEnemy<Gunman>({0, 0, 0}, 0.0f, 2.0f);
    // He stands behind the gunman, who faces +z, and is still expected as the target.
    President* president = MakePresident({0, 0, -1}, nullptr);
    Spectator* passer = MakeSpectator({1, 0, 0});
    Step(6);
    ASSERT_EQ(gunman->Target(), &president->gameObject());
    // The exit handler is called by hand for the spectator, who is not the target and has not
    // moved. The target is dropped whoever leaves, and the following steps offer the President
    // again.
    gunman->m_circleArea->OnTriggerExit(*passer->m_capsule.Get());
    EXPECT_EQ(gunman->Target(), nullptr);
    Step(3);
    EXPECT_EQ(gunman->Target(), &president->gameObject());
}

TEST_F(AttackersTest, GunmanShootsThePresidentThenCoolsDown)
{
    // A yaw of 90 faces him along +x, so the President at +z stands to his side, 2 units away and
    // within the radius of 3.
    auto* gunman = MakeEnemy<Gunman>({0, 0, 0}, 90.0f, 3.0f);
    President* president = MakePresident({0, 0, 2}, nullptr);
    RunSeconds(1.0);
    EXPECT_FALSE(president->IsAlive());
    EXPECT_EQ(gunshots, 1);
    EXPECT_TRUE(gunman->HasShotGun());
    EXPECT_EQ(gunman->Target(), nullptr);  // dropped with the shot
    RunSeconds(1.5);
    EXPECT_FALSE(gunman->HasShotGun());
    // The area ring follows the radius.
    EXPECT_NEAR(gunman->m_circleArea->m_circle->transform().localScale().x,
                3.0f * EnemyRange::AOE_CIRCLE_SCALE_MULTIPLIER, 1e-5f);
}

TEST_F(AttackersTest, ThugRunsAtThePresidentAndStops)
{
    // The centres are 2.6 apart, beyond the radius of 2.5, yet he is expected to run: reaching the
    // area with the body is enough.
    auto* thug = MakeEnemy<Thug>({2.6f, 0, 0}, 0.0f, 2.5f);
    President* president = MakePresident({0, 0, 0}, nullptr);
    Step(6);
    ASSERT_TRUE(thug->IsRunning());
    // "Run" starts once and keeps playing from where it was (not restarted every step).
    Step(10);
    auto* animator = thug->m_charAnim->GetAnimator();
    EXPECT_GT(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.2f);
    // At 7 units per second, ten steps cover about 1.17, so x must be below roughly 1.44. He may
    // be further on, having started during the first six steps.
    EXPECT_LT(thug->transform().position().x, 2.6f - 7.0f * 10 / 60.0f + 0.01f);
    RunSeconds(1.0);
    EXPECT_FALSE(president->IsAlive());
    EXPECT_TRUE(thug->HasTackledPresident());
    EXPECT_EQ(CurrentState(thug->m_charAnim.Get()), "Tackle_Tackler");
    const Vector3 at = thug->transform().position();
    RunSeconds(0.5);
    EXPECT_EQ(thug->transform().position(), at);
}

TEST_F(AttackersTest, ShotOrTackledThugStopsAndRestartRevivesHim)
{
    auto* thug = MakeEnemy<Thug>({3, 0, 0}, 0.0f, 2.5f);
    MakePresident({0, 0, 0}, nullptr);
    Step(5);
    thug->KillEnemy({1, 0, 0});
    const Vector3 at = thug->transform().position();
    Step(5);
    EXPECT_NEAR(Vector3::Distance(thug->transform().position(), at), 0.0f, 0.05f);
    EXPECT_FALSE(thug->m_capsule->enabled());
    EXPECT_FALSE(thug->m_circleArea->gameObject().activeSelf());

    // Marked after his death so that the restart has a mark to clear.
    thug->MarkEnemy();
    GameplayEvents::SendRestartGameEvent();
    EXPECT_TRUE(thug->IsAlive());
    EXPECT_FALSE(thug->IsMarked());
    EXPECT_TRUE(thug->m_capsule->enabled());
    EXPECT_TRUE(thug->m_rigidbody->isKinematic());
    EXPECT_TRUE(thug->m_rigidbodies[0]->isKinematic());
    EXPECT_TRUE(thug->m_circleArea->gameObject().activeSelf());
    EXPECT_TRUE(thug->m_markerOutline->activeSelf());  // shown again although unmarked
}

TEST_F(AttackersTest, SniperKillsTheFirstBodyguardInHisLineOnce)
{
    Car* car = MakeCar({0, 0, 6});
    President* president = MakePresident({0, 0, 0}, car);
    Bodyguard* blocker = MakeBodyguard({0, 0, -3});
    Sniper* sniper = MakeSniper({0, 3, -8});
    Step();
    EXPECT_FALSE(blocker->IsAlive());
    EXPECT_TRUE(sniper->HasShot());
    EXPECT_EQ(sniper->m_lineRender->positionCount(), 0);
    EXPECT_EQ(gunshots, 1);
    // The startle follows his shot; at the car nothing more happens.
    EXPECT_TRUE(president->HasBeenStartled());
    // His only shot went to the blocker, so this event leaves the President alive and the count at
    // one.
    GameplayEvents::SendPresidentAtEndEvent();
    EXPECT_TRUE(president->IsAlive());
    EXPECT_EQ(gunshots, 1);
}

TEST_F(AttackersTest, UnspentSniperAimsAtThePresidentAndShootsHimAtTheCar)
{
    Car* car = MakeCar({0, 0, 6});
    President* president = MakePresident({0, 0, 0}, car);
    Sniper* sniper = MakeSniper({0, 3, -8});
    Step(3);
    ASSERT_FALSE(sniper->HasShot());
    LineRenderer* line = sniper->m_lineRender.Get();
    ASSERT_EQ(line->positionCount(), 2);
    EXPECT_EQ(line->GetPosition(0), Vector3(0, 3, -8));
    // The line comes from z = -8 and ends on the near side of his body, between -0.35 and -0.05,
    // not at his centre.
    EXPECT_NEAR(line->GetPosition(1).z, -0.2f, 0.15f);  // on the President's body
    // No step follows, so the shot and the death must happen while the event is being sent.
    GameplayEvents::SendPresidentAtEndEvent();
    EXPECT_FALSE(president->IsAlive());
    EXPECT_TRUE(sniper->HasShot());
    EXPECT_EQ(gunshots, 1);
}
}  // namespace
}  // namespace actor_test
