// Touch controls: swipe recognition (a table of strokes), the touch area's notifications and its
// one-shot release fallback, relative-drag steering, and the width-normalised pointer position.
#include "engine/input/input.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/world/ui_test_helpers.h"
#include "common/world/world_fixture.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/runtime/time.h"
#include "engine/scene/game_object.h"
#include "engine/setup/engine_setup.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "gameplay_kit/input/infinity_controls.h"
#include "gameplay_kit/input/input_extension.h"
#include "gameplay_kit/input/register_input.h"
#include "gameplay_kit/input/swipe_detector.h"
#include "gameplay_kit/input/touch_area.h"

namespace
{
using VXGameplay::InfinityControls;
using VXGameplay::SwipeDetector;
using VXGameplay::TouchArea;
using PressType = TouchArea::PressType;

class InputTest : public testing_support::WorldTest
{
protected:
    void SetUp() override
    {
        engine::RegisterEngineTypes();
        VXGameplay::RegisterInputTypes();
        TouchArea::ClearAllForTests();
        WorldTest::SetUp();
    }
    void TearDown() override
    {
        WorldTest::TearDown();
        TouchArea::ClearAllForTests();
    }
    void Queue(engine::PointerAction action, engine::Vector2 p) { world->input().QueuePointer(action, p); }
};

// ---- Swipes ----

struct Stroke
{
    const char* name;
    engine::Vector2 from;
    engine::Vector2 to;
    int frames;            // from press to release; 0: both in the same frame
    const char* expected;  // "up", "down", "left", "right" or "" for none
    float timeScale = 1.0f;
};

class SwipeTest : public InputTest, public ::testing::WithParamInterface<Stroke>
{
};

TEST_P(SwipeTest, RecognisesOnlyQuickStraightStrokes)
{
    const Stroke& s = GetParam();
    auto* swipe = world->CreateGameObject("Swipe")->AddComponent<SwipeDetector>();
    std::vector<std::string> fired;
    swipe->m_onSwipeUp.AddListener([&] { fired.push_back("up"); });
    swipe->m_onSwipeDown.AddListener([&] { fired.push_back("down"); });
    swipe->m_onSwipeLeft.AddListener([&] { fired.push_back("left"); });
    swipe->m_onSwipeRight.AddListener([&] { fired.push_back("right"); });
    Step();
    engine::Time::SetTimeScale(s.timeScale);

    Queue(engine::PointerAction::Down, s.from);
    for (int f = 1; f <= s.frames; ++f)
    {
        Step();
        const float t = static_cast<float>(f) / static_cast<float>(s.frames);
        Queue(engine::PointerAction::Move,
              {s.from.x + (s.to.x - s.from.x) * t, s.from.y + (s.to.y - s.from.y) * t});
    }
    Queue(engine::PointerAction::Up, s.to);
    Step(2);
    engine::Time::SetTimeScale(1.0f);
    if (*s.expected)
        EXPECT_EQ(fired, std::vector<std::string>{s.expected});
    else
        EXPECT_TRUE(fired.empty()) << fired.front();
}

// Frames are 1/60 s: 300 pixels in 6 frames is 3000 pixels per second.
INSTANTIATE_TEST_SUITE_P(
    Strokes, SwipeTest,
    ::testing::Values(Stroke{"Left", {600, 900}, {300, 900}, 6, "left"},
                      Stroke{"Right", {300, 900}, {600, 900}, 6, "right"},
                      // Screen y grows upwards: towards the top of the screen is up.
                      Stroke{"Up", {500, 600}, {500, 900}, 6, "up"},
                      Stroke{"Down", {500, 900}, {500, 600}, 6, "down"},
                      Stroke{"SlightlyOffAxis", {600, 900}, {300, 1000}, 6, "left"},
                      Stroke{"ExactDiagonal", {600, 600}, {300, 900}, 6, ""},
                      Stroke{"ExactDiagonalDownRight", {300, 900}, {600, 600}, 6, ""},
                      // 300 pixels in half a second: 600 pixels per second.
                      Stroke{"SlowDrag", {600, 900}, {300, 900}, 30, ""},
                      // Exactly the shortest distance does not count, however fast.
                      Stroke{"ShortFlick", {600, 900}, {540, 900}, 1, ""},
                      Stroke{"SameFramePressAndRelease", {600, 900}, {300, 900}, 0, ""},
                      // Game time stands still: no time passes between press and release.
                      Stroke{"StoppedGameTime", {600, 900}, {300, 900}, 6, "", 0.0f}),
    [](const ::testing::TestParamInfo<Stroke>& p) { return std::string(p.param.name); });

// ---- Touch area ----

class TouchAreaTest : public InputTest
{
protected:
    void SetUp() override
    {
        InputTest::SetUp();
        world->CreateGameObject("EventSystem")->AddComponent<engine::EventSystem>();
        canvas = testing_support::MakeRectObject(*world, "Canvas", nullptr, 0, 0, 1080, 1920);
        canvas->AddComponent<engine::Canvas>();
        TouchArea::Input.Subscribe(engine::Delegate<void(PressType)>::FromCallable(
            &presses, [this](PressType p) { presses.push_back(p); }));
    }
    // A touch area over the rectangle, with a graphic that takes raycasts.
    TouchArea* MakeArea(const std::string& name, float x, float y, bool armed)
    {
        engine::GameObject* go = testing_support::MakeRectObject(*world, name, canvas, x, y, 400, 400);
        go->AddComponent<engine::Image>();
        auto* area = go->AddComponent<TouchArea>();
        area->m_workInScreenTransition = armed;
        return area;
    }

    engine::GameObject* canvas = nullptr;
    std::vector<PressType> presses;
};

TEST_F(TouchAreaTest, PressAndReleaseOnTheAreaAreSentOnce)
{
    TouchArea* area = MakeArea("Area", 0, 0, true);
    Step();
    Queue(engine::PointerAction::Down, {100, 100});
    Step();
    EXPECT_TRUE(TouchArea::s_pressed);
    EXPECT_EQ(presses, std::vector<PressType>{PressType::DOWN});
    // Released away from the area: the area still gets the release of its press, and the
    // armed fallback does not add a second one.
    Queue(engine::PointerAction::Up, {900, 1500});
    Step(2);
    EXPECT_FALSE(TouchArea::s_pressed);
    EXPECT_EQ(presses, (std::vector<PressType>{PressType::DOWN, PressType::UP}));
    EXPECT_TRUE(area->m_workInScreenTransition) << "a release the area received does not use up the fallback";
}

TEST_F(TouchAreaTest, FallbackDeliversALostReleaseOncePerArmedArea)
{
    TouchArea* covered = MakeArea("Covered", 0, 0, false);
    TouchArea* armed = MakeArea("Armed", 600, 1400, true);
    Step();

    // The press lands on an area that is then covered (deactivated) before the release.
    const auto lostRelease = [&]
    {
        covered->gameObject().SetActive(true);
        Step();
        Queue(engine::PointerAction::Down, {100, 100});
        Step();
        covered->gameObject().SetActive(false);
        Step();
        Queue(engine::PointerAction::Up, {100, 100});
        Step(2);
    };
    lostRelease();
    EXPECT_EQ(presses, (std::vector<PressType>{PressType::DOWN, PressType::UP}));
    EXPECT_FALSE(TouchArea::s_pressed);
    EXPECT_FALSE(armed->m_workInScreenTransition) << "the fallback disarms after one use";

    // A later lost release is not made up for.
    presses.clear();
    lostRelease();
    EXPECT_EQ(presses, std::vector<PressType>{PressType::DOWN});
    EXPECT_TRUE(TouchArea::s_pressed);

    // Without any subscriber sending does nothing.
    TouchArea::Input.Clear();
    TouchArea::SendInputEvent(PressType::UP);
}

// ---- Relative-drag steering ----

class SteeringTest : public InputTest
{
protected:
    void SetUp() override
    {
        InputTest::SetUp();
        engine::GameObject* camera = world->CreateGameObject("Camera");
        camera->SetTag("MainCamera");
        camera->AddComponent<engine::Camera>();
        engine::GameObject* go = world->CreateGameObject("Steered");
        go->SetActive(false);
        body = go->AddComponent<engine::Rigidbody>();
        body->SetUseGravity(false);
        controls = go->AddComponent<InfinityControls>();
        go->SetActive(true);
        Step();
    }
    // Presses at `from`, holds still for a few frames, then drags to `to` and holds there.
    void Drag(engine::Vector2 from, engine::Vector2 to, int frames)
    {
        Queue(engine::PointerAction::Down, from);
        Step(3);
        Queue(engine::PointerAction::Move, to);
        Step(frames);
    }

    engine::Rigidbody* body = nullptr;
    InfinityControls* controls = nullptr;
};

TEST_F(SteeringTest, StillPointerGivesNoDirectionAndNoForce)
{
    Queue(engine::PointerAction::Down, {540, 960});
    Step(30);
    EXPECT_EQ(controls->GetMoveDirecrtion(), engine::Vector3::zero);
    EXPECT_EQ(body->velocity(), engine::Vector3::zero);
}

TEST_F(SteeringTest, OnlyTheDragDirectionCountsAndReleaseStops)
{
    Drag({540, 960}, {560, 960}, 1);
    const engine::Vector3 shortDrag = controls->GetMoveDirecrtion();
    Queue(engine::PointerAction::Up, {560, 960});
    Step();
    EXPECT_EQ(controls->GetMoveDirecrtion(), engine::Vector3::zero);

    Drag({540, 960}, {1000, 960}, 30);
    EXPECT_NEAR(shortDrag.x, 1.0f, 1e-5f);
    EXPECT_EQ(controls->GetMoveDirecrtion(), shortDrag);
    EXPECT_GT(body->velocity().x, 0.0f);
    EXPECT_NEAR(body->velocity().z, 0.0f, 1e-5f);

    // Up the screen steers along the world's forward axis.
    Queue(engine::PointerAction::Up, {1000, 960});
    Step();
    Drag({540, 960}, {540, 1500}, 1);
    EXPECT_NEAR(controls->GetMoveDirecrtion().z, 1.0f, 1e-5f);
    EXPECT_NEAR(controls->GetMoveDirecrtion().x, 0.0f, 1e-5f);
}

TEST_F(SteeringTest, InvertedControlsPushAndTurnTheOtherWay)
{
    controls->m_direction = InfinityControls::Direction::INVERT;
    controls->m_setLookAt = true;
    controls->m_rotationLerp = 1.0f;
    Drag({540, 960}, {1000, 960}, 30);
    EXPECT_LT(body->velocity().x, 0.0f);
    // Facing along -x: the object's forward is the pushed direction.
    const engine::Vector3 forward = controls->transform().forward();
    EXPECT_NEAR(forward.x, -1.0f, 1e-3f);
    EXPECT_NEAR(forward.y, 0.0f, 1e-3f);
}

TEST_F(InputTest, PointerPositionInScreenWidths)
{
    Queue(engine::PointerAction::Down, {540, 1920});
    Step();
    const engine::Vector2 p = VXGameplay::InputExtension::unescaledMousePosition();
    EXPECT_FLOAT_EQ(p.x, 0.5f);
    EXPECT_FLOAT_EQ(p.y, 1920.0f / 1080.0f);
}
}  // namespace
