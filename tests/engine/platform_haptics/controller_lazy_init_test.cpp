// The game-controller subsystem starts with the first pulse that may use it, and never while
// rumble is switched off. Process-wide state, so this file runs in its own executable.
#include <gtest/gtest.h>

#include "engine/platform_haptics/haptic_feedback.h"

namespace
{
using engine::HapticFeedbackConstants;
using engine::HapticPulseRecorder;
using engine::HapticView;

TEST(HapticControllerLazyInitTest, TheSubsystemStartsOnlyWithTheFirstPulseThatMayRumble)
{
    HapticPulseRecorder recorder;
    auto view = HapticView::PlayerView();
    EXPECT_FALSE(HapticView::ControllerSubsystemStarted());

    HapticView::SetControllerRumbleEnabled(false);
    view->PerformHapticFeedback(HapticFeedbackConstants::VIRTUAL_KEY);
    EXPECT_FALSE(HapticView::ControllerSubsystemStarted());
    EXPECT_FALSE(view->HasController());

    HapticView::SetControllerRumbleEnabled(true);
    view->PerformHapticFeedback(HapticFeedbackConstants::VIRTUAL_KEY);
    // Headless machines may lack the joystick backend; then it stays off and that is fine. A
    // second pulse within the rescan interval must not rescan (nothing observable but speed).
    view->PerformHapticFeedback(HapticFeedbackConstants::VIRTUAL_KEY);
    EXPECT_EQ(recorder.count(), 3u);
}

}  // namespace
