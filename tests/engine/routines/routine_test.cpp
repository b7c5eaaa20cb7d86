// Routines: first step inside the start call, frame and time waits (game and real time under a
// time scale), nesting, joins, and the end of routines with their component.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/world/world_fixture.h"
#include "engine/runtime/time.h"
#include "engine/runtime/world.h"

using namespace engine;
using testing_support::WorldTest;

namespace
{
// Gives the routines an owner and a log. Entries carry the frame number, so comparing the log
// checks both the order of the steps and the frame each one ran in.
struct Host : Component
{
    std::vector<std::string> log;
};

// The host pointer is copied into the coroutine's own frame, but the host itself is not, so the
// routine must not run on after its host is destroyed.
Routine Steps(Host* h)
{
    h->log.push_back("first");
    co_await NextFrame{};
    h->log.push_back("second@" + std::to_string(Time::frameCount()));
    co_await NextFrame{};
    h->log.push_back("third@" + std::to_string(Time::frameCount()));
}

Routine WaitGame(Host* h, double seconds)
{
    co_await WaitForSeconds{seconds};
    h->log.push_back("game@" + std::to_string(Time::frameCount()));
}

Routine WaitReal(Host* h, double seconds)
{
    co_await WaitForSecondsRealtime{seconds};
    h->log.push_back("real@" + std::to_string(Time::frameCount()));
}

Routine Child(Host* h)
{
    h->log.push_back("child-start");
    co_await NextFrame{};
    h->log.push_back("child-end@" + std::to_string(Time::frameCount()));
}

Routine Parent(Host* h)
{
    h->log.push_back("parent-start");
    // Starts the child in place: it runs to its first wait before the parent is suspended, and the
    // parent resumes when the child has finished.
    co_await Child(h);
    h->log.push_back("parent-end@" + std::to_string(Time::frameCount()));
}

class RoutineTest : public WorldTest
{
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        host = world->CreateGameObject("host")->AddComponent<Host>();
        // Tests therefore start in frame 1, and a routine waiting for the next frame resumes in
        // frame 2.
        Step();  // frame 1
    }
    Host* host = nullptr;
};
}  // namespace

TEST_F(RoutineTest, FirstStepRunsInsideStartThenOncePerFrame)
{
    Coroutine c = host->StartRoutine(Steps(host));
    EXPECT_EQ(host->log, (std::vector<std::string>{"first"}));
    EXPECT_TRUE(c.IsRunning());
    Step();
    Step();
    EXPECT_EQ(host->log, (std::vector<std::string>{"first", "second@2", "third@3"}));
    // The third step is the last statement, so the routine ends in the same frame and its handle
    // stops reporting it as running.
    EXPECT_FALSE(c.IsRunning());
}

TEST_F(RoutineTest, GameTimeWaitsFollowTheTimeScaleAndRealTimeWaitsDoNot)
{
    // Started at frame 1 (time 1/60): 0.5 s of game time is 30 frames at scale 1.
    host->StartRoutine(WaitGame(host, 0.5));
    // Frame 1 plus 29 steps is frame 30, one short of the wait. The next step reaches frame 31,
    // which the log must show.
    Step(29);
    EXPECT_TRUE(host->log.empty());
    Step();
    EXPECT_EQ(host->log, (std::vector<std::string>{"game@31"}));

    host->log.clear();
    Time::SetTimeScale(0.1f);
    host->StartRoutine(WaitGame(host, 0.1));  // 0.1 s of game time = 60 frames at 0.1
    host->StartRoutine(WaitReal(host, 0.1));  // 6 frames of real time
    // Both waits start in frame 31. At scale 0.1 a frame adds 1/600 s of game time, so the real
    // wait ends at 31 + 6 = 37 and the game wait at 31 + 60 = 91.
    Step(6);
    EXPECT_EQ(host->log, (std::vector<std::string>{"real@37"}));
    Step(54);
    EXPECT_EQ(host->log, (std::vector<std::string>{"real@37", "game@91"}));
}

TEST_F(RoutineTest, ZeroWaitResumesNextFrameNotTheSameFrame)
{
    // A zero wait still suspends: the log is empty after the start call, and the entry appears one
    // frame later.
    host->StartRoutine(WaitGame(host, 0.0));
    EXPECT_TRUE(host->log.empty());
    Step();
    EXPECT_EQ(host->log, (std::vector<std::string>{"game@2"}));
}

TEST_F(RoutineTest, NestedRoutineRunsInlineAndParentContinuesWhenItEnds)
{
    host->StartRoutine(Parent(host));
    EXPECT_EQ(host->log, (std::vector<std::string>{"parent-start", "child-start"}));
    // Child and parent both finish in frame 2. Returning from a nested routine costs no extra
    // frame.
    Step();
    EXPECT_EQ(host->log,
              (std::vector<std::string>{"parent-start", "child-start", "child-end@2", "parent-end@2"}));
}

TEST_F(RoutineTest, JoinWaitsForASeparatelyStartedRoutine)
{
    // A static member of a local struct keeps the coroutine beside its test. Its arguments are
    // copied into the coroutine frame, whereas the captures of a lambda would live in the lambda
    // object and could be gone by the time it resumes.
    struct Joiner
    {
        static Routine Run(Host* h, Coroutine other)
        {
            co_await other;
            h->log.push_back("joined@" + std::to_string(Time::frameCount()));
        }
    };
    // 0.05 s is 3 frames at 1/60 s, so the wait ends at frame 1 + 3 = 4. The joiner continues in
    // that same frame, after the routine it waits for.
    Coroutine waited = host->StartRoutine(WaitGame(host, 0.05));  // 3 frames
    host->StartRoutine(Joiner::Run(host, waited));
    Step(3);
    EXPECT_EQ(host->log, (std::vector<std::string>{"game@4", "joined@4"}));
}

TEST_F(RoutineTest, StoppedRoutinesNeverContinue)
{
    // Each start call logs its first step before the stop comes, hence two entries. Neither
    // routine gets to its second step, whether stopped by handle or all at once.
    Coroutine a = host->StartRoutine(Steps(host));
    host->StopRoutine(a);
    host->StartRoutine(Steps(host));
    host->StopAllRoutines();
    Step(3);
    EXPECT_EQ(host->log, (std::vector<std::string>{"first", "first"}));
}

TEST_F(RoutineTest, RoutinesEndWithDeactivationAndDestruction)
{
    host->StartRoutine(Steps(host));
    // Deactivation ends the routine for good; activating the object again does not bring it back.
    host->gameObject().SetActive(false);
    host->gameObject().SetActive(true);
    Step(3);
    EXPECT_EQ(host->log, (std::vector<std::string>{"first"}));

    GameObject* other = world->CreateGameObject("other");
    Host* h2 = other->AddComponent<Host>();
    // The routine writes to the surviving host's log and not to that of its own component, which
    // is destroyed below. A routine that wrongly continued would then leave a visible entry
    // without touching the dead component.
    std::vector<std::string>* sink = &host->log;
    struct Writer
    {
        static Routine Run(std::vector<std::string>* out)
        {
            co_await NextFrame{};
            out->push_back("after-destroy");
        }
    };
    h2->StartRoutine(Writer::Run(sink));
    DestroyImmediate(other);
    Step(2);
    EXPECT_EQ(host->log, (std::vector<std::string>{"first"}));
}

TEST_F(RoutineTest, DisabledComponentKeepsItsRoutines)
{
    host->StartRoutine(Steps(host));
    // Disabling the component differs from deactivating its object: the routine runs on and logs
    // all three of its steps.
    host->SetEnabled(false);
    Step(2);
    EXPECT_EQ(host->log.size(), 3u);
}

TEST_F(RoutineTest, StartingOnAnInactiveObjectFails)
{
    host->gameObject().SetActive(false);
    Coroutine c = host->StartRoutine(Steps(host));
    // The returned handle converts to false, and not even the first step has run, as the empty log
    // shows.
    EXPECT_FALSE(c);
    EXPECT_TRUE(host->log.empty());
}

TEST_F(RoutineTest, RoutineMayStopItself)
{
    struct Self
    {
        // Takes the handle by pointer, because it does not exist yet when the routine is created:
        // it is assigned after StartRoutine returns.
        static Routine Run(Host* h, Coroutine* me)
        {
            // The first wait is needed: the first step runs inside StartRoutine, before the
            // caller's variable holds the handle.
            co_await NextFrame{};
            // Stopping takes effect at the next wait. The current step runs on to that point, so
            // the entry below is still logged and the one after the wait is not.
            h->StopRoutine(*me);
            h->log.push_back("still running this step");
            co_await NextFrame{};
            h->log.push_back("never");
        }
    };
    // Declared before the start call and kept in this scope, as the routine reads it one frame
    // later through the pointer.
    Coroutine me;
    me = host->StartRoutine(Self::Run(host, &me));
    Step(3);
    EXPECT_EQ(host->log, (std::vector<std::string>{"still running this step"}));
}
