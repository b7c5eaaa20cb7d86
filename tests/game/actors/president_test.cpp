// The President's walk, startle and run, the two ways into the car, and his deaths.
#include "actor_fixture.h"

namespace actor_test
{
namespace
{
// Takes the President from standing still to seated or dead, starting him with the game-started
// event and steering the outcome with gunshots, obstacles or a direct kill. The fixture subscribes
// to the zoom and at-end events and appends a word for each to a shared list, so a test can check
// what was sent and in which sequence. Tests step the world in frames of 1/60 s and compare
// position, speed and animator state. Those that loop over cases call Reset and SetUp again before
// each one.
class PresidentTest : public ActorTest
{
public:
    // Runs again for each case of a looping test, so the list is emptied here: the two-entry
    // comparison in the car test would fail on entries left from the case before.
    void SetUp() override
    {
        ActorTest::SetUp();
        GameplayEvents::LevelCompleteZoomEvent.Subscribe(GameplayEvents::BoolDelegate::FromCallable(
            this, [this](bool slowmo) { order.push_back(slowmo ? "zoom slowmo" : "zoom"); }));
        GameplayEvents::PresidentAtEndEvent.Subscribe(
            GameplayEvents::BasicDelegate::FromCallable(this, [this] { order.push_back("at end"); }));
        order.clear();
    }
    std::vector<std::string> order;
};

TEST_F(PresidentTest, WaitsThenWalksToTheSeat)
{
    Car* car = MakeCar({0, 0, 10});
    President* president = MakePresident({0, 0, 0}, car);
    RunSeconds(0.5);
    // Half a second with a car present but no start event must not move him at all.
    EXPECT_EQ(president->transform().position(), Vector3(0, 0, 0));
    GameplayEvents::SendGameStartedEvent();
    Step(30);
    // Thirty frames are 0.5 s, and at 3 units per second that makes 1.5 units.
    EXPECT_NEAR(president->transform().position().z, 3.0f * 0.5f, 1e-3f);
    EXPECT_EQ(CurrentState(president->m_charAnim.Get()), "Walk");
}

TEST_F(PresidentTest, StartleStopsHimThenHeRampsUpToRunningSpeed)
{
    // Thirty units leave room for the walk, the reaction and the run, so he does not reach the car
    // during the checks.
    Car* car = MakeCar({0, 0, 30});
    President* president = MakePresident({0, 0, 0}, car);
    GameplayEvents::SendGameStartedEvent();
    Step(10);
    GameplayEvents::SendGunFiredEvent();
    EXPECT_TRUE(president->IsStartled());
    const float stoppedAt = president->transform().position().z;
    Step(10);
    // Exact equality: he stops in the frame of the shot and does not slide on during the reaction.
    EXPECT_EQ(president->transform().position().z, stoppedAt);
    EXPECT_EQ(CurrentState(president->m_charAnim.Get()), "Reaction_Gunshot");
    // The reaction ends after its clip; then he runs.
    int frames = 0;
    // The limit of 120 frames, or 2 s, turns a reaction that does not end into a failed assertion
    // instead of an endless loop.
    while (president->IsStartled() && frames++ < 120)
        Step();
    ASSERT_FALSE(president->IsStartled());
    EXPECT_TRUE(president->IsRunning());
    // Just after the reaction he is running but still below full speed, which shows a ramp and not
    // a jump to 6.
    EXPECT_LT(president->CurrentSpeed(), 6.0f);
    GameplayEvents::SendGunFiredEvent();  // a second shot changes nothing
    EXPECT_FALSE(president->IsStartled());
    RunSeconds(0.75);
    EXPECT_NEAR(president->CurrentSpeed(), 6.0f, 1e-4f);
    EXPECT_NEAR(president->m_charAnim->GetAnimator()->speed(), 1.25f, 1e-4f);
    // Measured after the ramp is over, so six frames, or 0.1 s, must cover 0.6 units at the
    // constant speed of 6.
    const float z = president->transform().position().z;
    Step(6);
    EXPECT_NEAR(president->transform().position().z - z, 6.0f * 0.1f, 1e-3f);
}

TEST_F(PresidentTest, TwoWaysIntoTheCar)
{
    struct Case
    {
        bool startled;
        const char* state;
        double delay;
        const char* zoom;
    };
    for (const Case c :
         {Case{false, "Enter_Car_Normal", 1.85, "zoom"}, Case{true, "Enter_Car_Hurry", 0.14, "zoom slowmo"}})
    {
        Reset();
        SetUp();
        Car* car = MakeCar({0, 0, 2});
        President* president = MakePresident({0, 0, 0}, car);
        int wins = 0;
        GameplayEvents::GameStarted.Subscribe(GameplayEvents::BasicDelegate::FromCallable(&wins, [] {}));
        GameplayEvents::SendGameStartedEvent();
        // Fired right after the start, so he covers the way to the car as a startled man and
        // enters in a hurry.
        if (c.startled)
            GameplayEvents::SendGunFiredEvent();
        int frames = 0;
        while (!president->IsInCar() && frames++ < 300)
            Step();
        ASSERT_TRUE(president->IsInCar()) << c.state;
        // Both events have been sent by the time he counts as in the car, the zoom first. Slow
        // motion is asked for in the startled case.
        EXPECT_EQ(order, (std::vector<std::string>{c.zoom, "at end"})) << c.state;
        EXPECT_FALSE(president->enabled());
        EXPECT_EQ(president->transform().parent(), car->CarSeat());
        // The entry state is read one frame later, once the animator has updated.
        Step();
        EXPECT_EQ(CurrentState(president->m_charAnim.Get()), c.state);
        Animator* door = car->m_carAnim.Get();
        const int shut = Animator::StringToHash("ShutDoor");
        // Brackets the door's delay by about 0.05 s on each side: for 1.85 the door must still be
        // open near 1.80 and shut near 1.90.
        RunSeconds(c.delay - 0.05);
        EXPECT_NE(door->GetCurrentAnimatorStateInfo(0).shortNameHash, shut) << c.state;
        RunSeconds(0.1);
        EXPECT_EQ(door->GetCurrentAnimatorStateInfo(0).shortNameHash, shut) << c.state;
        // Seated, contacts are ignored.
        president->OnTriggerEnter(*MakeEnemy<Thug>({5, 0, 5}, 0, 0.5f)->m_capsule.Get());
        EXPECT_TRUE(president->IsAlive());
    }
}

TEST_F(PresidentTest, TouchesKillHim)
{
    // A downed attacker still tackles; a spectator tackles too.
    for (int kind = 0; kind < 2; ++kind)
    {
        Reset();
        SetUp();
        Car* car = MakeCar({0, 0, 10});
        President* president = MakePresident({0, 0, 0}, car);
        Thug* thug = nullptr;
        if (kind == 0)
        {
            // Placed on his line to the car and already downed by the time he arrives.
            thug = MakeEnemy<Thug>({0, 0, 2}, 0.0f, 0.1f);
            thug->Tackled();
        }
        else
        {
            MakeSpectator({0, 0, 2});
        }
        GameplayEvents::SendGameStartedEvent();
        // At 3 units per second he could cover 3 units, enough to meet the figure standing at 2.
        RunSeconds(1.0);
        EXPECT_FALSE(president->IsAlive()) << kind;
        EXPECT_FALSE(president->m_capsule->enabled());
        EXPECT_EQ(CurrentState(president->m_charAnim.Get()), "Tackle_Victim");
        if (thug)
        {
            EXPECT_TRUE(thug->HasTackledPresident());
        }
        // The car is still ahead of him, so an unchanged position shows that death has ended the
        // walk.
        const Vector3 at = president->transform().position();
        RunSeconds(0.5);
        EXPECT_EQ(president->transform().position(), at);
    }
}

TEST_F(PresidentTest, ShotMakesARagdollAndNoCarMeansNoWalk)
{
    President* lonely = MakePresident({4, 0, 0}, nullptr);
    GameplayEvents::SendGameStartedEvent();
    RunSeconds(0.5);
    EXPECT_EQ(lonely->transform().position(), Vector3(4, 0, 0));
    // Fetched before the kill so that the ring's position can be compared with where he stood.
    auto rings = lonely->GetComponentsInChildren<SpriteRenderer>();
    ASSERT_FALSE(rings.empty());
    const Vector3 ringBefore = rings[0]->transform().position();
    lonely->KillPresident({0, 0, 1});
    EXPECT_FALSE(lonely->IsAlive());
    EXPECT_FALSE(lonely->m_rigidbody->isKinematic());
    Rigidbody* torso = lonely->m_rigidbodies[0].Get();
    EXPECT_FALSE(torso->isKinematic());
    EXPECT_EQ(torso->maxAngularVelocity(), 100.0f);
    // An impulse divided by mass gives a speed: a ragdoll of mass 75 would reach 1 along z, and
    // the check asks for more than 0.9 of that.
    Step(2);
    // The impulse of 75 along z, shared by the whole ragdoll through its joints.
    EXPECT_GT(torso->velocity().z, 0.9f * 75.0f / RagdollMass(lonely->m_rigidbodies));
    // His ring goes down with him instead of staying where he stood.
    RunSeconds(0.5);
    EXPECT_GT(Vector3::Distance(rings[0]->transform().position(), ringBefore), 0.5f);
}
}  // namespace
}  // namespace actor_test
