// The game's screens by id, mapped to the resource paths of their templates, and the stack
// operations the round controller and the screens' controls use to move between them.
#pragma once

#include <array>
#include <string>

namespace VXUserInterface
{
class Screen;
}

class GameScreenManager
{
public:
    GameScreenManager() = delete;

    // The game's screens; the value indexes ScreenDir.
    enum class ScreenID
    {
        NONE = 0,
        START_SCREEN = 1,
        GAME_SCREEN = 2,
        LEVEL_COMPLETE = 3,
        GAME_OVER = 4,
        LEVEL_SELECT = 5,
    };

    // Resource paths of the screen templates, indexed by ScreenID ("NONE" is a placeholder).
    inline static const std::array<std::string, 6> ScreenDir = {
        "NONE",
        "Prefabs/Screens/StartScreen",
        "Prefabs/Screens/GameScreen",
        "Prefabs/Screens/LevelCompleteScreen",
        "Prefabs/Screens/GameOverScreen",
        "Prefabs/Screens/LevelSelectScreen",
    };

    // ScreenDir[screen].
    static const std::string& GetScreenDir(ScreenID screen);
    // Creates the screen on top of the stack; returns it (nullptr when it could not be made).
    static VXUserInterface::Screen* PushScreen(ScreenID screen, bool pushBehind);
    // Replaces the top screen; returns the new one (nullptr when it could not be made).
    static VXUserInterface::Screen* ReplaceScreen(ScreenID screen, bool pushBehind);
    // Removes the top screen.
    static void PopScreen();
};
