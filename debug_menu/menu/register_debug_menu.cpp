/*
 * Registers the debug menu's components under the names content uses for them and creates the menu
 * from its template. RegisterDebugMenuTypes has to run before AddDebugMenu, because the template's
 * components are looked up by those names.
 */
#include "debug_menu/menu/register_debug_menu.h"

#include "debug_menu/menu/debug_pages.h"
#include "engine/content/resources.h"
#include "engine/content/type_registry.h"
#include "engine/platform/log.h"
#include "engine/runtime/world.h"

namespace VXDebug::DebugMenu
{
void RegisterDebugMenuTypes()
{
    auto& registry = engine::TypeRegistry::Instance();
    registry.RegisterComponent<VorlixDebugMenu>("VorlixDebugMenu");
    registry.RegisterComponent<DebugPageCreator>("DebugPageCreator");
    registry.RegisterComponent<VorlixDebugButton>("VorlixDebugButton");
    registry.RegisterComponent<VorlixDebugToggle>("VorlixDebugToggle");
    registry.RegisterComponent<VorlixDebugText>("VorlixDebugText");
    registry.RegisterComponent<VorlixDebugInputField>("VorlixDebugInputField");
    registry.RegisterComponent<VorlixDebugPage>("VorlixDebugPage");
    registry.RegisterComponent<OstrelDebugPage>("OstrelDebugPage");
    registry.RegisterComponent<DebugMenuDebugPage>("DebugMenuDebugPage");
    registry.RegisterComponent<DebuggerSettingsDebugPage>("DebuggerSettingsDebugPage");
}

engine::GameObject* AddDebugMenu(engine::World& world)
{
    // Load and Instantiate are given no world, so the target must be made current before them.
    world.MakeCurrent();
    std::shared_ptr<engine::Template> prefab = engine::Resources::Load(DEBUG_MENU_PREFAB);
    if (!prefab)
    {
        // The reported path comes out as resources/Prefabs/Debug/DebugMenu.json.
        engine::Log::ContentError(std::string("resources/") + DEBUG_MENU_PREFAB + ".json", "DebugMenu",
                                  "the debug menu template is missing");
        return nullptr;
    }
    engine::GameObject* menu = prefab->Instantiate();
    // A null instance is returned as it is; only a real one is made persistent.
    if (menu)
        world.DontDestroyOnLoad(menu);
    return menu;
}
}  // namespace VXDebug::DebugMenu
