// The game's other screens: start, game over, level complete and level select. Only the first
// two have operations, bound to their templates' controls.
#pragma once

#include "core/ui/screen.h"

// The title screen: its play control starts the game.
class StartScreen : public VXUserInterface::Screen
{
public:
    // Replaces this screen with the game screen.
    void StartGame();
    // Binding: StartGame.
    static void Reflect(engine::TypeBuilder<StartScreen>& b);
};

// The game-over screen: its control goes back to the start screen.
class GameOverScreen : public VXUserInterface::Screen
{
public:
    // Replaces this screen with the start screen.
    void ResetGame();
    // Binding: ResetGame.
    static void Reflect(engine::TypeBuilder<GameOverScreen>& b);
};

// Shown after a win; its continue control (a ScreenTransition in the template) moves on.
class LevelCompleteScreen : public VXUserInterface::Screen
{
public:
    static void Reflect(engine::TypeBuilder<LevelCompleteScreen>& b);
};

// A level list; no behaviour of its own.
class LevelSelectScreen : public VXUserInterface::Screen
{
public:
    static void Reflect(engine::TypeBuilder<LevelSelectScreen>& b);
};
