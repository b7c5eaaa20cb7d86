// The hold-to-play scene: frozen until a finger is down, ramps of the animation speed that start
// from fixed values, the first-time hint, completion (screen shown, hint gone, input ignored) and
// the reload on continue; the shipped scene played through its touch area; content errors of a
// scene with missing references; and the UI element that follows a world object.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "common/world/world_fixture.h"
#include "engine/animation/animator.h"
#include "engine/animation/sequence_player.h"
#include "engine/content/scene_manager.h"
#include "engine/platform/log.h"
#include "engine/render/camera.h"
#include "engine/runtime/world.h"
#include "engine/scene/game_object.h"
#include "engine/setup/engine_setup.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "game/feel/register_feel.h"
#include "game/feel/scene_sounds.h"
#include "game/tutorial/canvas_positioning_extensions.h"
#include "game/tutorial/orvak_animation_player.h"
#include "game/tutorial/orvak_canvas.h"
#include "game/tutorial/orvak_completed_event.h"
#include "game/tutorial/orvak_ftue.h"
#include "game/tutorial/register_tutorial.h"
#include "game/tutorial/ui_follow_world_space_object.h"
#include "gameplay_kit/input/touch_area.h"

namespace
{
using VXGameplay::TouchArea;
using PressType = TouchArea::PressType;

// Runs the hold-to-play scene in a world built anew for each test, with logged errors gathered in
// m_errors so a test can demand that there are none, or exactly the expected ones. The helpers
// look their objects up on each call instead of keeping pointers, which is what lets the same test
// go on using them after the scene has been reloaded.
class TutorialTest : public testing_support::WorldTest
{
protected:
    void SetUp() override
    {
        // Types are registered before a scene is loaded, because the scene's components are
        // created from them.
        engine::RegisterEngineTypes();
        RegisterTutorialTypes();
        // The scene's sounds come from the game's feel layer.
        RegisterFeelTypes();
        // The touch listeners and the completion event are static and outlive a world. They are
        // cleared before the test and again after it, so that no subscription leads from one test
        // into another.
        ClearClassState();
        // The sink captures its own copy of the shared pointer, so the error list stays alive for
        // as long as the sink is installed. Only messages of level Error are stored.
        m_previousSink = engine::Log::SetSink(
            [errors = m_errors](engine::LogLevel level, std::string_view text)
            {
                if (level == engine::LogLevel::Error)
                    errors->push_back(std::string(text));
                return level != engine::LogLevel::Info;
            });
        engine::WorldSettings settings;
        settings.assetsPath = GUARDLINE_ASSETS_DIR;
        Reset(settings);
    }
    void TearDown() override
    {
        // The world goes first, while the sink still records what its teardown logs. The static
        // hubs are emptied after that, and the earlier sink comes back last.
        WorldTest::TearDown();
        ClearClassState();
        engine::Log::SetSink(m_previousSink);
    }
    static void ClearClassState()
    {
        TouchArea::ClearAllForTests();
        OrvakCompletedEvent::OrvakLevelComplete.Clear();
    }
    void LoadTutorial()
    {
        // ASSERT_TRUE needs a function returning void, and a failure leaves only this helper, not
        // the test that called it. Tests therefore still check Player() or a similar object before
        // using it.
        ASSERT_TRUE(world->scenes().LoadSceneNow("Tutorial", engine::LoadSceneMode::Single));
    }
    engine::GameObject* Find(const std::string& name) const { return world->Find(name); }
    OrvakAnimationPlayer* Player() const { return world->FindObjectOfType<OrvakAnimationPlayer>(); }
    engine::SequencePlayer* Sequence() const { return world->FindObjectOfType<engine::SequencePlayer>(); }
    engine::GameObject* CompleteScreen() const
    {
        // The screen starts inactive, so it is reached through the reference held by its canvas
        // rather than searched for. The result is null when there is no TutorialCanvas or the
        // reference is unset, and callers that poll it test for null first.
        engine::GameObject* canvas = Find("TutorialCanvas");
        return canvas ? canvas->GetComponent<OrvakCanvas>()->m_levelCompleteScreen.Get() : nullptr;
    }
    std::vector<float> Speeds() const
    {
        // A copy in the order of Animators(), so that two snapshots taken at different times can
        // be compared with ==.
        std::vector<float> speeds;
        for (const auto& a : Player()->Animators())
            speeds.push_back(a->speed());
        return speeds;
    }

    VXCore::UI::UIAnimator* Hint() const
    {
        // The argument true includes inactive objects. Completion deactivates the hint's object,
        // and a plain search would no longer find it.
        OrvakFTUE* ftue = world->FindObjectOfType<OrvakFTUE>(true);
        return ftue ? ftue->m_uiAnimator.Get() : nullptr;
    }
    // Press and Release only queue a pointer event, which takes effect in the next Step.
    // TouchArea::SendInputEvent, used further down, reaches the listeners within the call itself.
    void Press() { world->input().QueuePointer(engine::PointerAction::Down, TOUCH_POINT); }
    void Release() { world->input().QueuePointer(engine::PointerAction::Up, TOUCH_POINT); }
    // Holds the finger down until the level-complete screen shows; the frames it took, or -1.
    int HoldUntilComplete(int maxFrames)
    {
        // The finger is never lifted here, so it is still down when the method returns. A test
        // that wants a new press afterwards has to call Release first.
        Press();
        for (int frame = 1; frame <= maxFrames; ++frame)
        {
            Step();
            if (CompleteScreen() && CompleteScreen()->activeSelf())
                return frame;
        }
        return -1;
    }

    // A point of the touch area away from the hint and the continue control (pixels).
    static constexpr engine::Vector2 TOUCH_POINT{540.0f, 1300.0f};
    std::shared_ptr<std::vector<std::string>> m_errors = std::make_shared<std::vector<std::string>>();
    engine::Log::Sink m_previousSink;
};
}  // namespace

TEST_F(TutorialTest, WithoutAPressNothingMoves)
{
    LoadTutorial();
    EXPECT_TRUE(m_errors->empty()) << m_errors->front();
    ASSERT_NE(Player(), nullptr);
    ASSERT_EQ(Player()->Animators().size(), 3u) << "the President, the bodyguard and the gunman";
    ASSERT_EQ(Player()->Directors().size(), 1u);
    engine::GameObject* president = Find("President");
    ASSERT_NE(president, nullptr);
    const engine::Vector3 start = president->transform().position();
    // 300 frames are five seconds at 60 frames a second. The checks that follow compare with exact
    // zeros and the exact start position, since a frozen scene must not advance by even a rounding
    // error.
    Step(300);
    for (const auto& animator : Player()->Animators())
    {
        EXPECT_EQ(animator->speed(), 0.0f);
        EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.0f)
            << animator->gameObject().name();
    }
    EXPECT_EQ(Sequence()->time(), 0.0);
    EXPECT_EQ(president->transform().position(), start);
    EXPECT_FALSE(CompleteScreen()->activeSelf());
    EXPECT_EQ(Hint()->GetCurrentAnim(), OrvakFTUE::ORVAK_FTUE_IN);
}

TEST_F(TutorialTest, HoldingPlaysAndLiftingSlowsToAStandstill)
{
    LoadTutorial();
    const float ramp = Player()->m_playStopTime;
    // The lower bound keeps the half-way step count below from going negative: a ramp of 0.1 s
    // gives 0.1 * 60 / 2 = 3 frames, and 3 have been played by then.
    ASSERT_GT(ramp, 0.1f);
    Press();
    Step(3);
    EXPECT_EQ(Hint()->GetCurrentAnim(), OrvakFTUE::ORVAK_FTUE_OUT);
    EXPECT_EQ(Sequence()->state(), engine::SequencePlayState::PLAYING);
    // Half-way up the ramp the finger lifts: the slow-down starts from 1, not from the speed
    // reached.
    Step(static_cast<int>(ramp * 60.0f / 2.0f) - 3);
    // With a ramp of 0.5 s, for example, half is 15 frames, of which 12 are played after the first
    // 3. The speed should be near 0.5, and the wide band from 0.2 to 0.8 leaves room for the frame
    // in which the press is handled.
    const float reached = Player()->Animators()[0]->speed();
    EXPECT_GT(reached, 0.2f);
    EXPECT_LT(reached, 0.8f);
    // Sent directly, so its effect can be checked without a Step: the speed jumps from about a
    // half to exactly 1, and the sequence is paused at once although the animators still have to
    // slow down.
    TouchArea::SendInputEvent(PressType::UP);
    for (const auto& animator : Player()->Animators())
        EXPECT_EQ(animator->speed(), 1.0f);
    EXPECT_EQ(Sequence()->state(), engine::SequencePlayState::PAUSED);
    // The whole ramp plus two spare frames, for example 32 frames for 0.5 s. Because the slow-down
    // starts from 1, it takes the full time even though the press had only got half-way.
    Step(static_cast<int>(ramp * 60.0f) + 2);
    for (const auto& animator : Player()->Animators())
        EXPECT_EQ(animator->speed(), 0.0f);
    EXPECT_EQ(Hint()->GetCurrentAnim(), OrvakFTUE::ORVAK_FTUE_IN)
        << "the hint is back while the finger is up";
    const double paused = Sequence()->time();
    EXPECT_GT(paused, 0.0);
    Step(30);
    EXPECT_EQ(Sequence()->time(), paused);
}

TEST_F(TutorialTest, CompletionShowsTheScreenIgnoresInputAndContinueReloads)
{
    LoadTutorial();
    // The sequence lasts 7 s: about 420 frames, plus the ramp.
    const int frames = HoldUntilComplete(900);
    // Seven seconds at 60 frames a second are 420 frames. A result of -1 or a completion far too
    // early both fail this lower bound, while the limit of 900 ends the wait if the scene never
    // completes.
    ASSERT_GT(frames, 400);
    EXPECT_FALSE(Player()->IsEnabled());
    EXPECT_FALSE(world->FindObjectOfType<OrvakFTUE>(true)->gameObject().activeSelf()) << "the hint goes away";

    // Input after completion changes nothing: the animations keep their speed.
    Step(60);
    // One snapshot serves both checks below, first against a real pointer release and then against
    // events sent straight to the listeners. The release also ends the hold begun in
    // HoldUntilComplete, so the tap on the continue control starts as a fresh press.
    const std::vector<float> before = Speeds();
    Release();
    Step(60);
    EXPECT_EQ(Speeds(), before);
    TouchArea::SendInputEvent(PressType::DOWN);
    TouchArea::SendInputEvent(PressType::UP);
    Step(60);
    EXPECT_EQ(Speeds(), before);

    // The continue control sits below the canvas centre; tapping it reloads the scene.
    engine::GameObject* oldPlayer = &Player()->gameObject();
    // Down and up are handled in separate frames so that they form a tap, and the two steps after
    // the lift give the reload time to finish.
    world->input().QueuePointer(engine::PointerAction::Down, {540.0f, 760.0f});
    Step();
    world->input().QueuePointer(engine::PointerAction::Up, {540.0f, 760.0f});
    Step(2);
    ASSERT_NE(Player(), nullptr);
    // Only the old address is compared. The object behind it went away with the old scene and must
    // not be read any more.
    EXPECT_NE(&Player()->gameObject(), oldPlayer);
    EXPECT_TRUE(Player()->IsEnabled());
    EXPECT_FALSE(CompleteScreen()->activeSelf());
    EXPECT_EQ(Sequence()->time(), 0.0);
    EXPECT_TRUE(world->FindObjectOfType<OrvakFTUE>(true)->gameObject().activeSelf());
    // The reloaded scene plays to its end again.
    EXPECT_GT(HoldUntilComplete(900), 400);
    EXPECT_TRUE(m_errors->empty()) << m_errors->front();
}

// Played through, the scene's threat acts on screen: the gunman stands in view, draws on the
// President and is tackled by the bodyguard; its sounds play at their moments.
TEST_F(TutorialTest, TheGunmanActsOnScreenAndTheSceneHasItsSounds)
{
    LoadTutorial();
    Step();
    engine::GameObject* gunman = Find("Gunman");
    ASSERT_NE(gunman, nullptr);
    const engine::Camera* camera = engine::Camera::main();
    ASSERT_NE(camera, nullptr);
    // His whole figure (feet to head) is inside the picture.
    for (float height : {0.0f, 1.9f})
    {
        // Viewport coordinates run from 0 to 1 across the picture, so these bounds keep his feet
        // and a point 1.9 above them at least 5 percent away from every edge.
        const engine::Vector3 v =
            camera->WorldToViewportPoint(gunman->transform().position() + engine::Vector3(0, height, 0));
        EXPECT_GT(v.x, 0.05f);
        EXPECT_LT(v.x, 0.95f);
        EXPECT_GT(v.y, 0.05f);
        EXPECT_LT(v.y, 0.95f);
    }
    engine::Animator* animator = gunman->GetComponent<engine::Animator>();
    ASSERT_NE(animator, nullptr);
    bool drew = false;
    bool tackled = false;
    Press();
    // Stops at the completion screen, or after 600 frames if it never comes. Each animator state
    // lasts only part of the scene, so it is sampled after every step and remembered with |=.
    for (int frame = 0; frame < 600 && !(CompleteScreen() && CompleteScreen()->activeSelf()); ++frame)
    {
        Step();
        drew |= animator->GetCurrentAnimatorStateInfo(0).IsName("Enemy_DrawAndShoot");
        tackled |= animator->GetCurrentAnimatorStateInfo(0).IsName("Tackle_Victim");
    }
    EXPECT_TRUE(drew) << "the gunman never drew";
    EXPECT_TRUE(tackled) << "the bodyguard never stopped him";
    SceneSounds* sounds = world->FindObjectOfType<SceneSounds>();
    ASSERT_NE(sounds, nullptr);
    EXPECT_EQ(sounds->EffectsPlayed(), 4) << "mark, start, tackle and the win";
    EXPECT_TRUE(m_errors->empty()) << m_errors->front();
}

TEST_F(TutorialTest, MissingReferencesAreContentErrorsAndTheSceneStaysFrozen)
{
    engine::WorldSettings settings;
    settings.assetsPath = std::string(GUARDLINE_ASSETS_DIR) + "/test_tutorial";
    // Replaces the world made in SetUp by one that reads another asset folder. The log sink stays
    // installed, so the errors of the broken scene land in the same m_errors.
    Reset(settings);
    ASSERT_TRUE(world->scenes().LoadSceneNow("TutorialBroken", engine::LoadSceneMode::Single));
    Step();
    // Counts the errors that contain the scene's path, the object's name in single quotes and the
    // given text. Four counts of one and a total of four together show that each fault is reported
    // once and nothing else is logged.
    const auto named = [this](const std::string& object, const std::string& what)
    {
        return std::count_if(m_errors->begin(), m_errors->end(),
                             [&](const std::string& e)
                             {
                                 return e.find("scenes/TutorialBroken.json") != std::string::npos &&
                                        e.find("'" + object + "'") != std::string::npos &&
                                        e.find(what) != std::string::npos;
                             });
    };
    EXPECT_EQ(named("AnimationPlayer", "no animators"), 1);
    EXPECT_EQ(named("AnimationPlayer", "no TouchArea"), 1);
    EXPECT_EQ(named("Hint", "m_uiAnimator"), 1);
    EXPECT_EQ(named("Canvas", "m_levelCompleteScreen"), 1);
    EXPECT_EQ(m_errors->size(), 4u);
    // The rest keeps working: input and completion reach every component without harm.
    TouchArea::SendInputEvent(PressType::DOWN);
    Step(10);
    // Sent by hand, because without animators the scene does not play to its end by itself.
    OrvakCompletedEvent::SendLevelCompleteEvent();
    Step(10);
    EXPECT_FALSE(Player()->IsEnabled());
    EXPECT_FALSE(world->FindObjectOfType<OrvakFTUE>(true)->gameObject().activeSelf());
    EXPECT_EQ(m_errors->size(), 4u);
}

TEST_F(TutorialTest, LabelFollowsItsTargetOverTheCanvas)
{
    engine::GameObject* cameraObject = world->CreateGameObject("Camera");
    cameraObject->SetTag("MainCamera");
    cameraObject->AddComponent<engine::Camera>();
    engine::GameObject* canvasObject = world->CreateGameObject("Canvas");
    canvasObject->ReplaceTransform(std::make_unique<engine::RectTransform>());
    auto* canvas = canvasObject->AddComponent<engine::Canvas>();
    engine::GameObject* target = world->CreateGameObject("Target");
    target->transform().SetPosition({0.0f, 0.0f, 10.0f});
    Step();

    // Straight ahead of the camera is the canvas centre; to the right and up is positive.
    const engine::Vector3 centre =
        CanvasPositioningExtensions::WorldToCanvasPosition(canvas, {0, 0, 10}, nullptr);
    EXPECT_NEAR(centre.x, 0.0f, 1e-3f);
    EXPECT_NEAR(centre.y, 0.0f, 1e-3f);
    const engine::Vector3 upRight =
        CanvasPositioningExtensions::WorldToCanvasPosition(canvas, {2, 3, 10}, nullptr);
    // The point lies 2 to the right and 3 up at the same depth, so y must come out larger than x.
    // Swapped axes would pass the sign checks but fail this one.
    EXPECT_GT(upRight.x, 0.0f);
    EXPECT_GT(upRight.y, upRight.x);

    engine::GameObject* label = world->CreateGameObject("Label");
    // The label stays inactive until its target, canvas and offset are set, so the follower first
    // becomes active with all of them in place.
    label->SetActive(false);
    label->ReplaceTransform(std::make_unique<engine::RectTransform>());
    label->transform().SetParent(&canvasObject->transform(), false);
    auto* follow = label->AddComponent<UIFollowWorldSpaceObject>();
    follow->SetTarget(&target->transform());
    follow->SetCanvas(canvas);
    follow->m_offset = {5.0f, 40.0f};
    label->SetActive(true);
    Step();
    // The target projects to the canvas centre, so the label's position is the offset alone: 0 + 5
    // and 0 + 40.
    EXPECT_NEAR(label->transform().localPosition().x, 5.0f, 1e-3f);
    EXPECT_NEAR(label->transform().localPosition().y, 40.0f, 1e-3f);

    target->transform().SetPosition({2.0f, 3.0f, 10.0f});
    Step();
    EXPECT_NEAR(label->transform().localPosition().x, upRight.x + 5.0f, 1e-2f);
    EXPECT_NEAR(label->transform().localPosition().y, upRight.y + 40.0f, 1e-2f);

    // With m_follow off it stays where it is.
    follow->m_follow = false;
    target->transform().SetPosition({0.0f, 0.0f, 10.0f});
    Step();
    // Had it still followed, the target's return to the centre would have brought x back to 5.
    EXPECT_NEAR(label->transform().localPosition().x, upRight.x + 5.0f, 1e-2f);
}
