/*
 * Registers the round's types and connects the screens to the round controller through callbacks.
 * Each callback looks the controller up when it is called, so this can run before any game scene
 * exists, and does nothing or answers false when there is none.
 */
#include "game/round/register_round.h"

#include "engine/content/type_registry.h"
#include "game/levels/register_levels.h"
#include "game/round/game_manager.h"
#include "game/screens/game_screen.h"
#include "game/screens/register_screens.h"
#include "game/screens/screen_transition.h"

void RegisterRoundTypes()
{
    // The level and screen types go in before GameManager, which relies on them.
    VXGameplay::RegisterLevelTypes();
    RegisterGameScreenTypes();
    // The screens cannot see the round controller; the transition's level reset reaches it here.
    ScreenTransition::SetResetLevelHandler(
        []
        {
            if (GameManager* manager = GameManager::Instance())
                manager->CleanScenario();
        });
    GameScreen::GameScreenHooks& screen = GameScreen::Hooks();
    screen.holdRound = [](bool hold)
    {
        if (GameManager* manager = GameManager::PeekInstance())
            manager->SetLossCardHold(hold);
    };
    screen.routesOnGround = []
    {
        // Lets a new game screen offer the run button at once on a retry.
        const GameManager* manager = GameManager::PeekInstance();
        return manager && !manager->KeptRoutes().empty();
    };
    screen.skipLevel = []
    {
        if (GameManager* manager = GameManager::PeekInstance())
            manager->SkipLevel();
    };
    engine::TypeRegistry::Instance().RegisterComponent<GameManager>("GameManager");
}
