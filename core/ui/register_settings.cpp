#include "core/ui/register_settings.h"

#include "core/ui/pop_up_settings.h"
#include "core/ui/register_core_ui.h"
#include "core/ui/settings_button.h"
#include "core/ui/sound_toggle_widget.h"
#include "engine/content/type_registry.h"

namespace VXUserInterface
{
void RegisterSettingsTypes()
{
    // PopUpSettings inherits PopUpBase's bindings, so the base must be registered first.
    VXCore::UI::RegisterCoreUiTypes();
    auto& registry = engine::TypeRegistry::Instance();
    registry.RegisterComponent<PopUpSettings>("PopUpSettings");
    registry.RegisterComponent<SettingsButton>("SettingsButton");
    registry.RegisterComponent<VXGameplay::SoundToggleWidget>("SoundToggleWidget");
}
}  // namespace VXUserInterface
