// Registration of the haptics types, and the haptics start-up step.
#pragma once

namespace VXCore
{
class Bootstrap;
}

namespace VXHaptics::Haptics
{
// Registers the HapticsManager component and the HapticType names. Idempotent.
void RegisterHapticsTypes();

// The start-up step: a "Haptics" object under the managers' parent (persistent when it has
// none) with a HapticsManager, initialised, then registered as Nexum::Haptics(). Runs after
// Nexum::Core() is registered, since the switch lives in the save store.
void InitHaptics(VXCore::Bootstrap& bootstrap);

// Installs InitHaptics as the start-up component's haptics hook (Bootstrap::Hooks().initHaptics).
void InstallHapticsBootstrapHook();

}  // namespace VXHaptics::Haptics
