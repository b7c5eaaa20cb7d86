// Scene loading by name: reload the active scene, load, check and unload scenes.
#pragma once

#include <string>

#include "engine/content/scene_manager.h"

namespace VXGameplay
{
class SceneHelper
{
public:
    // Loads the active scene again by its name, replacing every loaded scene.
    static void ReloadScene();
    // Loads the scene in `mode` and returns true when a scene of that name can be loaded.
    static bool LoadSceneByName(const std::string& m_name, engine::LoadSceneMode mode);
    // Whether a scene of that name can be loaded.
    static bool IsSceneValid(const std::string& m_name);
    // Starts unloading a loaded scene of that name; false when none is loaded.
    static bool UnloadScene(const std::string& m_name);
};
}  // namespace VXGameplay
