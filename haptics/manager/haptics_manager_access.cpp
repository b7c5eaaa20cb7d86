/*
 * Carries the facade's integer-typed calls to the haptics manager, looking the manager up through
 * its weak handle on every call and checking a pulse type before casting it.
 */
#include "haptics/manager/haptics_manager_access.h"

#include "haptics/manager/haptics_manager.h"

namespace VXHaptics::Haptics
{
namespace
{
bool IsHapticType(int value)
{
    // 0 to 7 pass, -1 and 8 fail. This relies on HapticType staying contiguous from 0 and on the
    // count growing with it.
    return value >= 0 && value < HAPTIC_TYPE_COUNT;
}
}  // namespace

HapticsManagerAccess::HapticsManagerAccess(HapticsManager& hapticsManager) : m_hapticsManager(&hapticsManager)
{
}

void HapticsManagerAccess::Trigger(int hapticType)
{
    HapticsManager* manager = m_hapticsManager.Get();
    if (manager && IsHapticType(hapticType))
        manager->Trigger(static_cast<HapticType>(hapticType));
}

void HapticsManagerAccess::TriggerBurst(int hapticBurstAmount, float timeBetweenHapticsBurst, int hapticType,
                                        bool useRealTime)
{
    HapticsManager* manager = m_hapticsManager.Get();
    if (manager && IsHapticType(hapticType))
        manager->TriggerBurst(hapticBurstAmount, timeBetweenHapticsBurst, static_cast<HapticType>(hapticType),
                              useRealTime);
}

bool HapticsManagerAccess::GetSupported() const
{
    HapticsManager* manager = m_hapticsManager.Get();
    return manager && manager->Supported();
}

bool HapticsManagerAccess::GetEnabled() const
{
    HapticsManager* manager = m_hapticsManager.Get();
    // The player's switch alone: it can read true on an unsupported device, so a caller that needs
    // both must also ask GetSupported.
    return manager && manager->Enabled();
}

void HapticsManagerAccess::SetEnabled(bool enabled)
{
    if (HapticsManager* manager = m_hapticsManager.Get())
        manager->SetEnabled(enabled);
}

}  // namespace VXHaptics::Haptics
