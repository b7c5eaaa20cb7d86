// The platform's haptics services: feedback constants, pulses reaching recorders (and, with no
// controller attached, nowhere else), and the machine's total memory.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "engine/platform_haptics/haptic_feedback.h"
#include "engine/platform_haptics/system_memory.h"
#include "engine/runtime/world.h"

namespace
{
using engine::HapticFeedbackConstants;
using engine::HapticPulseRecorder;
using engine::HapticView;
using engine::SystemMemory;

TEST(HapticFeedbackConstantsTest, NamesGiveThePlatformValues)
{
    EXPECT_EQ(HapticFeedbackConstants::Find("VIRTUAL_KEY"), 1);
    EXPECT_EQ(HapticFeedbackConstants::Find("LONG_PRESS"), 0);
    EXPECT_EQ(HapticFeedbackConstants::Find("KEYBOARD_TAP"), 3);
    // Lookup is case-sensitive. An unknown name gives nullopt and not 0, because 0 is the valid
    // value of LONG_PRESS.
    EXPECT_EQ(HapticFeedbackConstants::Find("virtual_key"), std::nullopt);
    EXPECT_EQ(HapticFeedbackConstants::Find(""), std::nullopt);
}

TEST(HapticViewTest, EveryPulseReachesEveryLiveRecorderWithItsFrame)
{
    engine::World world;
    // Three frames run before the first pulses and two more before the last, which is why the
    // final pulse is expected at frame 5.
    world.RunFrames(3);
    auto view = HapticView::PlayerView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view, HapticView::PlayerView());

    HapticPulseRecorder outer;
    {
        HapticPulseRecorder inner;
        view->PerformHapticFeedback(HapticFeedbackConstants::VIRTUAL_KEY);
        view->PerformHapticFeedback(HapticFeedbackConstants::KEYBOARD_TAP);
        // ASSERT stops the test here if pulses are missing, since the lines below index into the
        // list.
        ASSERT_EQ(inner.count(), 2u);
        EXPECT_EQ(inner.pulses()[0].feedbackConstant, HapticFeedbackConstants::VIRTUAL_KEY);
        EXPECT_EQ(inner.pulses()[1].feedbackConstant, HapticFeedbackConstants::KEYBOARD_TAP);
        EXPECT_EQ(inner.pulses()[0].frame, world.clock().frameCount);
    }
    // The inner recorder is gone; the outer one keeps receiving.
    world.RunFrames(2);
    view->PerformHapticFeedback(HapticFeedbackConstants::VIRTUAL_KEY);
    // The outer recorder holds the two pulses made while the inner one was alive plus the one made
    // after it: 2 + 1 = 3.
    ASSERT_EQ(outer.count(), 3u);
    EXPECT_EQ(outer.pulses()[2].frame, 5);
    EXPECT_GT(outer.pulses()[2].realtimeSinceStartup, outer.pulses()[0].realtimeSinceStartup);
    outer.Clear();
    EXPECT_EQ(outer.count(), 0u);
}

TEST(HapticViewTest, WithoutAControllerPulsesAreRecordedButNotDelivered)
{
    // Test machines have no game controller; the controller subsystem may or may not start.
    HapticPulseRecorder recorder;
    auto view = HapticView::PlayerView();
    // A true result means a controller took the pulse, so the checks for an undelivered one would
    // not apply and the test is skipped.
    if (view->PerformHapticFeedback(HapticFeedbackConstants::VIRTUAL_KEY))
        GTEST_SKIP() << "a game controller is attached to this machine";
    EXPECT_FALSE(view->HasController());
    ASSERT_EQ(recorder.count(), 1u);
    EXPECT_FALSE(recorder.pulses()[0].deliveredToController);
    // Without a world the pulse still arrives, at frame 0.
    EXPECT_EQ(recorder.pulses()[0].frame, 0);
}

TEST(SystemMemoryTest, ParsesMemTotalFromMeminfoText)
{
    struct Case
    {
        const char* text;
        std::optional<int64_t> megabytes;
    };
    // Kilobytes are divided by 1024 and the fraction is dropped: 16314928 / 1024 is about 15932.5
    // and gives 15932. The label may be on any line but must start it, the unit must be kB, and
    // the last line needs no newline. Anything else, a null pointer included, gives nullopt.
    const Case cases[] = {
        {"MemTotal:       16314928 kB\nMemFree:         1000 kB\n", 15932},
        {"MemFree:         1000 kB\nMemTotal:        2097152 kB\n", 2048},
        {"MemTotal:        1047552 kB\n", 1023},
        {"MemTotal:        1048576 kB", 1024},
        {"MemFree:         1000 kB\n", std::nullopt},
        {"MemTotal: lots\n", std::nullopt},
        {"MemTotal:  2048 MB\n", std::nullopt},
        {"  MemTotal:  2097152 kB\n", std::nullopt},
        {"", std::nullopt},
        {nullptr, std::nullopt},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text ? c.text : "(null)");
        EXPECT_EQ(SystemMemory::ParseMemInfoTotalMegabytes(c.text), c.megabytes);
    }
}

TEST(SystemMemoryTest, TotalIsTheMachinesOwnMemory)
{
    // The override is process-wide, so it is cleared first. One left by another test would
    // otherwise be taken for the machine's memory.
    SystemMemory::SetTotalMegabytesOverride(std::nullopt);
    const int64_t total = SystemMemory::TotalMegabytes();
    ASSERT_GT(total, 0);
    // Both sources of the machine agree (the kernel reports the same total to each).
    const auto fromSysconf = SystemMemory::SysconfTotalMegabytes();
    ASSERT_TRUE(fromSysconf.has_value());
    // The tolerance is one percent plus one megabyte: for a total of 16000 the two sources may
    // differ by 161.
    EXPECT_NEAR(static_cast<double>(total), static_cast<double>(*fromSysconf),
                0.01 * static_cast<double>(total) + 1);
    std::ifstream in("/proc/meminfo");
    // Where /proc/meminfo does not exist the stream fails to open and this comparison is left out.
    // Where it does exist, the parsed total must match exactly, with no tolerance.
    if (in)
    {
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_EQ(SystemMemory::ParseMemInfoTotalMegabytes(text.str().c_str()), total);
    }
}

TEST(SystemMemoryTest, AnOverrideReplacesTheMachineValueUntilCleared)
{
    SystemMemory::SetTotalMegabytesOverride(std::nullopt);
    const int64_t machine = SystemMemory::TotalMegabytes();
    SystemMemory::SetTotalMegabytesOverride(512);
    EXPECT_EQ(SystemMemory::TotalMegabytes(), 512);
    // Clearing the override must bring back the value read at the start, and it also keeps 512
    // from leaking into later tests.
    SystemMemory::SetTotalMegabytesOverride(std::nullopt);
    EXPECT_EQ(SystemMemory::TotalMegabytes(), machine);
}

}  // namespace
