// Registration of the settings pop-up's types with the content registry.
#pragma once

namespace VXUserInterface
{
// Registers PopUpSettings, SettingsButton and SoundToggleWidget (and the framework UI types
// they build on). Idempotent; call before the first content load.
void RegisterSettingsTypes();
}  // namespace VXUserInterface
