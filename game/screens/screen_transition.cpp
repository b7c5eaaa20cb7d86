/*
 * Gives content two named calls, one to run the level-reset handler and one to put up a new game
 * screen. The handler is shared by the whole class, so setting it once serves every transition.
 */
#include "game/screens/screen_transition.h"

#include "game/screens/game_screen_manager.h"

void ScreenTransition::Reflect(engine::TypeBuilder<ScreenTransition>& b)
{
    b.Binding("ResetLevel", &ScreenTransition::ResetLevel)
        .Binding("ReplaceScreen", &ScreenTransition::ReplaceScreen);
}

std::function<void()>& ScreenTransition::ResetLevelHandler()
{
    // Constructed on first use, so it is ready whenever another file sets it.
    static std::function<void()> handler;
    return handler;
}

void ScreenTransition::SetResetLevelHandler(std::function<void()> handler)
{
    ResetLevelHandler() = std::move(handler);
}

void ScreenTransition::ResetLevel()
{
    // A copy: the handler may replace itself while it runs.
    if (const std::function<void()> handler = ResetLevelHandler())
        handler();
}

void ScreenTransition::ReplaceScreen()
{
    GameScreenManager::ReplaceScreen(GameScreenManager::ScreenID::GAME_SCREEN, false);
}
