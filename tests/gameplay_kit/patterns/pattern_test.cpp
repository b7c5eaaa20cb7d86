// Pattern movement: passes, loops and ping-pong, the overshoot handed to the callback, a pattern
// chain keeping exact time across movements, the pattern's ping-pong order, movement along a
// spline, and the bad content cases (zero duration, no movements) that must neither divide by
// zero nor hang.
#include "gameplay_kit/patterns/pattern.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/world/temp_dir.h"
#include "common/world/world_fixture.h"
#include "engine/content/scene_manager.h"
#include "engine/platform/log.h"
#include "engine/render/line_renderer.h"
#include "engine/setup/engine_setup.h"
#include "gameplay_kit/patterns/pattern_movement.h"
#include "gameplay_kit/splines/spline.h"
#include "gameplay_kit/splines/spline_users.h"

using engine::Vector3;
using VXGameplay::Pattern;
using VXGameplay::PatternMovement;
using TYPE = VXGameplay::PatternMovement::TYPE;

namespace
{
// The length of one Step in seconds, used to turn frame counts into expected times.
constexpr float FRAME = 1.0f / 60.0f;

class PatternTest : public testing_support::WorldTest
{
protected:
    // The types have to be registered before the world is set up. The error count is reset and the
    // sink installed after that, so messages from the set-up itself do not count against a test.
    void SetUp() override
    {
        engine::RegisterEngineTypes();
        VXGameplay::RegisterGameplayKitSplineTypes();
        VXGameplay::RegisterGameplayKitPatternTypes();
        WorldTest::SetUp();
        engine::Log::ResetContentErrorCount();
        previousSink = engine::Log::SetSink(
            [this](engine::LogLevel level, std::string_view message)
            {
                // Only errors are kept, copied into strings because a string_view does not own the
                // text it shows.
                if (level == engine::LogLevel::Error)
                    errors.emplace_back(message);
                return true;
            });
        Step();
    }
    void TearDown() override
    {
        // The sink's lambda holds `this`, so it is taken out before the world goes down and must
        // not outlive the fixture.
        engine::Log::SetSink(previousSink);
        WorldTest::TearDown();
    }
    // An inactive object: add components, set fields, then activate (as a scene load does).
    engine::GameObject* Inactive(const std::string& name)
    {
        engine::GameObject* go = world->CreateGameObject(name);
        go->SetActive(false);
        return go;
    }
    PatternMovement* Position(engine::GameObject* go, Vector3 from, Vector3 to, float duration)
    {
        // Each call adds one more component, so calling it repeatedly on one object builds the
        // movements of a pattern in order. It only sets fields; playing is left to the caller or
        // to a Pattern.
        auto* m = go->AddComponent<PatternMovement>();
        m->SetPatternType(TYPE::POSITION);
        m->SetInitial(from);
        m->SetEnd(to);
        m->SetDuration(duration);
        return m;
    }
    bool Reported(const std::string& part) const
    {
        // Searches every error kept so far and removes none, so a test that cares about a later
        // stage has to clear the list first.
        for (const auto& e : errors)
            if (e.find(part) != std::string::npos)
                return true;
        return false;
    }
    std::vector<std::string> errors;
    engine::Log::Sink previousSink;
};

TEST_F(PatternTest, LoopsPlayExtraPassesAndPingPongTurnsRound)
{
    struct Case
    {
        bool pingpong;
        float midSecondPass;  // x halfway through the second pass
    };
    for (const Case c : {Case{false, 5.0f}, Case{true, 5.0f}})
    {
        engine::GameObject* go = world->CreateGameObject("Mover");
        PatternMovement* m = Position(go, {0, 0, 0}, {10, 0, 0}, 0.5f);
        // Two loops mean two passes on top of the first: 3 x 0.5 s, or 90 frames in all.
        m->SetLoops(2);
        m->SetPingPong(c.pingpong);
        int ended = 0;
        m->Play([&](float) { ++ended; });
        Step(15);
        EXPECT_NEAR(go->transform().localPosition().x, 5.0f, 1e-3f) << "first pass, half way";
        Step(15);
        // Frame 42 is 12 of 30 frames into the second pass, a fraction of 0.4: x is 4 when the
        // pass starts again from 0, and 10 - 4 = 6 when it runs back.
        Step(12);
        const float x = go->transform().localPosition().x;
        if (c.pingpong)
            EXPECT_NEAR(x, 6.0f, 1e-3f) << "second pass runs from the end back";
        else
            EXPECT_NEAR(x, 4.0f, 1e-3f) << "second pass from the start again";
        EXPECT_EQ(ended, 0);
        // These 48 frames complete the 90. The callback belongs to the end of the whole run, not
        // to each pass.
        Step(48);
        EXPECT_EQ(ended, 1) << "three passes, then the end";
        EXPECT_FALSE(m->IsActive());
    }
}

TEST_F(PatternTest, CallbackReceivesTheOvershootOfTheLastFrame)
{
    engine::GameObject* go = world->CreateGameObject("Mover");
    PatternMovement* m = Position(go, {0, 0, 0}, {1, 0, 0}, 0.1f);
    // A real overshoot is never negative, so -1 marks a callback that has not come yet.
    float overshoot = -1;
    m->Play([&](float o) { overshoot = o; });
    Step(6);
    // Six frames of 1/60 s make 0.1 s, up to float rounding; the seventh passes the end.
    if (overshoot < 0)
        Step();
    EXPECT_GE(overshoot, 0.0f);
    EXPECT_LT(overshoot, FRAME);
    // The timer keeps running past the duration and is not cut back to it, which is where the
    // overshoot comes from. The position, by contrast, stops at the end point.
    EXPECT_NEAR(overshoot, m->Timer() - 0.1f, 1e-6f);
    EXPECT_NEAR(go->transform().localPosition().x, 1.0f, 1e-5f);
}

TEST_F(PatternTest, ChainKeepsExactTimeAcrossMovements)
{
    engine::GameObject* go = Inactive("Chain");
    // Durations that are not whole frames, so that every change of movement overshoots.
    const float durations[] = {0.11f, 0.23f, 0.07f};
    std::vector<PatternMovement*> movements;
    for (float d : durations)
        movements.push_back(Position(go, {0, 0, 0}, {1, 0, 0}, d));
    // Added last, with the object still inactive, so that all three movements are there when the
    // pattern becomes active.
    go->AddComponent<Pattern>();
    go->SetActive(true);
    const float cycle = 0.11f + 0.23f + 0.07f;
    // The chain's clock: whole movements played plus the running movement's timer.
    float played = 0.0f;
    int last = 0;
    auto* pattern = go->GetComponent<Pattern>();
    for (int frame = 1; frame <= 600; ++frame)
    {
        Step();
        const int current = pattern->Current();
        // Comparing once a frame is enough because the shortest movement, 0.07 s, lasts more than
        // four frames, so no change of index can be missed.
        if (current != last)
        {
            played += durations[last];
            last = current;
        }
        const float elapsed = static_cast<float>(frame) * FRAME;
        // A movement of 0.11 s ends during the seventh frame, at about 0.1167 s, and the 0.0067 s
        // left over has to go to the next one. If it were dropped, the sum would fall further
        // behind with each change.
        EXPECT_NEAR(played + movements[static_cast<size_t>(current)]->Timer(), elapsed, 1e-3f)
            << "frame " << frame;
        // Once the clock is off, later frames would fail as well, so the first failing frame is
        // enough.
        if (HasFailure())
            break;
    }
    // 600 frames are 10 s, about 24 cycles of 0.41 s. This guards against a chain that stands
    // still on one movement.
    EXPECT_GT(played, 20 * cycle) << "many cycles ran";
}

TEST_F(PatternTest, PingPongPatternPlaysForwardsThenBackwardsRepeatingTheEnds)
{
    engine::GameObject* go = Inactive("PingPong");
    for (int i = 0; i < 3; ++i)
        Position(go, {0, 0, 0}, {1, 0, 0}, 0.1f);
    auto* pattern = go->AddComponent<Pattern>();
    pattern->SetPingPong(true);
    go->SetActive(true);
    std::vector<std::string> order;
    const char* names = "ABC";
    auto note = [&]
    {
        const std::string entry =
            std::string(1, names[pattern->Current()]) + (pattern->Backwards() ? "<" : ">");
        // An entry is added only when the index or the direction changes, so C played forwards and
        // then backwards gives two entries.
        if (order.empty() || order.back() != entry)
            order.push_back(entry);
    };
    // Each movement of 0.1 s takes six frames, so this leaves room for nine of them.
    for (int frame = 0; frame < 6 * 9; ++frame)
    {
        Step();
        note();
    }
    ASSERT_GE(order.size(), 9u);
    // Rounding may let a tenth movement begin on the last frame; the comparison needs just the
    // first nine.
    order.resize(9);
    EXPECT_EQ(order, (std::vector<std::string>{"A>", "B>", "C>", "C<", "B<", "A<", "A>", "B>", "C>"}));
}

TEST_F(PatternTest, SplineMovementFollowsTheSplineAndOrientsAlongIt)
{
    engine::GameObject* holder = world->CreateGameObject("Track");
    auto* spline = holder->AddComponent<VXGameplay::Spline>();
    spline->SetPoints({{0, 0, 0}, {0, 0, 1}, {0, 0, 2}, {0, 0, 3}});
    engine::GameObject* go = world->CreateGameObject("Rider");
    auto* m = go->AddComponent<PatternMovement>();
    m->SetPatternType(TYPE::SPLINE);
    m->SetSpline(spline);
    m->SetDuration(1.0f);
    m->SetOrientate(true);
    m->SetReversed(true);
    m->Play();
    Step(30);
    // Halfway along, z is 1.5 in either direction, so only the end position below proves the
    // reversal.
    EXPECT_NEAR(go->transform().localPosition().z, 1.5f, 1e-3f);
    Step(30);
    EXPECT_NEAR(go->transform().localPosition().z, 0.0f, 1e-3f)
        << "reversed: from the spline's end to its start";
    // The rider travels towards -z but still faces +z: reversing changes the path taken, not the
    // way it looks.
    EXPECT_NEAR(Vector3::Distance(go->transform().forward(), {0, 0, 1}), 0.0f, 1e-3f)
        << "looks along the spline's direction";
    m->Stop(true);
    EXPECT_NEAR(go->transform().localPosition().z, 0.0f, 1e-6f);
}

TEST_F(PatternTest, ZeroOrNegativeDurationJumpsToTheEndAndIsReportedOnce)
{
    // A position worked out as timer / duration would be infinite or not a number at 0, hence the
    // isfinite check. The negative value must behave just like 0, including an overshoot of 0
    // rather than 0.5.
    for (const float duration : {0.0f, -0.5f})
    {
        SCOPED_TRACE(duration);
        // Reset in each round, so that each duration has to give exactly one report of its own
        // over the three frames.
        engine::Log::ResetContentErrorCount();
        engine::GameObject* go = world->CreateGameObject("Instant");
        PatternMovement* m = Position(go, {0, 0, 0}, {3, 0, 0}, duration);
        int ended = 0;
        float overshoot = -1;
        m->Play(
            [&](float o)
            {
                ++ended;
                overshoot = o;
            });
        Step(3);
        EXPECT_EQ(ended, 1);
        EXPECT_EQ(overshoot, 0.0f) << "no time handed back";
        EXPECT_TRUE(std::isfinite(go->transform().localPosition().x));
        EXPECT_FLOAT_EQ(go->transform().localPosition().x, 3.0f);
        EXPECT_EQ(engine::Log::ContentErrorCount(), 1);
    }
}

// A negative duration beside a positive one plays as 0: the chain keeps the positive movement's
// time and a frame never spins through the pattern for ever.
TEST_F(PatternTest, ANegativeDurationInAPatternPlaysAsZero)
{
    engine::GameObject* go = Inactive("Negative");
    PatternMovement* timed = Position(go, {0, 0, 0}, {1, 0, 0}, 0.1f);
    Position(go, {0, 0, 0}, {2, 0, 0}, -0.5f);
    go->AddComponent<Pattern>();
    go->SetActive(true);
    auto* pattern = go->GetComponent<Pattern>();
    // Each pass of the timed movement starts its timer again; the instant one takes no time.
    int passes = 0;
    float timer = 0.0f;
    // 125 frames are about 2.083 s: 20 full passes of 0.1 s and 0.083 s of the next. Stopping well
    // inside a pass keeps float rounding from changing the count.
    for (int frame = 1; frame <= 125; ++frame)
    {
        Step();
        ASSERT_EQ(pattern->Current(), 0) << "the instant movement is passed within the frame";
        // The timer only grows within a pass, so a smaller value than in the frame before means
        // that a new pass has begun.
        if (timed->Timer() < timer)
            ++passes;
        timer = timed->Timer();
    }
    EXPECT_EQ(passes, 20);
    EXPECT_NEAR(static_cast<float>(passes) * 0.1f + timer, 125 * FRAME, 1e-3f);
}

TEST_F(PatternTest, PatternWithNothingToPlayIsReportedAndStaysIdle)
{
    engine::GameObject* empty = Inactive("EmptyPattern");
    empty->AddComponent<Pattern>();
    empty->SetActive(true);
    // Two movements of zero length give a cycle that takes no time, which could repeat without end
    // inside a single frame.
    engine::GameObject* zero = Inactive("ZeroPattern");
    Position(zero, {0, 0, 0}, {1, 0, 0}, 0.0f);
    Position(zero, {0, 0, 0}, {1, 0, 0}, 0.0f);
    zero->AddComponent<Pattern>();
    zero->SetActive(true);
    Step(5);
    EXPECT_TRUE(Reported("EmptyPattern"));
    EXPECT_TRUE(Reported("no PatternMovement"));
    EXPECT_TRUE(Reported("ZeroPattern"));
    // One error for each pattern over five frames. The zero durations of the single movements are
    // not reported on top.
    EXPECT_EQ(engine::Log::ContentErrorCount(), 2);
}

TEST_F(PatternTest, DrawerDrawsEachPositionPath)
{
    engine::GameObject* go = Inactive("Drawn");
    Position(go, {0, 0, 0}, {2, 0, 0}, 1.0f);
    go->AddComponent<PatternMovement>();  // a wait: not drawn
    Position(go, {0, 1, 0}, {0, 3, 0}, 1.0f);
    go->AddComponent<VXGameplay::PatternDrawer>();
    go->SetActive(true);
    Step();
    auto lines = go->GetComponentsInChildren<engine::LineRenderer>();
    ASSERT_EQ(lines.size(), 2u);
    // Point 0 of a line is the movement's start and point 1 its end. The lines follow the order of
    // the components, with the wait leaving no gap.
    EXPECT_EQ(lines[0]->GetPosition(1), Vector3(2, 0, 0));
    EXPECT_EQ(lines[1]->GetPosition(0), Vector3(0, 1, 0));
}
TEST_F(PatternTest, SceneWithAnEmptyPatternOrASplinelessDrawerNamesTheFileAndObject)
{
    testing_support::TempDir assets;
    std::filesystem::create_directories(assets.path() + "/scenes");
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // scene is loaded. "Lonely" names its parent by the id "h", which appears only later in the
    // list.
    std::ofstream(assets.path() + "/scenes/BadToolkit.json") << R"({ "objects": [
        { "name": "Holder", "components": [] },
        { "name": "Lonely", "parent": "h", "components": [ {"type": "Pattern"} ] },
        { "id": "h", "name": "Drawer", "components": [ {"type": "SplineDrawer"} ] } ] })";
    engine::WorldSettings settings;
    settings.assetsPath = assets.path();
    Reset(settings);
    // Cleared after Reset, so that only errors from loading and running this scene are counted.
    errors.clear();
    engine::Log::ResetContentErrorCount();
    ASSERT_TRUE(world->scenes().LoadSceneNow("BadToolkit", engine::LoadSceneMode::Single));
    Step(5);
    EXPECT_EQ(engine::Log::ContentErrorCount(), 2) << "one each, not one per frame";
    bool pattern = false, drawer = false;
    for (const std::string& e : errors)
    {
        // All three parts must stand in the same message, and |= keeps a match found in any of
        // them.
        pattern |= e.find("scenes/BadToolkit.json") != std::string::npos &&
                   e.find("Drawer/Lonely") != std::string::npos &&
                   e.find("no PatternMovement") != std::string::npos;
        // "Drawer" also occurs in the other message's path, "Drawer/Lonely", so it is the text
        // about the spline that tells the two apart.
        drawer |= e.find("scenes/BadToolkit.json") != std::string::npos &&
                  e.find("Drawer") != std::string::npos && e.find("Spline is null") != std::string::npos;
    }
    EXPECT_TRUE(pattern);
    EXPECT_TRUE(drawer);
}
}  // namespace
