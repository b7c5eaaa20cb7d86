// Animator: play requests, normalised time, cross-fades, speed, exit-time transitions,
// disable/enable, zero-length states and content loading.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "animation_test_support.h"
#include "engine/content/resources.h"
#include "engine/platform/log.h"
#include "engine/runtime/time.h"

using namespace engine;
using namespace animation_test;

namespace
{
// One frame at 60 Hz. The 30-frame runs below are checked as half a second, the same step, so
// frame counts and DT can be mixed in one calculation.
constexpr float DT = 1.0f / 60.0f;

// Play only stores a request, and Update applies it and then advances the state. Normalised time
// is the advance divided by the clip length and is not clamped even for a one-shot: 1.25 / 0.5 =
// 2.5 with and without looping, and 1.0 / 2.0 = 0.5 inside the first pass.
TEST_F(AnimationTest, PlayTakesEffectAtTheNextUpdateAndNormalisedTimeGrowsPastOne)
{
    struct Case
    {
        bool loop;
        float length;
        float advance;
        float expected;
    };
    const Case cases[] = {{true, 0.5f, 1.25f, 2.5f}, {false, 0.5f, 1.25f, 2.5f}, {false, 2.0f, 1.0f, 0.5f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "loop " << c.loop << " length " << c.length);
        auto* animator =
            MakeCharacter(MakeController({{"Idle", HoldClip(1, 0)}, {"Walk", LinearClip(c.length, c.loop)}}));
        // With the component disabled, the frame run at the end of each case cannot advance it, so
        // the manual Update below is its only clock.
        animator->SetEnabled(false);
        animator->Play("Walk");
        // Still the first state listed, because nothing has updated the animator since Play.
        EXPECT_EQ(animator->GetCurrentStateInfo(0).shortNameHash, Hash("Idle"));
        animator->Update(c.advance);
        AnimatorStateInfo info = animator->GetCurrentStateInfo(0);
        EXPECT_TRUE(info.IsName("Walk"));
        // A state answers to its short name and to the name qualified by its layer, which
        // MakeController calls "Base Layer".
        EXPECT_TRUE(info.IsName("Base Layer.Walk"));
        EXPECT_NEAR(info.normalizedTime, c.expected, 1e-4);
        EXPECT_FLOAT_EQ(info.length, c.length);
        EXPECT_EQ(info.loop, c.loop);
        // The pose follows the clip time: wrapped when looping, held at the end otherwise.
        float clipTime = c.loop ? std::fmod(c.advance, c.length) : std::min(c.advance, c.length);
        // For length 0.5 and advance 1.25 the looping clip is at 0.25 s, giving x = 0.5, while the
        // one-shot is held at 0.5 s, giving x = 1. The division works because LinearClip ends at x
        // = 1 by default.
        EXPECT_NEAR(arm->transform().localPosition().x, clipTime / c.length, 1e-4);
        // The next case builds objects with the same names, so this character is destroyed and a
        // frame is run before the loop goes round.
        Destroy(root);
        world->RunFrame(DT);
    }
}

// Covers the three ways Play picks a start time: keep the running time, use a given one, or begin
// at 0 when a different state is entered.
TEST_F(AnimationTest, PlayKeepsTimeOfTheCurrentStateUnlessATimeIsGiven)
{
    auto* animator = MakeCharacter(MakeController({{"Idle", HoldClip(1, 0)}, {"Walk", LinearClip(1, true)}}));
    animator->SetEnabled(false);
    animator->Play("Walk");
    animator->Update(0.4f);
    animator->Play("Walk");  // -infinity: already playing, keep the time
    animator->Update(0.1f);
    // 0.4 + 0.1. Had the second Play restarted Walk, this would read 0.1.
    EXPECT_NEAR(animator->GetCurrentStateInfo(0).normalizedTime, 0.5f, 1e-5);
    // A given time wins even though Walk is already current. Update(0) then applies the request
    // without adding any time, so the exact start value can be read.
    animator->Play("Walk", 0, 0.25f);
    animator->Update(0);
    EXPECT_NEAR(animator->GetCurrentStateInfo(0).normalizedTime, 0.25f, 1e-5);
    // Walk has to stop being current first; otherwise the hash request below would keep its 0.25
    // instead of starting over.
    animator->Play("Idle");
    animator->Update(0);
    animator->Play(Hash("Walk"));  // not the current state: starts at 0
    animator->Update(0);
    EXPECT_NEAR(animator->GetCurrentStateInfo(0).normalizedTime, 0.0f, 1e-6);

    // An unknown state is reported and changes nothing.
    animator->Play("Missing");
    // Walk is still current after a full update, so the unknown name left no pending request that
    // could take effect late.
    animator->Update(0.1f);
    EXPECT_TRUE(animator->GetCurrentStateInfo(0).IsName("Walk"));
    EXPECT_FALSE(animator->HasState(0, Hash("Missing")));
    EXPECT_TRUE(animator->HasState(0, Hash("Walk")));
}

// Progress per second is state speed times animator speed divided by clip length. The checks build
// on each other, so changing one frame count shifts the expected values after it, up to the
// disable that resets them.
TEST_F(AnimationTest, TheSystemAdvancesEnabledAnimatorsBySpeedTimesGameTime)
{
    auto* animator = MakeCharacter(MakeController({{"Walk", LinearClip(1, true), 2.0f}}));
    world->RunFrames(30);  // state speed 2: half a second is one loop
    EXPECT_NEAR(animator->GetCurrentStateInfo(0).normalizedTime, 1.0f, 1e-4);
    // The state's own speed of 2 still applies: 0.5 s * 0.5 * 2 adds 0.5 to the earlier 1.0.
    animator->SetSpeed(0.5f);
    world->RunFrames(30);
    EXPECT_NEAR(animator->GetCurrentStateInfo(0).normalizedTime, 1.5f, 1e-4);

    // Game time scaled to 0 freezes normal animators, not unscaled ones.
    Time::SetTimeScale(0);
    world->RunFrames(30);
    EXPECT_NEAR(animator->GetCurrentStateInfo(0).normalizedTime, 1.5f, 1e-4);
    // With the time scale still 0, another half second of unscaled time adds 0.5 s * 0.5 * 2 =
    // 0.5, taking 1.5 to 2.0.
    animator->SetUpdateMode(AnimatorUpdateMode::UNSCALED_TIME);
    world->RunFrames(30);
    EXPECT_NEAR(animator->GetCurrentStateInfo(0).normalizedTime, 2.0f, 1e-4);

    // A disabled animator is left alone by the system but can be driven by hand.
    Time::SetTimeScale(1);
    // Walk is the only state and so also the default one. The reset therefore shows up as its time
    // falling from 2.0 to 0, not as a change of name.
    animator->SetEnabled(false);
    animator->SetSpeed(1);
    world->RunFrames(30);
    EXPECT_NEAR(animator->GetCurrentStateInfo(0).normalizedTime, 0.0f, 1e-4) << "disable resets the state";
    // 0.25 s * state speed 2 = 0.5. The manual step goes through the same speed factors as the
    // system's.
    animator->Update(0.25f);
    EXPECT_NEAR(animator->GetCurrentStateInfo(0).normalizedTime, 0.5f, 1e-4);
}

// During a fade both states advance and the pose is mixed by elapsed time over fade duration. The
// source stays current and the target is reported as next until the weight reaches 1, then the
// target takes over with the time it has gathered.
TEST_F(AnimationTest, CrossFadeKeepsTheSourceCurrentUntilTheFadeEndsAndBlendsThePose)
{
    auto* animator = MakeCharacter(MakeController({{"A", HoldClip(1, 0)}, {"B", HoldClip(2, 10)}}));
    animator->SetEnabled(false);
    // Lets the animator settle in A before the fade is requested, so that A is the source.
    animator->Update(0);
    animator->CrossFade("B", 0.25f);  // a quarter of B's 2 s: 0.5 s
    EXPECT_FALSE(animator->IsInTransition(0)) << "requests apply at the next update";
    animator->Update(0.25f);
    EXPECT_TRUE(animator->IsInTransition(0));
    EXPECT_TRUE(animator->GetCurrentStateInfo(0).IsName("A"));
    EXPECT_TRUE(animator->GetNextAnimatorStateInfo(0).IsName("B"));
    // B has run 0.25 s of its 2 s, so 0.25 / 2 = 0.125. The target's clock starts with the fade,
    // not after it.
    EXPECT_NEAR(animator->GetNextAnimatorStateInfo(0).normalizedTime, 0.125f, 1e-5);
    EXPECT_NEAR(arm->transform().localPosition().x, 5.0f, 1e-4) << "half way: half of each pose";
    animator->Update(0.2f);
    EXPECT_TRUE(animator->GetCurrentStateInfo(0).IsName("A"));
    // 0.45 s of the 0.5 s fade have passed, so B weighs 0.9 and x = 0.1 * 0 + 0.9 * 10 = 9.
    EXPECT_NEAR(arm->transform().localPosition().x, 9.0f, 1e-4);
    animator->Update(0.05f);
    EXPECT_FALSE(animator->IsInTransition(0));
    EXPECT_TRUE(animator->GetCurrentStateInfo(0).IsName("B"));
    // B keeps the 0.5 s it played during the fade, 0.5 / 2 = 0.25; it does not restart on becoming
    // current.
    EXPECT_NEAR(animator->GetCurrentStateInfo(0).normalizedTime, 0.25f, 1e-5);
    // Without a running transition the next state's info is empty, and a zero hash marks that.
    EXPECT_EQ(animator->GetNextAnimatorStateInfo(0).shortNameHash, 0);
    EXPECT_NEAR(arm->transform().localPosition().x, 10.0f, 1e-4);

    // A time offset starts the target later; Play cancels a running fade.
    animator->CrossFade("A", 0.5f, 0, 0.5f);
    // A lasts 1 s, so the offset of 0.5 plus 0.1 s gives 0.6, while the fade of 0.5 s is still
    // running.
    animator->Update(0.1f);
    EXPECT_NEAR(animator->GetNextAnimatorStateInfo(0).normalizedTime, 0.6f, 1e-5);
    // A is only the fade's target at this point and B is still current. Play makes A current at
    // once and drops the blend.
    animator->Play("A", 0, 0);
    animator->Update(0);
    EXPECT_FALSE(animator->IsInTransition(0));
    EXPECT_TRUE(animator->GetCurrentStateInfo(0).IsName("A"));

    // In fixed time.
    animator->CrossFadeInFixedTime("B", 1.0f);
    // The duration is now in seconds. Read as a share of B's 2 s, the fade would last 2 s and
    // still be running after the second half-second step.
    animator->Update(0.5f);
    EXPECT_TRUE(animator->IsInTransition(0));
    animator->Update(0.5f);
    EXPECT_TRUE(animator->GetCurrentStateInfo(0).IsName("B"));
}

// Time divided by length has no value for a length of 0, so such a state reports a normalised time
// of 1. That is also enough to satisfy an exit time of 1, which lets a state without duration be
// left at all.
TEST_F(AnimationTest, ZeroLengthStatesReportNormalisedTimeOneAndLeaveThroughExitTime)
{
    // Two kinds of zero length: Flash has a clip whose length is 0 and which has no curves, while
    // Empty has no clip.
    auto controller =
        MakeController({{"Idle", HoldClip(1, 0)}, {"Flash", LinearClip(0, false)}, {"Empty", nullptr}});
    // Transitions refer to states by their index in the list above, so reordering the states would
    // redirect them.
    auto& layer = controller->layers()[0];
    layer.transitions.push_back({1, 0, 1.0f, true, 0.0f, false, 0.0f});  // Flash -> Idle at exit time 1
    auto* animator = MakeCharacter(controller);
    animator->SetEnabled(false);
    animator->Play("Empty");
    animator->Update(0);
    EXPECT_FLOAT_EQ(animator->GetCurrentStateInfo(0).normalizedTime, 1.0f);
    EXPECT_FLOAT_EQ(animator->GetCurrentStateInfo(0).length, 0.0f);
    // A state without a clip contributes no entry here, although it is current.
    EXPECT_TRUE(animator->GetCurrentAnimatorClipInfo(0).empty());
    animator->Update(1.0f);
    EXPECT_TRUE(animator->GetCurrentStateInfo(0).IsName("Empty")) << "no transition: stays";

    animator->Play("Flash");
    // Flash is entered, found to be at its exit time and left within this one update. The
    // transition has zero duration, so Idle is already current and no fade is seen.
    animator->Update(DT);
    EXPECT_TRUE(animator->GetCurrentStateInfo(0).IsName("Idle")) << "left on its first update";
}

// An exit time is met when an update carries the state's normalised time across it, not by the
// time merely being larger. On a looping state the threshold comes round again in each pass.
TEST_F(AnimationTest, ExitTimeTransitionsFireOnceOrEveryLoop)
{
    // Attack (1 s, one shot) -> Idle at 0.75 over 0.2 of Idle's 1 s; Idle (looping) -> Blink at 0.5.
    auto controller = MakeController(
        {{"Attack", LinearClip(1, false)}, {"Idle", HoldClip(1, 0)}, {"Blink", HoldClip(1, 3)}});
    auto& layer = controller->layers()[0];
    // Indices follow the list above: 0 is Attack, 1 is Idle, 2 is Blink.
    layer.transitions.push_back({0, 1, 0.75f, true, 0.2f, false, 0.0f});
    layer.transitions.push_back({1, 2, 0.5f, true, 0.0f, false, 0.0f});
    auto* animator = MakeCharacter(controller);
    animator->SetEnabled(false);
    animator->Update(0.7f);
    EXPECT_FALSE(animator->IsInTransition(0));
    // Attack goes from 0.7 to 0.8 and crosses 0.75, which starts the fade.
    animator->Update(0.1f);
    EXPECT_TRUE(animator->IsInTransition(0));
    EXPECT_TRUE(animator->GetNextAnimatorStateInfo(0).IsName("Idle"));
    animator->Update(0.2f);
    ASSERT_TRUE(animator->GetCurrentStateInfo(0).IsName("Idle"));
    // Idle counts from the update that started the fade. The 0.05 by which Attack overshot its
    // exit time is not passed on, or this would read 0.25.
    EXPECT_NEAR(animator->GetCurrentStateInfo(0).normalizedTime, 0.2f, 1e-4);
    // Idle moves from 0.2 to 0.55 and crosses 0.5. With zero duration the switch to Blink
    // completes in the same update.
    animator->Update(0.35f);
    EXPECT_TRUE(animator->GetCurrentStateInfo(0).IsName("Blink"));

    // An exit time below 1 recurs on later loops of a looping state.
    animator->Play("Idle", 0, 0.6f);
    // The state was entered at 0.6, already past 0.5, so the next crossing is at 1.5.
    animator->Update(0.5f);  // 1.1: the 0.5 of this loop is behind us
    EXPECT_TRUE(animator->GetCurrentStateInfo(0).IsName("Idle"));
    animator->Update(0.45f);  // 1.55
    EXPECT_TRUE(animator->GetCurrentStateInfo(0).IsName("Blink"));
}

// Deactivating the object disables the animator with it. By default that puts it back in its first
// state, while the keep flag preserves both state and time. Both variants run the same steps, so
// the flag is the only difference.
TEST_F(AnimationTest, DisablingResetsToTheDefaultStateUnlessKeepStateIsSet)
{
    for (bool keep : {false, true})
    {
        SCOPED_TRACE(keep ? "keep state" : "default");
        auto* animator =
            MakeCharacter(MakeController({{"Idle", HoldClip(1, 0)}, {"Walk", LinearClip(1, true)}}));
        animator->SetKeepAnimatorStateOnDisable(keep);
        animator->Play("Walk");
        world->RunFrames(30);
        root->SetActive(false);
        root->SetActive(true);
        world->RunFrame(DT);
        AnimatorStateInfo info = animator->GetCurrentStateInfo(0);
        EXPECT_EQ(info.IsName("Walk"), keep);
        if (keep)
        {
            // 30 frames before the pause and one after it, on a 1 s clip. The deactivation itself
            // adds no time.
            EXPECT_NEAR(info.normalizedTime, 31.0f / 60.0f, 1e-4);
        }

        // A request made while disabled survives the re-enable.
        animator->SetEnabled(false);
        // Only the component is disabled here and its object stays active, so the request is
        // accepted. It holds in both modes because it is applied after any reset.
        animator->Play("Walk", 0, 0.5f);
        animator->SetEnabled(true);
        world->RunFrame(DT);
        EXPECT_TRUE(animator->GetCurrentStateInfo(0).IsName("Walk"));
        // The requested start of 0.5 plus the one frame that applied it.
        EXPECT_NEAR(animator->GetCurrentStateInfo(0).normalizedTime, 0.5f + DT, 1e-4);
        Destroy(root);
        world->RunFrame(DT);
    }
}

// The counterpart of requesting a state while just the component is disabled: on an inactive
// object the request is dropped, so reactivating it leaves the default state running.
TEST_F(AnimationTest, PlayOnAnInactiveObjectIsIgnored)
{
    auto* animator = MakeCharacter(MakeController({{"Idle", HoldClip(1, 0)}, {"Walk", LinearClip(1, true)}}));
    root->SetActive(false);
    animator->Play("Walk");
    root->SetActive(true);
    world->RunFrame(DT);
    EXPECT_TRUE(animator->GetCurrentStateInfo(0).IsName("Idle"));
}

TEST_F(AnimationTest, ControllersAndClipsLoadFromContentFiles)
{
    // The count is shared by the whole process, so it is cleared to measure this load alone.
    Log::ResetContentErrorCount();
    auto controller = Resources::Load<AnimatorController>("Animations/Character");
    ASSERT_TRUE(controller);
    EXPECT_EQ(Log::ContentErrorCount(), 1) << "the missing clip of state Broken is reported";
    ASSERT_EQ(controller->layers().size(), 1u);
    const auto& layer = controller->layers()[0];
    // All three states are present: the one whose clip is missing is kept, so the indices used
    // below hold.
    ASSERT_EQ(layer.states.size(), 3u);
    EXPECT_EQ(layer.states[0].clip, Resources::Load<AnimationClip>("Animations/Bob"))
        << "clips are shared by path";
    EXPECT_TRUE(layer.states[0].IsLooping());
    EXPECT_FALSE(layer.states[1].IsLooping());

    auto* animator = MakeCharacter(controller);
    // The probe sits on the animator's own object and is added before the first update, so it is
    // there when the clip's event fires.
    auto* probe = root->AddComponent<EventProbe>();
    animator->SetEnabled(false);
    animator->Update(0.75f);
    EXPECT_NEAR(arm->transform().localPosition().y, 1.5f, 1e-4);
    EXPECT_EQ(probe->calls, std::vector<std::string>{"Hit"});
    animator->Play("Pop");
    animator->Update(0.25f);
    EXPECT_NEAR(root->transform().localScale().x, 1.5f, 0.05f);
    animator->Update(0.3f);
    // Nothing in this test asks for Idle, so Pop is left through a transition that came with the
    // controller's content.
    EXPECT_TRUE(animator->GetCurrentStateInfo(0).IsName("Idle"));
}

// The text holds four separate mistakes: a state without a name, a default state that does not
// exist, a transition to the unknown Z, and a transition without an exit time. Each is reported
// once and loading goes on with what remains, here the single state A.
TEST_F(AnimationTest, BadControllerContentIsReportedAndSkipped)
{
    Log::ResetContentErrorCount();
    Json json = Json::parse(R"({"layers": [{"states": [{"name": "A"}, {"clip": "x"}],
        "defaultState": "Nope", "transitions": [{"from": "A", "to": "Z"}, {"from": "A", "to": "A", "hasExitTime": false}]}]})");
    auto controller = AnimatorController::FromJson(json, "Bad.json", nullptr);
    EXPECT_EQ(Log::ContentErrorCount(), 4);
    ASSERT_EQ(controller->layers().size(), 1u);
    EXPECT_EQ(controller->layers()[0].states.size(), 1u);
    EXPECT_TRUE(controller->layers()[0].transitions.empty());
}

}  // namespace
