// Registration of the framework's interface types.
#pragma once

namespace VXCore::UI
{
// Registers UIAnimState, UIAnimator, Screen, ScreenManager, PopUpBase, PopUpInfo,
// PopUpForceConnection and the settings pop-up's types, and installs CoreUI as the start-up component's
// screen-and-pop-up step. Idempotent; call before the first content load.
void RegisterCoreUiTypes();
}  // namespace VXCore::UI
