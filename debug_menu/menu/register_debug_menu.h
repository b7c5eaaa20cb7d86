#pragma once

#include "engine/runtime/fwd.h"
#include "engine/scene/fwd.h"

namespace VXDebug::DebugMenu
{
// Resource path of the menu template.
inline constexpr const char* DEBUG_MENU_PREFAB = "Prefabs/Debug/DebugMenu";

// Registers the menu, page and widget components. Idempotent.
void RegisterDebugMenuTypes();
// Puts the debug menu over the running game: an instance of the menu template in the persistent
// scene. Returns it, or nullptr (reported) when the template is missing.
engine::GameObject* AddDebugMenu(engine::World& world);
}  // namespace VXDebug::DebugMenu
