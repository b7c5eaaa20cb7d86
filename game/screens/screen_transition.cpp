#include "game/screens/screen_transition.h"

#include "game/round/game_manager.h"
#include "game/screens/game_screen_manager.h"

void ScreenTransition::Reflect(engine::TypeBuilder<ScreenTransition>& b)
{
    b.Binding("ResetLevel", &ScreenTransition::ResetLevel)
        .Binding("ReplaceScreen", &ScreenTransition::ReplaceScreen);
}

void ScreenTransition::ResetLevel()
{
    if (GameManager* manager = GameManager::Instance())
        manager->CleanScenario();
}

void ScreenTransition::ReplaceScreen()
{
    GameScreenManager::ReplaceScreen(GameScreenManager::ScreenID::GAME_SCREEN, false);
}
