/*
 * Gives one fixed feedback for every haptic type through a view fetched at construction, and gates
 * devices by total memory.
 */
#include "haptics/manager/haptics_android.h"

#include "engine/platform_haptics/haptic_feedback.h"
#include "engine/platform_haptics/system_memory.h"

namespace VXHaptics::Haptics
{
// The constant is looked up by name, with the built-in value used when the lookup finds nothing.
HapticsAndroid::HapticsAndroid()
    : HapticFeedbackConstantsKey(engine::HapticFeedbackConstants::Find("VIRTUAL_KEY")
                                     .value_or(engine::HapticFeedbackConstants::VIRTUAL_KEY)),
      m_playerView(engine::HapticView::PlayerView())
{
}

HapticsAndroid::~HapticsAndroid() = default;

bool HapticsAndroid::IsSupported()
{
    // Strict comparison: 1023 MB is refused, 1024 MB passes.
    return engine::SystemMemory::TotalMegabytes() > MIN_MEMORY_EXCLUSIVE_MB;
}

void HapticsAndroid::Trigger(HapticType /*type*/)
{
    if (m_playerView)
        (void)m_playerView->PerformHapticFeedback(HapticFeedbackConstantsKey);
}

}  // namespace VXHaptics::Haptics
