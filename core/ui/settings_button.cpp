/*
 * Opens the settings pop-up when the button's OnPress binding fires, using the prefab name that
 * PopUpSettings supplies.
 */
#include "core/ui/settings_button.h"

#include "core/ui/pop_up_settings.h"

namespace VXUserInterface
{
void SettingsButton::Reflect(engine::TypeBuilder<SettingsButton>& b)
{
    b.Binding("OnPress", &SettingsButton::OnPress);
}

void SettingsButton::OnPress()
{
    VXCore::UI::PopUpBase::ShowPopup<PopUpSettings>(PopUpSettings::PREFAB_NAME);
}
}  // namespace VXUserInterface
