/*
 * Connects the start and game-over controls to replacements of the top screen: start leads to the
 * game screen, game over leads back to start. The other two screens add no bindings to the base.
 */
#include "game/screens/other_screens.h"

#include "game/screens/game_screen_manager.h"

void StartScreen::Reflect(engine::TypeBuilder<StartScreen>& b)
{
    b.Base<VXUserInterface::Screen>().Binding("StartGame", &StartScreen::StartGame);
}

void StartScreen::StartGame()
{
    // Keep this call last: replacing destroys the top screen, normally this one.
    GameScreenManager::ReplaceScreen(GameScreenManager::ScreenID::GAME_SCREEN, false);
}

void GameOverScreen::Reflect(engine::TypeBuilder<GameOverScreen>& b)
{
    b.Base<VXUserInterface::Screen>().Binding("ResetGame", &GameOverScreen::ResetGame);
}

void GameOverScreen::ResetGame()
{
    GameScreenManager::ReplaceScreen(GameScreenManager::ScreenID::START_SCREEN, false);
}

void LevelCompleteScreen::Reflect(engine::TypeBuilder<LevelCompleteScreen>& b)
{
    b.Base<VXUserInterface::Screen>();
}

void LevelSelectScreen::Reflect(engine::TypeBuilder<LevelSelectScreen>& b)
{
    b.Base<VXUserInterface::Screen>();
}
