#include "game/round/register_round.h"

#include "engine/content/type_registry.h"
#include "game/levels/register_levels.h"
#include "game/round/game_manager.h"
#include "game/screens/register_screens.h"

void RegisterRoundTypes()
{
    VXGameplay::RegisterLevelTypes();
    RegisterGameScreenTypes();
    engine::TypeRegistry::Instance().RegisterComponent<GameManager>("GameManager");
}
