// The frame loop: phase order, Start rules, fixed steps under the time scale, time values.
#include "engine/runtime/world.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/world/world_fixture.h"
#include "engine/runtime/time.h"
#include "engine/runtime/world_system.h"

using namespace engine;
using testing_support::WorldTest;

namespace
{
// Exercises the frame loop with components and a world system that write their callbacks to a
// shared log, which the tests compare with exact sequences. FrameOrderTest points this pointer at
// its own vector for each test. Tests on the plain WorldTest fixture leave it null and count or
// sample values in local components instead. The expected numbers rest on frames of 1/60 s and
// fixed steps of 0.02 s.
std::vector<std::string>* g_log = nullptr;
// Drops the note while g_log is null, so callbacks that run outside a FrameOrderTest have no
// effect.
void Note(const std::string& s)
{
    if (g_log)
        g_log->push_back(s);
}

class Recorder : public Component
{
public:
    // Prefix of each note. On an active object AddComponent runs Awake and OnEnable before it
    // returns, so those two are logged as "r" even if the test assigns another id afterwards.
    std::string id = "r";
    void Awake() override { Note(id + ".Awake"); }
    void OnEnable() override { Note(id + ".OnEnable"); }
    void Start() override { Note(id + ".Start"); }
    void FixedUpdate() override { Note(id + ".FixedUpdate"); }
    void Update() override { Note(id + ".Update"); }
    void LateUpdate() override { Note(id + ".LateUpdate"); }
    void OnDisable() override { Note(id + ".OnDisable"); }
    void OnDestroy() override { Note(id + ".OnDestroy"); }
};

class PhaseSystem : public WorldSystem
{
public:
    using WorldSystem::WorldSystem;
    void OnFrameStart() override { Note("sys.FrameStart"); }
    void OnInput() override { Note("sys.Input"); }
    void OnFixedStep(double) override { Note("sys.FixedStep"); }
    void OnAnimate(double, double) override { Note("sys.Animate"); }
    void OnFrameEnd() override { Note("sys.FrameEnd"); }
};

// The await comes before the note, so starting the routine logs nothing; each later resume adds
// one entry.
Routine NoteEveryFrame()
{
    while (true)
    {
        co_await NextFrame{};
        Note("routine");
    }
}

class FrameOrderTest : public WorldTest
{
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        g_log = &log;
    }
    void TearDown() override
    {
        // The base teardown comes first, while the log is still reachable. The pointer is then
        // cleared so that it does not outlive the vector, which is a member of the fixture.
        WorldTest::TearDown();
        g_log = nullptr;
    }
    std::vector<std::string> log;
};
}  // namespace

TEST_F(FrameOrderTest, PhasesRunInTheDocumentedOrder)
{
    world->GetSystem<PhaseSystem>();
    GameObject* go = world->CreateGameObject("a");
    auto* r = go->AddComponent<Recorder>();
    // Both callbacks ran inside AddComponent, before any frame. Start is still pending and shows
    // up in the first frame below.
    EXPECT_EQ(log, (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
    r->StartRoutine(NoteEveryFrame());
    log.clear();
    // 1/60 s per frame against 0.02 s fixed steps: frame 1 has no fixed step, frame 2 has one.
    Step(2);
    // Frame 1 reaches 0.0167 s, short of a step. Frame 2 reaches 0.0333 s, which holds one step of
    // 0.02 s and leaves 0.0133 s over. Within a step the component's FixedUpdate precedes the
    // system's OnFixedStep, and routines resume between Update and animation.
    const std::vector<std::string> expected = {
        "sys.FrameStart", "sys.Input",    "r.Start",        "r.Update",     "routine",       "sys.Animate",
        "r.LateUpdate",   "sys.FrameEnd", "sys.FrameStart", "sys.Input",    "r.FixedUpdate", "sys.FixedStep",
        "r.Update",       "routine",      "sys.Animate",    "r.LateUpdate", "sys.FrameEnd"};
    EXPECT_EQ(log, expected);
}

TEST_F(FrameOrderTest, UpdatesRunInCreationOrderAndSkipDisabledComponents)
{
    auto* a = world->CreateGameObject("a")->AddComponent<Recorder>();
    a->id = "a";
    auto* b = world->CreateGameObject("b")->AddComponent<Recorder>();
    b->id = "b";
    Step();
    log.clear();
    b->SetEnabled(false);
    // Switching a off and on between two frames must not cost it the next frame or give it a
    // callback twice. The clear that follows removes the enable and disable notes.
    a->SetEnabled(false);
    a->SetEnabled(true);
    log.clear();
    Step();
    // The second frame holds one fixed step (2/60 s of game time passed 0.02 s).
    EXPECT_EQ(log, (std::vector<std::string>{"a.FixedUpdate", "a.Update", "a.LateUpdate"}));
}

TEST_F(FrameOrderTest, StartRunsOnceAndOnlyWhenEnabled)
{
    GameObject* go = world->CreateGameObject("a");
    auto* r = go->AddComponent<Recorder>();
    // Disabled before its first frame, so Awake has run but Start has not. Start must stay pending
    // however many frames pass.
    r->SetEnabled(false);
    Step(3);
    EXPECT_EQ(std::count(log.begin(), log.end(), "r.Start"), 0);
    r->SetEnabled(true);
    Step(3);
    EXPECT_EQ(std::count(log.begin(), log.end(), "r.Start"), 1);
    // Reactivating the object must not count as a new start, so the total stays at 1.
    go->SetActive(false);
    go->SetActive(true);
    Step();
    EXPECT_EQ(std::count(log.begin(), log.end(), "r.Start"), 1);
}

TEST_F(FrameOrderTest, InactiveObjectDefersAwakeUntilActivated)
{
    GameObject* parent = world->CreateGameObject("p");
    parent->SetActive(false);
    GameObject* child = world->CreateGameObject("c");
    child->transform().SetParent(&parent->transform());
    log.clear();
    // The child's own switch is still on, but its parent is inactive, so adding the component must
    // log nothing, not even Awake.
    child->AddComponent<Recorder>();
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(child->activeInHierarchy());
    // Activation reaches down to the child and delivers the held-back Awake, then OnEnable.
    parent->SetActive(true);
    EXPECT_EQ(log, (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
    parent->SetActive(false);
    EXPECT_EQ(log.back(), "r.OnDisable");
}

TEST_F(WorldTest, FixedStepsFollowScaledTime)
{
    struct Counter : Component
    {
        int steps = 0;
        void FixedUpdate() override { ++steps; }
    };
    auto* c = world->CreateGameObject("c")->AddComponent<Counter>();
    Step(60);  // one second of game time: 50 steps of 0.02 s
    EXPECT_EQ(c->steps, 50);
    Time::SetTimeScale(0.1f);
    // Counts the slow part alone, without the 50 steps from full speed.
    c->steps = 0;
    Step(60);  // one real second at a tenth of the speed: 0.1 s of game time
    EXPECT_EQ(c->steps, 5);
    // Game time is 1 s at full speed plus 0.1 s at a tenth; unscaled time is 1 s plus 1 s. The
    // float 0.1f is off by about 1.5e-9, so game time needs a wider tolerance than the 1e-9 used
    // for unscaled time.
    EXPECT_NEAR(world->clock().time, 1.1, 1e-6);
    EXPECT_NEAR(world->clock().unscaledTime, 2.0, 1e-9);
}

TEST_F(WorldTest, DeltaTimeIsCappedAndScaled)
{
    struct Probe : Component
    {
        // Both start at -1, which no frame produces, so a callback that never ran fails the
        // checks.
        float delta = -1, fixedDelta = -1;
        void Update() override { delta = Time::deltaTime(); }
        // The same call gives a different value by phase: the fixed step length inside
        // FixedUpdate, the scaled and capped frame time inside Update.
        void FixedUpdate() override { fixedDelta = Time::deltaTime(); }
    };
    auto* p = world->CreateGameObject("p")->AddComponent<Probe>();
    Step();
    world->RunFrame(2.0);  // a long stall counts as a third of a second
    EXPECT_NEAR(p->delta, 1.0 / 3.0, 1e-6);
    EXPECT_NEAR(p->fixedDelta, 0.02, 1e-7);
    Time::SetTimeScale(0.5f);
    Step();
    // Half speed turns a frame of 1/60 s into 1/120 s of game time, while the unscaled delta below
    // stays at 1/60 s.
    EXPECT_NEAR(p->delta, 0.5 / 60.0, 1e-6);
    EXPECT_NEAR(Time::unscaledDeltaTime(), 1.0 / 60.0, 1e-6);
}

// A game pause stands game time, fixed steps and game-time waits still while real time and
// real-time waits run on; the time scale a slow motion set is kept, and game time picks up
// exactly where it stopped.
TEST_F(WorldTest, GamePauseHoldsGameTimeAndKeepsTheTimeScale)
{
    struct Counter : Component
    {
        int steps = 0;
        int gameWaits = 0;
        int realWaits = 0;
        void FixedUpdate() override { ++steps; }
        Routine GameWait()
        {
            co_await WaitForSeconds{0.5f};
            ++gameWaits;
        }
        Routine RealWait()
        {
            co_await WaitForSecondsRealtime{0.5f};
            ++realWaits;
        }
    };
    auto* c = world->CreateGameObject("c")->AddComponent<Counter>();
    Time::SetTimeScale(0.5f);
    Step(30);  // 0.25 s of game time
    c->StartRoutine(c->GameWait());
    c->StartRoutine(c->RealWait());
    const int stepsBefore = c->steps;
    const double timeBefore = world->clock().time;

    Time::SetGamePaused(true);
    Step(60);
    EXPECT_EQ(c->steps, stepsBefore);
    EXPECT_EQ(world->clock().time, timeBefore);
    EXPECT_EQ(Time::deltaTime(), 0.0f);
    EXPECT_EQ(c->gameWaits, 0);
    EXPECT_EQ(c->realWaits, 1);
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.5f);

    Time::SetGamePaused(false);
    Step(60);  // half a second of game time at half speed: the wait ends, 25 more steps
    EXPECT_EQ(c->gameWaits, 1);
    EXPECT_EQ(c->steps, stepsBefore + 25);
    EXPECT_NEAR(world->clock().time, timeBefore + 0.5, 1e-6);
}

TEST_F(FrameOrderTest, ApplicationNotificationsReachActiveObjects)
{
    struct Listener : Component
    {
        std::vector<std::string> got;
        void OnApplicationPause(bool p) override { got.push_back(p ? "pause" : "resume"); }
        void OnApplicationQuit() override { got.push_back("quit"); }
    };
    auto* on = world->CreateGameObject("on")->AddComponent<Listener>();
    GameObject* offObject = world->CreateGameObject("off");
    auto* off = offObject->AddComponent<Listener>();
    // Deactivated only after the component was added, so the listener has already been awake;
    // being inactive is what keeps the notifications from it.
    offObject->SetActive(false);
    world->SendApplicationPause(true);
    world->SendApplicationPause(false);
    world->SendApplicationQuit();
    world->SendApplicationQuit();  // sent once
    EXPECT_EQ(on->got, (std::vector<std::string>{"pause", "resume", "quit"}));
    EXPECT_TRUE(off->got.empty());
}

namespace
{
// Asks, while being destroyed, whether another component is going away.
class AskOnDestroy : public Component
{
public:
    const Component* other = nullptr;
    bool* answer = nullptr;  // outlives the component, which goes with its object
    void OnDestroy() override { *answer = GetWorld().IsGoingAway(*other); }
};
}  // namespace

TEST_F(WorldTest, IsGoingAwayAnswersForTheComponentAndItsParentsOnlyOnceDue)
{
    // parent <- child (with the component asked about), and an unrelated object.
    GameObject* parent = world->CreateGameObject("parent");
    GameObject* child = world->CreateGameObject("child");
    child->transform().SetParent(&parent->transform());
    Component* asked = child->AddComponent<Recorder>();
    GameObject* unrelated = world->CreateGameObject("unrelated");
    EXPECT_FALSE(world->IsGoingAway(*asked));

    world->Destroy(unrelated, 0.5);
    EXPECT_FALSE(world->IsGoingAway(*asked)) << "another object's pending destruction";
    world->Destroy(parent, 1.0);
    EXPECT_FALSE(world->IsGoingAway(*asked)) << "a parent's destruction not yet due";
    Step(59);
    EXPECT_FALSE(world->IsGoingAway(*asked));
    Step(1);  // one second of game time: due in this frame, carried out at its end
    EXPECT_EQ(world->ObjectCount(), 0u);  // `asked` went with its object

    // Due at once: the component's own object, or a parent.
    GameObject* p2 = world->CreateGameObject("p2");
    GameObject* c2 = world->CreateGameObject("c2");
    c2->transform().SetParent(&p2->transform());
    Component* own = c2->AddComponent<Recorder>();
    world->Destroy(own);
    EXPECT_TRUE(world->IsGoingAway(*own));
    Step(1);
    Component* again = c2->AddComponent<Recorder>();
    EXPECT_FALSE(world->IsGoingAway(*again));
    world->Destroy(p2);
    EXPECT_TRUE(world->IsGoingAway(*again)) << "a parent destroyed this frame";
    Step(1);

    // While a parent is torn down, a component of its other child hears that it is going too.
    GameObject* p3 = world->CreateGameObject("p3");
    GameObject* first = world->CreateGameObject("first");
    GameObject* second = world->CreateGameObject("second");
    first->transform().SetParent(&p3->transform());
    second->transform().SetParent(&p3->transform());
    auto* asker = second->AddComponent<AskOnDestroy>();
    asker->other = first->AddComponent<Recorder>();
    bool answered = false;
    asker->answer = &answered;
    world->DestroyImmediate(p3);
    EXPECT_TRUE(answered);
}
