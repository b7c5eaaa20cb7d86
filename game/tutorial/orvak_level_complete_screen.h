// OrvakLevelCompleteScreen: the hold-to-play scene's level-complete screen; its continue control
// reloads the scene from the start. Main thread only.
#pragma once

#include "engine/content/type_registry.h"
#include "engine/scene/component.h"

class OrvakLevelCompleteScreen : public engine::Component
{
public:
    // Loads the active scene again by name, replacing the loaded scenes (at the next frame).
    void PressedContinue();

    // Binding: PressedContinue.
    static void Reflect(engine::TypeBuilder<OrvakLevelCompleteScreen>& b);
};
