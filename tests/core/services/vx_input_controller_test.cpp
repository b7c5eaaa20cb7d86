// The input gate: per-finger frame states, invalid indices, and what blocks input.
#include "core/services/vx_input_controller.h"

#include <gtest/gtest.h>

#include "core/services/core_interfaces.h"
#include "services_fixture.h"

namespace
{
using VXCore::Nexum;

// Input goes through real frames: a test queues a pointer event, steps the world, and looks at
// what the probe read through the facade during that frame.
class InputGateTest : public ServicesTest
{
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        auto settings = std::make_shared<VXCore::CoreInputInterface>();
        // With two fingers the valid indices are 0 and 1.
        settings->m_maxFingerCount = 2;
        MakeBootstrap([&](VXCore::Bootstrap& b) { b.SetInputInterface(settings); });
        gate = VXCore::Bootstrap::Instance()->GetInputController();
        ASSERT_NE(gate, nullptr);
        // Reads the gate from Update, after the gate recorded the frame.
        probe = world->CreateGameObject("Probe")->AddComponent<Probe>();
    }

    // Reads in both Update and LateUpdate, so the tests also catch a this-frame state that is
    // dropped before the frame ends.
    struct Probe : engine::Component
    {
        // outOfRange starts as true, so a later false proves that Update really ran.
        bool down = false, held = false, up = false, outOfRange = true;
        bool lateDown = false, lateUp = false;
        // Readers after all updates see the frame's states too.
        void LateUpdate() override
        {
            lateDown = Nexum::Core()->GetMouseButtonDown(0);
            lateUp = Nexum::Core()->GetMouseButtonUp(0);
        }
        void Update() override
        {
            down = Nexum::Core()->GetMouseButtonDown(0);
            held = Nexum::Core()->GetMouseButton(0);
            up = Nexum::Core()->GetMouseButtonUp(0);
            // 2 is the first index past the two fingers and -1 lies below the range; both must
            // answer false.
            outOfRange = Nexum::Core()->GetMouseButton(2) || Nexum::Core()->GetMouseButtonDown(-1);
        }
    };

    VXCore::VXInputController* gate = nullptr;
    Probe* probe = nullptr;
};

TEST_F(InputGateTest, ReportsTheFramesOfATouch)
{
    world->input().QueuePointer(engine::PointerAction::Down, {100, 100});
    Step();
    EXPECT_TRUE(probe->down);
    EXPECT_TRUE(probe->lateDown);
    EXPECT_TRUE(probe->held);
    EXPECT_FALSE(probe->outOfRange);
    Step();
    // On the second frame of the touch only held remains; down lasts for a single frame.
    EXPECT_FALSE(probe->down);
    EXPECT_FALSE(probe->lateDown);
    EXPECT_TRUE(probe->held);
    world->input().QueuePointer(engine::PointerAction::Up, {100, 100});
    Step();
    EXPECT_TRUE(probe->up);
    EXPECT_TRUE(probe->lateUp);
    // On the frame of the release, up replaces held; the two are not reported together.
    EXPECT_FALSE(probe->held);
    // The next frame replaces the this-frame states.
    Step();
    EXPECT_FALSE(probe->up);
    EXPECT_FALSE(probe->lateUp);
    EXPECT_FALSE(gate->GetMouseButtonUp(0));
}

// The pointer stays pressed throughout, as no Up is queued. The touch that began while blocked
// shows up as held on the first frame after the block ends.
TEST_F(InputGateTest, InterstitialBlocksInputUntilItEnds)
{
    gate->SetInterstitialShowing(true);
    world->input().QueuePointer(engine::PointerAction::Down, {100, 100});
    Step();
    EXPECT_FALSE(probe->down);
    EXPECT_FALSE(probe->held);
    gate->SetInterstitialShowing(false);
    Step();
    EXPECT_TRUE(probe->held);
}

TEST_F(InputGateTest, PopUpsOfOtherTypesDoNotBlock)
{
    // A Probe is a component but no pop-up type, so the gate receives the shown event, leaves its
    // count at 0 and lets input through.
    auto* popUp = world->CreateGameObject("PopUp")->AddComponent<Probe>();
    VXCore::CoreEvents::SendPopupShownEvent(popUp);
    EXPECT_EQ(gate->GetShowingPopUpCount(), 0u);
    world->input().QueuePointer(engine::PointerAction::Down, {100, 100});
    Step();
    EXPECT_TRUE(probe->down);
}

}  // namespace
