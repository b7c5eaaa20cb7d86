#include "game/round/register_round.h"

#include "engine/content/type_registry.h"
#include "game/levels/register_levels.h"
#include "game/round/game_manager.h"
#include "game/screens/register_screens.h"
#include "game/screens/screen_transition.h"

void RegisterRoundTypes()
{
    VXGameplay::RegisterLevelTypes();
    RegisterGameScreenTypes();
    // The screens cannot see the round controller; the transition's level reset reaches it here.
    ScreenTransition::SetResetLevelHandler(
        []
        {
            if (GameManager* manager = GameManager::Instance())
                manager->CleanScenario();
        });
    engine::TypeRegistry::Instance().RegisterComponent<GameManager>("GameManager");
}
