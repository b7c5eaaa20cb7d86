// Clips applied by an animator: curves on child transforms, the active flag and registered
// properties, and clip events sent to bindings once per pass.
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "animation_test_support.h"
#include "engine/animation/animated_property.h"
#include "engine/math/mathf.h"

using namespace engine;
using namespace animation_test;

namespace
{
// Adds an animator whose clip carries events, with a probe on the same object to record them. The
// probe belongs to the latest character, so a second call to MakeEventAnimator redirects it.
class ClipTest : public AnimationTest
{
protected:
    // A looping 1 s clip with events at 0.25 ("Hit"), 0.5 ("Count" 7) and 0.75 ("Hit").
    Animator* MakeEventAnimator(bool loop)
    {
        auto clip = LinearClip(1, loop);
        // The events are added out of time order, yet the tests expect them to fire by time. The
        // order of the AddEvent calls therefore carries no meaning.
        clip->AddEvent(0.75f, "Hit");
        clip->AddEvent(0.25f, "Hit");
        clip->AddEvent(0.5f, "Count", 7);
        auto* animator = MakeCharacter(MakeController({{"Run", clip}}));
        probe = root->AddComponent<EventProbe>();
        // Disabled, the animator is not advanced by the world's frames, so a test controls its
        // time exactly through Update.
        animator->SetEnabled(false);
        return animator;
    }
    EventProbe* probe = nullptr;
};

TEST_F(ClipTest, EventsFireOncePerPassForSmallAndLargeSteps)
{
    struct Case
    {
        const char* name;
        bool loop;
        std::vector<float> steps;
        int hits;
        int counts;
    };
    // A step of 2.6 s makes two full passes with 2 hits and 1 count each, then reaches 0.6 and
    // adds one of each: 5 hits, 3 counts. Steps of 0.25 end exactly on events, which must not fire
    // again in the step that starts there. A one-shot clip stops at its end, so the 5 s step adds
    // just the last two events.
    const Case cases[] = {
        {"frame steps over one pass", true, std::vector<float>(60, 1.0f / 60.0f), 2, 1},
        {"one step over every event", true, {0.9f}, 2, 1},
        {"one step over several loops", true, {2.6f}, 5, 3},
        {"steps landing exactly on events", true, {0.25f, 0.25f, 0.25f, 0.25f}, 2, 1},
        {"one shot past its end", false, {0.3f, 5.0f}, 2, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Animator* animator = MakeEventAnimator(c.loop);
        for (float s : c.steps)
            animator->Update(s);
        EXPECT_EQ(probe->CountOf("Hit"), c.hits);
        EXPECT_EQ(probe->CountOf("Count7"), c.counts);
        Destroy(root);
        // A frame runs after Destroy so that the old character is gone before the next case
        // creates its own.
        world->RunFrame(1.0 / 60);
    }
}

TEST_F(ClipTest, EventsFireInTimeOrderFromTheSystem)
{
    Animator* animator = MakeEventAnimator(true);
    animator->SetEnabled(true);
    // Here the world advances the animator. The 60 frames cover a single pass, since the recorded
    // list holds each of the three events once, in time order.
    world->RunFrames(60);
    EXPECT_EQ(probe->calls, (std::vector<std::string>{"Hit", "Count7", "Hit"}));
}

TEST_F(ClipTest, AnEventAtTimeZeroFiresWhenTheStateStarts)
{
    auto clip = LinearClip(1, false);
    clip->AddEvent(0, "Hit");
    auto* animator = MakeCharacter(MakeController({{"Idle", HoldClip(1, 0)}, {"Pop", clip}}));
    auto* p = root->AddComponent<EventProbe>();
    animator->SetEnabled(false);
    animator->Play("Pop");
    // A step of zero length is enough to enter the state and fire its event at time 0.
    animator->Update(0);
    EXPECT_EQ(p->CountOf("Hit"), 1);
    animator->Update(0.5f);
    animator->Play("Pop", 0, 0);  // a restart enters the state again
    animator->Update(0.1f);
    // One event per entry into the state gives 2. The 0.5 s played in between adds none.
    EXPECT_EQ(p->CountOf("Hit"), 2);
}

TEST_F(ClipTest, CurvesDriveChildTransformsAndTheActiveFlag)
{
    auto clip = std::make_shared<AnimationClip>();
    clip->SetLength(1);
    clip->AddCurve("Arm", "localPosition.y", Curve::Linear(0, 0, 1, 2));
    clip->AddCurve("Arm", "localEulerAngles.z", Curve::Linear(0, 0, 1, 90));
    clip->AddCurve("Arm/Hand", "localScale.x", Curve::Linear(0, 1, 1, 3));
    Curve step = Curve::Linear(0, 1, 1, 1);
    // Infinite tangents make the curve jump instead of slope: it holds 1 up to 0.5, holds 0 from
    // there, and is back at 1 on the last key at 1 s.
    step.AddKey(Keyframe(0.5f, 0, Mathf::Infinity, Mathf::Infinity));
    clip->AddCurve("Arm/Hand", "active", std::move(step));
    // An empty path addresses the animator's own object, not a child.
    clip->AddCurve("", "localRotation.w", Curve::Constant(0, 1, 1));

    auto* animator = MakeCharacter(MakeController({{"Wave", clip}}));
    GameObject* hand = world->CreateGameObject("Hand");
    hand->transform().SetParent(&arm->transform(), false);
    arm->transform().SetLocalPosition({4, 0, 5});
    animator->SetEnabled(false);

    // At 0.25 s, y is 0.25 * 2 = 0.5, the angle 0.25 * 90 = 22.5 and the scale 1 + 0.25 * 2 = 1.5.
    animator->Update(0.25f);
    Vector3 p = arm->transform().localPosition();
    EXPECT_NEAR(p.x, 4, 1e-5) << "axes without a curve keep their value";
    EXPECT_NEAR(p.y, 0.5f, 1e-4);
    EXPECT_NEAR(p.z, 5, 1e-5);
    EXPECT_NEAR(arm->transform().localEulerAngles().z, 22.5f, 1e-2);
    EXPECT_NEAR(hand->transform().localScale().x, 1.5f, 1e-4);
    EXPECT_TRUE(hand->activeSelf());

    animator->Update(0.3f);
    EXPECT_FALSE(hand->activeSelf()) << "the active flag steps off at 0.5";
    EXPECT_NEAR(hand->transform().localScale().x, 2.1f, 1e-4) << "an inactive target is still animated";
    // The clip time would be 1.05 s but the clip does not loop, so it holds its last keys: the
    // flag is on again and y is 2.
    animator->Update(0.5f);
    EXPECT_TRUE(hand->activeSelf());
    EXPECT_NEAR(arm->transform().localPosition().y, 2, 1e-4);
}

TEST_F(ClipTest, AnEulerChannelPastNinetyDegreesKeepsTheOtherAnglesAsTheyWere)
{
    // Only x is animated, 0 to 180 degrees. The object's y and z (0) must pass through as they
    // are: read back from the rotation, x = 120 comes out as (60, 180, 180), the same rotation
    // in other angles, and writing x = 121 over y = z = 180 would turn the arm back to 59.
    auto clip = std::make_shared<AnimationClip>();
    clip->SetLength(1);
    clip->AddCurve("Arm", "localEulerAngles.x", Curve::Linear(0, 0, 1, 180));
    auto* animator = MakeCharacter(MakeController({{"Swing", clip}}));
    animator->SetEnabled(false);
    // Steps of 0.1 s turn the arm by 18 degrees. Frame 5 reaches 90 and frames 6 to 8 lie beyond
    // it, up to 144, where angles read back from the rotation would change form.
    for (int frame = 1; frame <= 8; ++frame)
    {
        animator->Update(0.1f);
        const float x = 18.0f * static_cast<float>(frame);
        const Quaternion expected = Quaternion::Euler(x, 0, 0);
        // A quaternion and its negative describe the same rotation, so the sign of the dot product
        // is ignored and a value near 1 means equal.
        EXPECT_GT(std::fabs(Quaternion::Dot(arm->transform().localRotation(), expected)), 0.9999f)
            << "frame " << frame << ": x = " << x;
    }
}

TEST_F(ClipTest, RegisteredPropertiesAreAnimatedThroughTheirBinder)
{
    AnimatedProperties::Register<EventProbe>(
        "AnimationTestEventProbe.value", [](const EventProbe& p) { return p.value; },
        [](EventProbe& p, float v) { p.value = v; });
    auto clip = std::make_shared<AnimationClip>();
    clip->SetLength(1);
    clip->AddCurve("", "AnimationTestEventProbe.value", Curve::Linear(0, 0, 1, 1));
    clip->AddCurve("", "Unknown.property", Curve::Linear(0, 0, 1, 1));  // warned about, ignored
    auto* animator = MakeCharacter(MakeController({{"Fade", clip}, {"Other", HoldClip(1, 0)}}));
    auto* p = root->AddComponent<EventProbe>();
    animator->SetEnabled(false);
    animator->Update(0.4f);
    EXPECT_NEAR(p->value, 0.4f, 1e-5);

    // During a fade to a state that does not animate the property, the rest of the weight
    // keeps the current value.
    animator->CrossFade("Other", 1.0f);
    animator->Update(0.5f);
    // Halfway through the 1 s fade both weights are 0.5. The old clip has moved on to 0.9 and the
    // other half keeps the current 0.4, which gives 0.65.
    EXPECT_NEAR(p->value, 0.5f * 0.9f + 0.5f * 0.4f, 1e-4);
}

TEST_F(ClipTest, ClipFilesAreReadWithTheirCurvesEventsAndLength)
{
    Json json = Json::parse(R"({"loop": true,
        "curves": [{"path": "Arm", "property": "localPosition.x", "keys": [[0, 0], [2, 4]], "tangents": "linear"},
                   {"path": "Arm", "property": "active", "keys": [[0, 1], [1, 0]], "tangents": "constant"}],
        "events": [{"time": 1.5, "function": "Count", "int": 3}, {"time": 0.5, "function": "Hit"}]})");
    auto clip = AnimationClip::FromJson(json, "Test.json");
    // The file names no length, so it comes from the latest curve key, at 2 s. The other curve
    // ends at 1 s and the last event lies at 1.5 s.
    EXPECT_FLOAT_EQ(clip->length(), 2.0f) << "the last key";
    EXPECT_TRUE(clip->isLooping());
    ASSERT_EQ(clip->curves().size(), 2u);
    EXPECT_EQ(clip->curves()[0].channel, AnimatedChannel::POSITION_X);
    EXPECT_EQ(clip->curves()[1].channel, AnimatedChannel::ACTIVE);
    EXPECT_NEAR(clip->curves()[0].curve.Evaluate(0.5f), 1.0f, 1e-5);
    EXPECT_FLOAT_EQ(clip->curves()[1].curve.Evaluate(0.99f), 1.0f);
    ASSERT_EQ(clip->events().size(), 2u);
    // The file lists the event at 1.5 s first, but the clip holds its events sorted by time, so
    // "Hit" at 0.5 s comes first.
    EXPECT_EQ(clip->events()[0].functionName, "Hit");
    EXPECT_EQ(std::get<int>(clip->events()[1].argument), 3);
}

}  // namespace
