/*
 * Makes the UI types known to the type registry and installs CoreUI as a start-up step. It has to
 * run before templates using these components are loaded and before the start-up component reads
 * its hooks. PopUpBase also finds its analytics name through this registry, and a pop-up class not
 * found there is recorded as "PopUpBase".
 */
#include "core/ui/register_core_ui.h"

#include "core/ui/core_ui.h"
#include "core/ui/pop_up_base.h"
#include "core/ui/pop_up_force_connection.h"
#include "core/ui/pop_up_info.h"
#include "core/ui/register_settings.h"
#include "core/ui/screen.h"
#include "core/ui/screen_manager.h"
#include "core/ui/ui_anim_state.h"
#include "core/ui/ui_animator.h"
#include "engine/content/type_registry.h"

namespace VXCore::UI
{
void RegisterCoreUiTypes()
{
    auto& registry = engine::TypeRegistry::Instance();
    // Registered as a record because it is plain data rather than a component attached to an
    // object.
    registry.RegisterRecord<UIAnimState>("UIAnimState");
    registry.RegisterComponent<UIAnimator>("UIAnimator");
    registry.RegisterComponent<VXUserInterface::Screen>("Screen");
    registry.RegisterComponent<VXUserInterface::ScreenManager>("ScreenManager");
    registry.RegisterComponent<PopUpBase>("PopUpBase");
    registry.RegisterComponent<PopUpInfo>("PopUpInfo");
    registry.RegisterComponent<PopUpForceConnection>("PopUpForceConnection");
    VXUserInterface::RegisterSettingsTypes();
    InstallCoreUIBootstrapHook();
}
}  // namespace VXCore::UI
