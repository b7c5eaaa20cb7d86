// The state machine: changes carried out at the next update with exit, enter and update in that
// order, the last request winning, redirection from an exit callback, state time, the debug log
// lines, and requests outside the state range.
#include "gameplay_kit/state_machine/state_machine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/world/world_fixture.h"
#include "core/debugging/debugger.h"

using VXCore::Debugging::Debugger;
using VXGameplay::StateMachine;

namespace
{
// The values double as state indices 0, 1 and 2, and COUNT tells the machine how many there are.
// -1 stands for no state yet.
enum class Phase
{
    A,
    B,
    C,
    COUNT
};

class StateMachineTest : public testing_support::WorldTest
{
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        // The debugger's logs are static and shared between tests, so it is shut down both before
        // and after each one; otherwise a line logged elsewhere could satisfy Logged().
        Debugger::Shutdown();
        // One frame so that Time::deltaTime is a whole 1/60 s frame.
        Step();
    }
    void TearDown() override
    {
        Debugger::Shutdown();
        WorldTest::TearDown();
    }
    // Registers recording callbacks for every state of `m`.
    void Record(StateMachine& m)
    {
        const char* names[] = {"A", "B", "C"};
        for (int s = 0; s < 3; ++s)
        {
            // Copied into each callback by value, because this string is gone at the end of the
            // iteration while the machine keeps the callbacks. They are passed in the order enter,
            // update, exit.
            const std::string n = names[s];
            m.RegisterState(
                s, [this, n] { calls.push_back("enter " + n); },
                [this, n] { calls.push_back("update " + n); }, [this, n] { calls.push_back("exit " + n); });
        }
    }
    // Runs one frame, then the machine's update, as an owning component would.
    void Frame(StateMachine& m)
    {
        Step();
        m.Update();
    }
    // Matches a whole line, not a fragment, so "From 0 to 2" is not found inside "SET From 0 to
    // 2".
    static bool Logged(const std::string& line)
    {
        const auto& logs = Debugger::GetSystemLogs(Debugger::DEFAULT_SYSTEM);
        return std::find(logs.begin(), logs.end(), line) != logs.end();
    }

    std::vector<std::string> calls;
};

TEST_F(StateMachineTest, FirstChangeEntersWithoutExitAndStartsTheClock)
{
    StateMachine m(Phase::COUNT);
    Record(m);
    m.SetState(Phase::A);
    EXPECT_EQ(m.GetState(), -1) << "the request waits for the next update";
    Frame(m);
    EXPECT_EQ(calls, (std::vector<std::string>{"enter A", "update A"}));
    EXPECT_EQ(m.GetLastState(), -1);
    EXPECT_TRUE(m.IsState(Phase::A));
    EXPECT_FLOAT_EQ(m.GetStateTime(), 0.0f);
    // The entering update leaves the state time at 0; only these two later frames add to it,
    // giving 2/60 s.
    Frame(m);
    Frame(m);
    EXPECT_NEAR(m.GetStateTime(), 2.0f / 60.0f, 1e-5f);
}

TEST_F(StateMachineTest, LastRequestBeforeAnUpdateWinsAndTheSameStateIsNoChange)
{
    StateMachine m(Phase::COUNT);
    Record(m);
    m.SetState(Phase::A);
    Frame(m);
    Frame(m);
    calls.clear();
    // Both requests come before one update, so C overwrites B. The last state must then be A (0),
    // not the skipped B.
    m.SetState(Phase::B);
    m.SetState(Phase::C);
    Frame(m);
    EXPECT_EQ(calls, (std::vector<std::string>{"exit A", "enter C", "update C"})) << "B never runs";
    EXPECT_EQ(m.GetLastState(), 0);

    calls.clear();
    // C was entered with time 0 one update earlier. This frame and the next add 2/60 s; if asking
    // for C again re-entered it, the time would be back at 0.
    Frame(m);
    m.SetState(Phase::C);
    Frame(m);
    EXPECT_EQ(calls, (std::vector<std::string>{"update C", "update C"}))
        << "no exit or enter for the same state";
    EXPECT_NEAR(m.GetStateTime(), 2.0f / 60.0f, 1e-5f) << "the state time keeps running";
}

// Traces two requests made from inside callbacks. The exit of 0 replaces the pending 1 with 2, so
// state 1 is not entered in that update. The enter of 2 then asks for 1, which must wait, or one
// update would run through two states.
TEST_F(StateMachineTest, ExitCallbackRedirectsAndEnterRequestWaitsForTheNextUpdate)
{
    StateMachine m(3, false);
    // Null callbacks are allowed; a state may react to just one of its three events.
    m.RegisterState(0, nullptr, nullptr, [&] { m.SetState(2); });
    m.RegisterState(
        1, [&] { calls.push_back("enter B"); }, nullptr, nullptr);
    m.RegisterState(
        2,
        [&]
        {
            calls.push_back("enter C");
            m.SetState(1);
        },
        nullptr, nullptr);
    m.SetState(0);
    Frame(m);
    m.SetState(1);
    Frame(m);
    EXPECT_EQ(m.GetState(), 2) << "the exit of A asked for C while changing to B";
    EXPECT_EQ(calls, (std::vector<std::string>{"enter C"}));
    Frame(m);
    EXPECT_EQ(m.GetState(), 1) << "a request made inside enter is carried out one update later";
    EXPECT_EQ(m.GetLastState(), 2);
}

TEST_F(StateMachineTest, DebugMachineLogsRequestsAndChanges)
{
    StateMachine m(3, true);
    // No callbacks are registered here, so changes must also work for bare indices. SetState logs
    // its request at once, and the change itself is logged by the update that carries it out.
    m.SetState(0);
    Frame(m);
    m.SetState(2);
    EXPECT_TRUE(Logged("SET From 0 to 2"));
    Frame(m);
    EXPECT_TRUE(Logged("From 0 to 2"));
}

TEST_F(StateMachineTest, UpdateWithoutARequestAndOutOfRangeStatesAreHarmless)
{
    StateMachine m(Phase::COUNT);
    Record(m);
    Frame(m);
    EXPECT_EQ(m.GetState(), -1);
    EXPECT_TRUE(calls.empty());
    // The cases are the value used for "no state", the first index past the end, and one far
    // beyond. Registration is tried with the same indices, and its callback must not run.
    for (int bad : {-1, 3, 100})
    {
        m.SetState(bad);
        m.RegisterState(
            bad, [this] { calls.push_back("bad"); }, nullptr, nullptr);
    }
    Frame(m);
    EXPECT_EQ(m.GetState(), -1) << "requests outside the range are ignored";
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(Debugger::GetSystemLogs(Debugger::DEFAULT_SYSTEM).empty()) << "and reported";
}
}  // namespace
