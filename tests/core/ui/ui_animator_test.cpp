// The UI animator over the engine's Animator: the once-only completion callback, replaced and
// chained callbacks, looping and zero-length states, states the Animator leaves by itself, the
// silent no-op cases, position blending, and resuming after a disable.
#include "core/ui/ui_animator.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/world/world_fixture.h"
#include "engine/animation/animation_clip.h"
#include "engine/animation/animator.h"
#include "engine/animation/animator_controller.h"
#include "engine/animation/register_animation.h"

using namespace VXCore::UI;
using engine::AnimationClip;
using engine::AnimatorController;
using engine::Vector3;

namespace
{
// Builds a clip that holds one constant position, or no position at all when animatePosition is
// false. The difference matters to the blending tests: a clip without position curves leaves the
// object where it is.
std::shared_ptr<AnimationClip> MakeClip(float length, bool loop, Vector3 position = {},
                                        bool animatePosition = false)
{
    auto clip = std::make_shared<AnimationClip>();
    clip->SetLength(length);
    clip->SetLooping(loop);
    if (animatePosition)
    {
        // All three axes get a curve, even those at 0, so such a clip overrides x, y and z.
        clip->AddCurve("", "localPosition.x", engine::Curve::Constant(0, length, position.x));
        clip->AddCurve("", "localPosition.y", engine::Curve::Constant(0, length, position.y));
        clip->AddCurve("", "localPosition.z", engine::Curve::Constant(0, length, position.z));
    }
    return clip;
}

// Puts the engine's Animator and the UIAnimator on one object. Each has its own list of states,
// and the fixture makes the lists differ on purpose to reach the cases where they disagree.
class UIAnimatorTest : public testing_support::WorldTest
{
protected:
    void SetUp() override
    {
        engine::RegisterAnimationTypes();
        testing_support::WorldTest::SetUp();
        auto controller = std::make_shared<AnimatorController>();
        auto& layer = controller->AddLayer("Base Layer");
        // Idle has to be added first: the transition built below refers to it as state 0.
        AnimatorController::AddState(layer, "Idle", MakeClip(1.0f, true));
        AnimatorController::AddState(layer, "Pop", MakeClip(0.5f, false));
        AnimatorController::AddState(layer, "Loop", MakeClip(0.25f, true));
        // Without a clip the state has no length, so it is finished as soon as it becomes active.
        AnimatorController::AddState(layer, "Zero", nullptr);
        AnimatorController::AddState(layer, "Hop", MakeClip(1.0f, false));
        AnimatorController::AddState(layer, "Rise", MakeClip(1.0f, true, {0, 1, 0}, true));
        AnimatorController::AddState(layer, "Home", MakeClip(1.0f, false, {0, 0, 0}, true));
        // Animates y only: x and z are the object's own.
        auto lift = MakeClip(1.0f, true);
        lift->AddCurve("", "localPosition.y", engine::Curve::Constant(0, 1.0f, 1.0f));
        AnimatorController::AddState(layer, "Lift", lift);
        // Hop hands over to Idle half-way through.
        engine::AnimatorControllerTransition hop;
        hop.fromState = layer.FindState(engine::Animator::StringToHash("Hop"));
        hop.toState = 0;
        // A fraction of the clip's length: 0.5 of Hop's 1 s is 0.5 s, or 30 frames.
        hop.exitTime = 0.5f;
        layer.transitions.push_back(hop);

        object = world->CreateGameObject("Widget");
        animator = object->AddComponent<engine::Animator>();
        animator->SetRuntimeAnimatorController(controller);
        ui = object->AddComponent<UIAnimator>();
        // "Missing" is listed here although the controller has no such state. "Unlisted", used in
        // a later test, is in neither list.
        for (const char* name : {"Idle", "Pop", "Loop", "Zero", "Hop", "Rise", "Home", "Lift", "Missing"})
            ui->AddState(name);
        Step();
    }

    engine::GameObject* object = nullptr;
    engine::Animator* animator = nullptr;
    UIAnimator* ui = nullptr;
};
}  // namespace

TEST_F(UIAnimatorTest, CallbackRunsOnceWhenTheStateEnds)
{
    int calls = 0;
    ui->PlayAnimation("Pop", [&] { ++calls; });
    Step(25);  // 0.5 s is 30 frames
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(ui->GetCurrentAnim(), "Pop");
    // Makes 33 frames in total, a few more than the clip's 30, to leave room for the frames the
    // switch into the state takes.
    Step(8);
    EXPECT_EQ(calls, 1);
    Step(60);
    EXPECT_EQ(calls, 1);
}

TEST_F(UIAnimatorTest, LoopingStateCallsBackAfterItsFirstLoop)
{
    int calls = 0;
    ui->PlayAnimation("Loop", [&] { ++calls; });
    Step(12);  // 0.25 s is 15 frames
    EXPECT_EQ(calls, 0);
    Step(6);
    EXPECT_EQ(calls, 1);
    // Four more loops of 15 frames pass, and the count must stay at 1 although the state keeps
    // playing.
    Step(60);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(ui->GetCurrentAnim(), "Loop");
}

TEST_F(UIAnimatorTest, ZeroLengthStateFinishesTheFrameAfterItBecomesActive)
{
    int calls = 0;
    ui->PlayAnimation("Zero", [&] { ++calls; });
    Step();  // the Animator switches in this frame's animation phase
    EXPECT_EQ(calls, 0);
    // The request stays incoming until the UI animator sees the Animator in the new state, which
    // is one frame later.
    EXPECT_TRUE(ui->HasIncomingState());
    Step();  // becomes active
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(ui->HasIncomingState());
    Step();  // finished
    EXPECT_EQ(calls, 1);
}

TEST_F(UIAnimatorTest, ReplacedCallbackIsNeverCalled)
{
    int first = 0, second = 0;
    ui->PlayAnimation("Pop", [&] { ++first; });
    Step(5);
    // Pop is only 5 frames into its 30 here. The 60 frames that follow are enough for either state
    // to end, so a surviving first callback would be counted.
    ui->PlayAnimation("Loop", [&] { ++second; });
    Step(60);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);

    // Asking for the state already playing, with the playing check, keeps the earlier callback.
    first = second = 0;
    ui->PlayAnimation("Pop", [&] { ++first; });
    Step(3);
    // The last argument turns on the playing check. Pop is already active, so the whole request is
    // dropped together with its callback.
    ui->PlayAnimation(
        "Pop", [&] { ++second; }, 0.0f, true);
    Step(60);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
}

TEST_F(UIAnimatorTest, CallbackMayStartTheNextAnimation)
{
    int chained = 0;
    // The inner call stores a new callback while the old one is still running. The finished
    // callback therefore has to be cleared before it is invoked; clearing it afterwards would
    // throw away the new one.
    ui->PlayAnimation("Zero", [&] { ui->PlayAnimation("Pop", [&] { ++chained; }); });
    // Zero needs three frames to finish, which leaves two for Pop to become active.
    Step(5);
    EXPECT_TRUE(ui->HasPendingCallback());
    EXPECT_EQ(ui->GetCurrentAnim(), "Pop");
    Step(40);
    EXPECT_EQ(chained, 1);
    EXPECT_FALSE(ui->HasPendingCallback());
}

TEST_F(UIAnimatorTest, LeavingTheStateCountsAsTheEnd)
{
    int calls = 0;
    ui->PlayAnimation("Hop", [&] { ++calls; });
    Step(22);  // the hand-over to Idle comes at half of 60 frames
    EXPECT_EQ(calls, 0);
    // At 36 frames the hand-over at 30 is past, but Hop's own 60 frames are not. The callback must
    // come from the state being left, not from its clip running out.
    Step(14);
    EXPECT_EQ(calls, 1);
    // The state the Animator moved to is followed, without a callback.
    EXPECT_EQ(ui->GetCurrentAnim(), "Idle");
    EXPECT_FALSE(ui->HasPendingCallback());
}

TEST_F(UIAnimatorTest, PlaysThatDoNothing)
{
    struct Case
    {
        std::string name;
        std::string state;
        bool animatorOn;
        bool objectActive;
    };
    const Case cases[] = {
        {"not listed", "Unlisted", true, true},
        {"animator off", "Pop", false, true},
        {"object inactive", "Pop", true, false},
    };
    for (const Case& c : cases)
    {
        // The conditions are set before the play request and restored after it. The 60 frames then
        // show that the request was dropped for good, not held back until the Animator could run.
        animator->SetEnabled(c.animatorOn);
        object->SetActive(c.objectActive);
        int calls = 0;
        ui->PlayAnimation(c.state, [&] { ++calls; });
        EXPECT_FALSE(ui->HasIncomingState()) << c.name;
        EXPECT_FALSE(ui->HasPendingCallback()) << c.name;
        object->SetActive(true);
        animator->SetEnabled(true);
        Step(60);
        EXPECT_EQ(calls, 0) << c.name;
    }

    // A listed state the Animator does not have stays incoming and never calls back.
    int calls = 0;
    // Unlike the cases above, the name is accepted, so the request waits for a state that the
    // Animator never enters.
    ui->PlayAnimation("Missing", [&] { ++calls; });
    Step(60);
    EXPECT_TRUE(ui->HasIncomingState());
    EXPECT_EQ(calls, 0);
}

TEST_F(UIAnimatorTest, RelativeAndFirstPositionBlending)
{
    ui->GetAnimStateFromAnimationName("Rise")->isPositionRelative = true;
    object->transform().SetLocalPosition({5, 0, 0});
    ui->PlayAnimation("Rise");
    Step(3);
    // The start position plus the clip's position: (5, 0, 0) + (0, 1, 0).
    EXPECT_EQ(object->transform().localPosition(), (Vector3{5, 1, 0}));
    Step(10);
    // Unchanged after ten more frames, so the clip is added to the remembered start and not to the
    // last result, which would keep climbing.
    EXPECT_EQ(object->transform().localPosition(), (Vector3{5, 1, 0}));

    // From the first position: starts where the object was and reaches the clip's pose at the
    // end of the first loop.
    ui->GetAnimStateFromAnimationName("Home")->overrideFirstPosition = true;
    object->transform().SetLocalPosition({4, 0, 0});
    ui->PlayAnimation("Home");
    // Home lasts 60 frames and moves x from 4 to 0. An even blend gives about 3.9 after 2 frames
    // and about 1.9 after 31, and the limits below leave room for the frames spent switching.
    Step(2);
    EXPECT_GT(object->transform().localPosition().x, 3.7f);
    Step(29);
    EXPECT_NEAR(object->transform().localPosition().x, 2.0f, 0.25f);
    Step(40);
    // Home does not loop, and after 71 frames it has to rest exactly on the clip's pose.
    EXPECT_EQ(object->transform().localPosition(), (Vector3{0, 0, 0}));
}

TEST_F(UIAnimatorTest, RelativePlaybackLeavesAxesTheClipDoesNotAnimate)
{
    // Lift has a curve for y only, Rise for all three axes, yet both must end at (5, 1, 0). On an
    // axis without a curve, x already holds the start value 5; adding the start again would give
    // 10.
    for (const char* state : {"Lift", "Rise"})
    {
        SCOPED_TRACE(state);
        ui->GetAnimStateFromAnimationName(state)->isPositionRelative = true;
        object->transform().SetLocalPosition({5, 0, 0});
        ui->PlayAnimation(state);
        Step(10);
        EXPECT_EQ(object->transform().localPosition(), (Vector3{5, 1, 0}));
        // Reaches 60 frames in total, about one full loop, so a start position taken afresh on
        // looping would show here.
        Step(50);
        EXPECT_EQ(object->transform().localPosition(), (Vector3{5, 1, 0}));
    }
}

TEST_F(UIAnimatorTest, ReEnabledObjectResumesWhereItStopped)
{
    int calls = 0;
    ui->PlayAnimation("Pop", [&] { ++calls; });
    Step(12);
    const float before = animator->GetCurrentAnimatorStateInfo(0).normalizedTime;
    ASSERT_GT(before, 0.2f);
    object->SetActive(false);
    // These ten frames must not count. They would add about 0.33 to the normalized time, well
    // outside the tolerance below, while the two frames after re-enabling add only about 0.07.
    Step(10);
    object->SetActive(true);
    Step(2);
    const engine::AnimatorStateInfo info = animator->GetCurrentAnimatorStateInfo(0);
    EXPECT_TRUE(info.IsName("Pop"));
    EXPECT_NEAR(info.normalizedTime, before, 0.12f);
    EXPECT_EQ(calls, 0);
    Step(30);
    EXPECT_EQ(calls, 1);
}
