// Registration of the settings pop-up's types with the content registry.
#pragma once

namespace VXUserInterface
{
// Registers PopUpSettings, SettingsButton and SoundToggleWidget (RegisterCoreUiTypes does too,
// since the game's screen templates place a settings button). Idempotent; call before the first
// content load.
void RegisterSettingsTypes();
}  // namespace VXUserInterface
