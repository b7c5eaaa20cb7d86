/*
 * Registers the screen components with the type registry, under names equal to their class names.
 */
#include "game/screens/register_screens.h"

#include "core/ui/register_core_ui.h"
#include "engine/content/type_registry.h"
#include "game/screens/game_screen.h"
#include "game/screens/other_screens.h"
#include "game/screens/screen_transition.h"

void RegisterGameScreenTypes()
{
    // The screens inherit the base screen's bindings, so it must be registered first.
    VXCore::UI::RegisterCoreUiTypes();
    // There is no guard here against a second call: it reaches the registry again, so being
    // idempotent depends on how the registry treats a name it already holds.
    auto& registry = engine::TypeRegistry::Instance();
    registry.RegisterComponent<GameScreen>("GameScreen");
    registry.RegisterComponent<ScreenTransition>("ScreenTransition");
    registry.RegisterComponent<StartScreen>("StartScreen");
    registry.RegisterComponent<GameOverScreen>("GameOverScreen");
    registry.RegisterComponent<LevelCompleteScreen>("LevelCompleteScreen");
    registry.RegisterComponent<LevelSelectScreen>("LevelSelectScreen");
}
