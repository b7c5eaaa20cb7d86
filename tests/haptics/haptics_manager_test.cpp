// Haptics: pulses of every type reaching the platform, the saved switch (across a restart, and
// silencing requested, automatic and burst pulses), the supported verdict from the device's
// memory, bursts in game and real time, and the automatic pulse of pressed controls.
#include "haptics/manager/haptics_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/world/ui_test_helpers.h"
#include "common/world/world_fixture.h"
#include "core/debugging/debugger.h"
#include "core/save_data/builtin_buckets.h"
#include "core/save_data/save_data_manager.h"
#include "core/services/bootstrap.h"
#include "core/services/core_events.h"
#include "core/services/nexum.h"
#include "engine/platform_haptics/haptic_feedback.h"
#include "engine/platform_haptics/system_memory.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/register_ui.h"
#include "engine/ui/selectable.h"
#include "haptics/manager/haptics_android.h"
#include "haptics/manager/haptics_manager_access.h"
#include "haptics/manager/haptics_setup.h"

namespace
{
using engine::HapticFeedbackConstants;
using engine::SystemMemory;
using VXHaptics::Haptics::HapticsAndroid;
using VXHaptics::Haptics::HapticsManager;
using VXHaptics::Haptics::HapticType;

// Starts the framework with haptics as the game does and catches pulses in a recorder in place of
// a device. Restart is the core: it quits the old world so that its data is saved, clears the
// static state, then installs the bootstrap hook before the Bootstrap object is added to the new
// world. Memory size, controller rumble, the hooks and the interaction reporter are shared by the
// whole process, so set-up and tear-down put them into a known state.
class HapticsTest : public testing_support::WorldTest
{
protected:
    void SetUp() override
    {
        engine::RegisterUiTypes();
        VXHaptics::Haptics::RegisterHapticsTypes();
        // Pulses in tests reach the recorder only; no controller is looked for.
        engine::HapticView::SetControllerRumbleEnabled(false);
        // Enough memory to count as supported. It has to be set before Restart, because the
        // verdict is fixed when the manager is initialised.
        SystemMemory::SetTotalMegabytesOverride(4096);
        ResetStatics();
        Restart();
    }
    // The world is torn down before the static state is cleared, the same order as in Restart. The
    // memory override and the rumble switch are then put back, or they would leak into other tests
    // of the same program.
    void TearDown() override
    {
        WorldTest::TearDown();
        ResetStatics();
        SystemMemory::SetTotalMegabytesOverride(std::nullopt);
        engine::HapticView::SetControllerRumbleEnabled(true);
    }
    void ResetStatics()
    {
        VXCore::Nexum::Reset();
        VXCore::Debugging::Debugger::Shutdown();
        // Emptying the hooks means each start has to install the haptics hook again, as Restart
        // does.
        VXCore::Bootstrap::Hooks() = {};
        VXCore::CoreEvents::ClearAllForTests();
        // The installed reporter captures the fixture, so it must not stay behind after the test.
        VXHaptics::Haptics::SetPlayerInteractionReporter({});
    }
    // A new world over the same data folder (saved through the quit path), started like the game.
    void Restart()
    {
        // Skipped when there is no world yet to quit.
        if (world)
        {
            // Quitting is what saves the data, so it must come before the world is destroyed.
            world->SendApplicationQuit();
            world.reset();
            ResetStatics();
        }
        Reset();
        // The hook must be in place before the Bootstrap component below is added, since that
        // component starts the framework.
        VXHaptics::Haptics::InstallHapticsBootstrapHook();
        // From here on the list holds only what the new start and later calls report.
        reports.clear();
        VXHaptics::Haptics::SetPlayerInteractionReporter([this](const std::string& system, int32_t value)
                                                         { reports.emplace_back(system, value); });
        world->CreateGameObject("Bootstrap")->AddComponent<VXCore::Bootstrap>();
    }
    VXCore::HapticsAccess* haptics() const { return VXCore::Nexum::Haptics(); }
    HapticsManager* manager() const
    {
        // The cast is unchecked: it relies on haptics having been started with this access type,
        // so call it only after a start.
        return static_cast<VXHaptics::Haptics::HapticsManagerAccess*>(haptics())->GetHapticsManager();
    }

    // A canvas with an event system, a button and a plain panel (lower-left corners in pixels).
    void BuildUi()
    {
        world->CreateGameObject("EventSystem")->AddComponent<engine::EventSystem>();
        engine::GameObject* canvas = RectObject("Canvas", nullptr, 0, 0, 1080, 1920);
        canvas->AddComponent<engine::Canvas>();
        // Covers x 100 to 400 and y 100 to 220, so the taps at (250, 160) hit its centre.
        button = RectObject("Button", canvas, 100, 100, 300, 120);
        button->AddComponent<engine::Image>();
        button->AddComponent<engine::Button>();
        // An image without a control, covering y 600 to 900: it can be hit by a tap but cannot be
        // selected.
        RectObject("Panel", canvas, 100, 600, 300, 300)->AddComponent<engine::Image>();
        // One frame lets the new objects start before any input is sent.
        Step();
    }
    engine::GameObject* RectObject(const std::string& name, engine::GameObject* parent, float x, float y,
                                   float w, float h)
    {
        return testing_support::MakeRectObject(*world, name, parent, x, y, w, h);
    }
    void Tap(engine::Vector2 p) { testing_support::TapAt(*world, p); }

    engine::HapticPulseRecorder recorder;
    // Belongs to the current world and is stale after Restart until BuildUi runs again.
    engine::GameObject* button = nullptr;
    std::vector<std::pair<std::string, int32_t>> reports;
};

TEST_F(HapticsTest, StartUpPutsTheManagerOnAPersistentHapticsObjectAndRegistersIt)
{
    ASSERT_NE(haptics(), nullptr);
    engine::GameObject* object = world->Find("Haptics");
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetComponent<HapticsManager>(), manager());
    EXPECT_EQ(object->scene(), world->persistentScene());
    // Checks the concrete device layer, which the manager hands out through a base pointer.
    EXPECT_NE(dynamic_cast<HapticsAndroid*>(manager()->GetHaptics()), nullptr);
    EXPECT_TRUE(haptics()->GetSupported());
    EXPECT_TRUE(haptics()->GetEnabled());
}

TEST_F(HapticsTest, EveryTypeGivesOneVirtualKeyPulseAndPulsesAreNotRateLimited)
{
    for (int type = 0; type < VXHaptics::Haptics::HAPTIC_TYPE_COUNT; ++type)
    {
        SCOPED_TRACE(type);
        // Cleared for each type, so the count of 1 belongs to this type alone.
        recorder.Clear();
        haptics()->Trigger(type);
        ASSERT_EQ(recorder.count(), 1u);
        EXPECT_EQ(recorder.pulses()[0].feedbackConstant, HapticFeedbackConstants::VIRTUAL_KEY);
    }
    recorder.Clear();
    // Two requests in one frame both reach the platform.
    manager()->Trigger(HapticType::HEAVY);
    manager()->Trigger(HapticType::HEAVY);
    ASSERT_EQ(recorder.count(), 2u);
    // An equal frame number shows that the second request was neither dropped nor put off to a
    // later frame.
    EXPECT_EQ(recorder.pulses()[0].frame, recorder.pulses()[1].frame);
    // Values outside the enumeration are not pulses.
    haptics()->Trigger(8);
    haptics()->Trigger(-1);
    haptics()->TriggerBurst(3, 0.1f, 42, false);
    // Gives a wrongly accepted burst time to send its later pulses too.
    Step(30);
    EXPECT_EQ(recorder.count(), 2u);
}

TEST_F(HapticsTest, SwitchedOffNothingPulsesAndTheSwitchSurvivesARestart)
{
    haptics()->SetEnabled(false);
    EXPECT_FALSE(haptics()->GetEnabled());
    // The switch is reported as a number: 0 for off, and 1 for on further down.
    EXPECT_EQ(reports, (std::vector<std::pair<std::string, int32_t>>{{"Haptics", 0}}));
    haptics()->Trigger(static_cast<int>(HapticType::SUCCESS));
    haptics()->TriggerBurst(3, 0.1f, static_cast<int>(HapticType::LIGHT), false);
    BuildUi();
    // Would give an automatic pulse with the switch on, so all three sources of pulses are covered
    // before the count is checked.
    Tap({250, 160});
    Step(30);
    EXPECT_EQ(recorder.count(), 0u);

    Restart();
    EXPECT_FALSE(haptics()->GetEnabled());
    haptics()->Trigger(static_cast<int>(HapticType::SUCCESS));
    EXPECT_EQ(recorder.count(), 0u);
    // Reading the saved switch at start is not a player's action, so nothing is reported; Restart
    // emptied the list just before.
    EXPECT_TRUE(reports.empty());

    haptics()->SetEnabled(true);
    EXPECT_EQ(reports, (std::vector<std::pair<std::string, int32_t>>{{"Haptics", 1}}));
    Restart();
    EXPECT_TRUE(haptics()->GetEnabled());
    haptics()->Trigger(static_cast<int>(HapticType::SUCCESS));
    EXPECT_EQ(recorder.count(), 1u);
}

TEST_F(HapticsTest, TheSwitchIsReadFromItsBucketOnEveryUse)
{
    auto* store = VXCore::Nexum::Core()->GetSaveDataManager();
    ASSERT_NE(store, nullptr);
    // Finds the bucket by the key of the switch, which checks that the key is assigned to the
    // haptic bucket and not to another one.
    auto* bucket = store->GetBucketForKey(HapticsManager::HAPTIC_ENABLED_KEY);
    ASSERT_NE(bucket, nullptr);
    EXPECT_EQ(bucket->GetBucketKey(), VXCore::SaveData::BucketHaptic::BUCKET_KEY);
    // Written behind the manager's back, the value applies at once.
    VXCore::Nexum::Core()->SetBool("haptic_enabled", false);
    // Holds only as long as the manager keeps no copy of the switch.
    EXPECT_FALSE(manager()->Enabled());
    manager()->Trigger(HapticType::LIGHT);
    EXPECT_EQ(recorder.count(), 0u);
}

TEST_F(HapticsTest, SupportFollowsTheDeviceMemoryFixedAtInitialise)
{
    struct Case
    {
        int64_t megabytes;
        bool supported;
    };
    // The limit lies between 1023 and 1024 megabytes; a size of -1 counts as unsupported like a
    // small one.
    for (const Case& c :
         {Case{512, false}, Case{1023, false}, Case{1024, true}, Case{8192, true}, Case{-1, false}})
    {
        SCOPED_TRACE(c.megabytes);
        SystemMemory::SetTotalMegabytesOverride(c.megabytes);
        // Only a new start judges the memory again, so the override comes first.
        Restart();
        EXPECT_EQ(haptics()->GetSupported(), c.supported);
        recorder.Clear();
        haptics()->Trigger(static_cast<int>(HapticType::MEDIUM));
        EXPECT_EQ(recorder.count(), c.supported ? 1u : 0u);
        // The verdict does not follow later changes.
        SystemMemory::SetTotalMegabytesOverride(c.supported ? 256 : 4096);
        // The override was just moved to the other side of the limit, 256 for a supported device
        // and 4096 for an unsupported one, so a verdict worked out afresh would flip.
        EXPECT_EQ(haptics()->GetSupported(), c.supported);
    }
}

TEST_F(HapticsTest, TheDeviceLayerJudgesTheMachinesRealMemory)
{
    // Removes the fixture's 4096, so the layer and the comparison below both read the machine
    // itself and the test passes on any memory size.
    SystemMemory::SetTotalMegabytesOverride(std::nullopt);
    HapticsAndroid layer;
    EXPECT_EQ(layer.HapticFeedbackConstantsKey, HapticFeedbackConstants::VIRTUAL_KEY);
    EXPECT_EQ(layer.IsSupported(), SystemMemory::TotalMegabytes() > 1023);
}

TEST_F(HapticsTest, AManagerThatWasNeverInitialisedGivesNoPulse)
{
    // Added by hand and not by the start-up hook, so no device layer is ever attached; both kinds
    // of request must cope with that.
    auto* bare = world->CreateGameObject("Bare")->AddComponent<HapticsManager>();
    EXPECT_EQ(bare->GetHaptics(), nullptr);
    EXPECT_FALSE(bare->Supported());
    bare->Trigger(HapticType::FAIL);
    bare->TriggerBurst(2, 0.1f, HapticType::FAIL, false);
    Step(20);
    EXPECT_EQ(recorder.count(), 0u);
}

TEST_F(HapticsTest, ABurstGivesItsPulsesWithinTheGivenGaps)
{
    constexpr int AMOUNT = 5;
    constexpr float GAP = 0.3f;
    haptics()->TriggerBurst(AMOUNT, GAP, static_cast<int>(HapticType::LIGHT), false);
    // The first pulse comes inside the call.
    EXPECT_EQ(recorder.count(), 1u);
    // The frame of the first pulse is the base for the time limit below.
    const int64_t startFrame = recorder.pulses()[0].frame;
    // Every gap is shorter than GAP, though at least one frame.
    Step(static_cast<int>(AMOUNT * GAP * 60.0f) + AMOUNT);
    // The wait before this was 5 * 0.3 * 60 + 5 = 95 frames, more than the longest burst allowed
    // below.
    ASSERT_EQ(recorder.count(), static_cast<size_t>(AMOUNT));
    // Five pulses have four gaps, each at most 0.3 seconds or 18 frames plus one frame of
    // rounding, which makes 4 * 19 = 76 frames.
    EXPECT_LE(recorder.pulses().back().frame - startFrame,
              static_cast<int64_t>((AMOUNT - 1) * (GAP * 60.0f + 1.0f)));
    // Strictly later frames: two pulses of a burst never share one.
    for (size_t i = 1; i < recorder.count(); ++i)
        EXPECT_GT(recorder.pulses()[i].frame, recorder.pulses()[i - 1].frame);
    // Two more seconds show that the burst stops at the requested number.
    Step(120);
    EXPECT_EQ(recorder.count(), static_cast<size_t>(AMOUNT));

    // With nothing to give, even the immediate first pulse is left out.
    for (int amount : {0, -3})
    {
        recorder.Clear();
        haptics()->TriggerBurst(amount, GAP, static_cast<int>(HapticType::LIGHT), false);
        Step(30);
        EXPECT_EQ(recorder.count(), 0u) << amount;
    }
}

TEST_F(HapticsTest, BurstGapsCountGameOrRealTimeAsAsked)
{
    // With game time stopped only a real-time burst gets past its first pulse.
    world->clock().timeScale = 0.0;
    // The first pulse needs no waiting, so it still comes; the gap after it never ends because
    // game time stands still.
    haptics()->TriggerBurst(3, 0.2f, static_cast<int>(HapticType::LIGHT), false);
    Step(60);
    EXPECT_EQ(recorder.count(), 1u);
    // The stalled burst is still waiting on game time and adds nothing to the next count.
    recorder.Clear();
    haptics()->TriggerBurst(3, 0.2f, static_cast<int>(HapticType::LIGHT), true);
    // Sixty frames are a second of real time, more than the two gaps of at most 0.2 seconds.
    Step(60);
    EXPECT_EQ(recorder.count(), 3u);
}

TEST_F(HapticsTest, SwitchingOffMidBurstSilencesTheRest)
{
    haptics()->TriggerBurst(10, 0.2f, static_cast<int>(HapticType::LIGHT), false);
    ASSERT_EQ(recorder.count(), 1u);
    haptics()->SetEnabled(false);
    // Ten pulses have nine gaps of at most 0.2 seconds, about 108 frames and a few for rounding,
    // so 180 frames would have shown the whole burst.
    Step(180);
    EXPECT_EQ(recorder.count(), 1u);
}

TEST_F(HapticsTest, PressingASelectableControlGivesOneSelectionPulse)
{
    BuildUi();
    // Press and release are queued apart to show that the pulse belongs to the press.
    world->input().QueuePointer(engine::PointerAction::Down, {250, 160});
    Step();
    EXPECT_EQ(recorder.count(), 1u);
    world->input().QueuePointer(engine::PointerAction::Up, {250, 160});
    Step(5);
    // Still one: neither the release nor the click it completes adds a pulse.
    EXPECT_EQ(recorder.count(), 1u);

    struct Case
    {
        const char* name;
        const char* tag;
        engine::Vector2 at;
    };
    // The first case presses the same button and differs only in its tag. The second point lies on
    // the plain panel, the third outside both objects.
    const Case silent[] = {
        {"tagged control", HapticsManager::DONT_TRIGGER_HAPTIC_TAG, {250, 160}},
        {"no control under the press", "Untagged", {250, 700}},
        {"empty screen", "Untagged", {900, 1800}},
    };
    for (const Case& c : silent)
    {
        SCOPED_TRACE(c.name);
        recorder.Clear();
        // Also puts the tag back to "Untagged" for the later cases, so their silence comes from
        // the place pressed and not from a tag left over.
        button->SetTag(c.tag);
        Tap(c.at);
        EXPECT_EQ(recorder.count(), 0u);
    }
}

}  // namespace
