// The screen transition after a loss (and the level-complete screen's way on): its animation
// or a button calls ResetLevel, which tears the level built last down and builds the current
// one, and then ReplaceScreen, which puts up a fresh game screen. When it is part of the screen
// it replaces, the tear-down must come first: the replace destroys it.
#pragma once

#include <functional>

#include "engine/content/type_registry.h"
#include "engine/scene/component.h"

class ScreenTransition : public engine::Component
{
public:
    // Calls the level-reset handler (the round controller's CleanScenario); nothing happens while
    // none is set.
    void ResetLevel();
    // Replaces the top screen with a fresh game screen.
    void ReplaceScreen();

    // Bindings: ResetLevel, ReplaceScreen.
    static void Reflect(engine::TypeBuilder<ScreenTransition>& b);

    // What ResetLevel does. The round layer, which sits above the screens, sets it when it
    // registers its types; an empty function clears it.
    static void SetResetLevelHandler(std::function<void()> handler);

private:
    static std::function<void()>& ResetLevelHandler();
};
