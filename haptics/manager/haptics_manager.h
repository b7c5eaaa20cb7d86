// Vibration pulses: single ones, bursts with random gaps, and an automatic selection pulse
// whenever the player presses a selectable control.
//
// A pulse reaches the device layer only when the layer exists (Initialise has run), the device
// is supported (decided once, at Initialise) and the player's switch is on. The switch lives in
// the save store ("haptic_enabled", default on) and is read on every use, never cached, so a
// change applies at once, also to bursts in progress. Pulses are not rate-limited. Game code
// reaches the manager through Nexum::Haptics().
//
// A scene component on the persistent "Haptics" object made by the start-up step
// (haptics_setup.h); bursts are routines of this component. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/content/fwd.h"
#include "engine/routines/routine.h"
#include "engine/scene/component.h"
#include "haptics/manager/haptic_type.h"
#include "haptics/manager/haptics_base.h"

namespace VXHaptics::Haptics
{
// Reports a flip of the switch: ("Haptics"; 1 on, 0 off), as a toggle record of the analytics
// layer. Installed by a layer that knows the record type; empty: nothing is reported.
using PlayerInteractionReporter = std::function<void(const std::string& systemInteractWith, int32_t value)>;
void SetPlayerInteractionReporter(PlayerInteractionReporter reporter);

class HapticsManager : public engine::Component
{
public:
    // Save key of the switch (bucket "BUCKET_HAPTIC_MANAGER"), no sub-key.
    static constexpr const char* HAPTIC_ENABLED_KEY = "haptic_enabled";
    // Tag of controls whose press gives no automatic pulse.
    static constexpr const char* DONT_TRIGGER_HAPTIC_TAG = "DontTriggerHaptic";

    HapticsManager();
    ~HapticsManager() override;

    // Creates the device layer (the mobile one on every platform) and asks whether it is
    // supported.
    void Initialise();
    // Replaces the device layer and re-asks whether it is supported (tests, other platforms).
    void InitialiseWith(std::unique_ptr<HapticsBase> haptics);

    // The saved switch (default on).
    bool Enabled() const;
    // Saves the switch and reports the toggle.
    void SetEnabled(bool value);
    // The device layer's verdict at Initialise (false before).
    bool Supported() const { return m_supported; }
    // One pulse, if allowed (see the file comment).
    void Trigger(HapticType type);
    // Starts PlayBurstSequence on this component.
    void TriggerBurst(int hapticBurstAmount, float timeBetweenHapticsBurst, HapticType hapticType,
                      bool useRealTime);
    // `hapticBurstAmount` pulses, each followed by a wait of `timeBetweenHaptics` × r seconds
    // (r a fresh uniform draw in [0, 1)), in real or game time; none for an amount of 0 or less.
    engine::Routine PlayBurstSequence(int hapticBurstAmount, float timeBetweenHaptics, HapticType hapticType,
                                      bool useRealTime);

    // The device layer (nullptr before Initialise).
    HapticsBase* GetHaptics() const { return m_haptics.get(); }

    // The automatic selection pulse.
    void Update() override;

    // No content fields.
    static void Reflect(engine::TypeBuilder<HapticsManager>& b);

private:
    std::unique_ptr<HapticsBase> m_haptics;
    bool m_supported = false;
};

}  // namespace VXHaptics::Haptics
