// Registration of the game's screen types.
#pragma once

// Registers GameScreen, ScreenTransition, StartScreen, GameOverScreen, LevelCompleteScreen and
// LevelSelectScreen (after the framework's Screen). Idempotent; call before the first content load.
void RegisterGameScreenTypes();
