// Nexum::Haptics(): the facade's access object over the haptics manager.
#pragma once

#include "core/services/service_access.h"
#include "engine/scene/handle.h"

namespace VXHaptics::Haptics
{
class HapticsManager;

// Forwards to the manager, held weakly: once its object is gone every call does nothing and
// the queries read false. Haptic types outside the enumeration are ignored.
class HapticsManagerAccess final : public VXCore::HapticsAccess
{
public:
    explicit HapticsManagerAccess(HapticsManager& hapticsManager);

    void Trigger(int hapticType) override;
    void TriggerBurst(int hapticBurstAmount, float timeBetweenHapticsBurst, int hapticType,
                      bool useRealTime) override;
    bool GetSupported() const override;
    bool GetEnabled() const override;
    void SetEnabled(bool enabled) override;

    HapticsManager* GetHapticsManager() const { return m_hapticsManager.Get(); }

private:
    engine::Handle<HapticsManager> m_hapticsManager;
};

}  // namespace VXHaptics::Haptics
