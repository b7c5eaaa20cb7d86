// The base component of every full-screen screen on the screen stack.
#pragma once

#include "engine/content/type_registry.h"
#include "engine/scene/component.h"

namespace VXUserInterface
{
class Screen : public engine::Component
{
public:
    // Button handlers of screen templates: both pop the top screen.
    void OnBackPressed();
    void OnBlackClicked();

    // Bindings: OnBackPressed, OnBlackClicked.
    static void Reflect(engine::TypeBuilder<Screen>& b);
};
}  // namespace VXUserInterface
