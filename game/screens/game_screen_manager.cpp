/*
 * Turns a screen id into its template path and passes that path to the screen manager instance,
 * which is looked up afresh on each call. Without an instance, push and replace return nullptr and
 * pop does nothing.
 */
#include "game/screens/game_screen_manager.h"

#include "core/ui/screen_manager.h"

using VXUserInterface::ScreenManager;

const std::string& GameScreenManager::GetScreenDir(ScreenID screen)
{
    // A negative id wraps to a huge index, so the one upper-bound test catches it too and entry 0
    // is returned.
    const auto index = static_cast<size_t>(screen);
    return index < ScreenDir.size() ? ScreenDir[index] : ScreenDir[0];
}

VXUserInterface::Screen* GameScreenManager::PushScreen(ScreenID screen, bool pushBehind)
{
    ScreenManager* manager = ScreenManager::Instance();
    return manager ? manager->PushScreen(GetScreenDir(screen), pushBehind) : nullptr;
}

VXUserInterface::Screen* GameScreenManager::ReplaceScreen(ScreenID screen, bool pushBehind)
{
    ScreenManager* manager = ScreenManager::Instance();
    return manager ? manager->ReplaceScreen(GetScreenDir(screen), pushBehind) : nullptr;
}

void GameScreenManager::PopScreen()
{
    if (ScreenManager* manager = ScreenManager::Instance())
        manager->PopScreen();
}
