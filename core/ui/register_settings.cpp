#include "core/ui/register_settings.h"

#include "core/ui/pop_up_base.h"
#include "core/ui/pop_up_settings.h"
#include "core/ui/settings_button.h"
#include "core/ui/sound_toggle_widget.h"
#include "engine/content/type_registry.h"

namespace VXUserInterface
{
void RegisterSettingsTypes()
{
    auto& registry = engine::TypeRegistry::Instance();
    // PopUpSettings inherits PopUpBase's bindings, so the base must be registered first (a second
    // registration of a type changes nothing).
    registry.RegisterComponent<VXCore::UI::PopUpBase>("PopUpBase");
    registry.RegisterComponent<PopUpSettings>("PopUpSettings");
    registry.RegisterComponent<SettingsButton>("SettingsButton");
    registry.RegisterComponent<VXGameplay::SoundToggleWidget>("SoundToggleWidget");
}
}  // namespace VXUserInterface
