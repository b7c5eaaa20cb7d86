/*
 * Both button handlers pop the top of the shared stack, which need not be the screen that was
 * pressed, and do nothing without a manager.
 */
#include "core/ui/screen.h"

#include "core/ui/screen_manager.h"

namespace VXUserInterface
{
void Screen::Reflect(engine::TypeBuilder<Screen>& b)
{
    b.Binding("OnBackPressed", &Screen::OnBackPressed).Binding("OnBlackClicked", &Screen::OnBlackClicked);
}

void Screen::OnBackPressed()
{
    if (ScreenManager* manager = ScreenManager::Instance())
        manager->PopScreen();
}

void Screen::OnBlackClicked()
{
    if (ScreenManager* manager = ScreenManager::Instance())
        manager->PopScreen();
}
}  // namespace VXUserInterface
