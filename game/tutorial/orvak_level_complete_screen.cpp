/*
 * Restarts the active scene by loading it again under its own name when the continue control is
 * pressed.
 */
#include "game/tutorial/orvak_level_complete_screen.h"

#include "engine/content/scene_manager.h"

void OrvakLevelCompleteScreen::Reflect(engine::TypeBuilder<OrvakLevelCompleteScreen>& b)
{
    b.Binding("PressedContinue", &OrvakLevelCompleteScreen::PressedContinue);
}

void OrvakLevelCompleteScreen::PressedContinue()
{
    const engine::Scene active = engine::SceneManager::GetActiveScene();
    // An invalid scene offers no name to load.
    if (!active.IsValid())
        return;
    engine::SceneManager::LoadScene(active.name, engine::LoadSceneMode::Single);
}
