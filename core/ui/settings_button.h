// SettingsButton: the control that opens the settings pop-up. Main thread only.
#pragma once

#include "engine/content/type_registry.h"
#include "engine/scene/component.h"

namespace VXUserInterface
{
class SettingsButton : public engine::Component
{
public:
    // Binding of the button: shows "Prefabs/Popups/PopUpSettings" with no closed-callback.
    void OnPress();

    // Binding: OnPress.
    static void Reflect(engine::TypeBuilder<SettingsButton>& b);
};
}  // namespace VXUserInterface
