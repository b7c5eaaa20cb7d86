/*
 * Wraps the engine's scene manager, checking a scene's name or state before acting on it.
 */
#include "gameplay_kit/helpers/scene_helper.h"

namespace VXGameplay
{
void SceneHelper::ReloadScene()
{
    const engine::Scene active = engine::SceneManager::GetActiveScene();
    // The reload goes by name, so an active scene without one is left as it is.
    if (!active.name.empty())
        engine::SceneManager::LoadScene(active.name, engine::LoadSceneMode::Single);
}

bool SceneHelper::LoadSceneByName(const std::string& m_name, engine::LoadSceneMode mode)
{
    if (!IsSceneValid(m_name))
        return false;
    engine::SceneManager::LoadScene(m_name, mode);
    return true;
}

bool SceneHelper::IsSceneValid(const std::string& m_name)
{
    return !m_name.empty() && engine::SceneManager::CanLoad(m_name);
}

bool SceneHelper::UnloadScene(const std::string& m_name)
{
    const engine::Scene scene = engine::SceneManager::GetSceneByName(m_name);
    if (!scene.IsValid() || !scene.isLoaded())
        return false;
    // True means that an unload was started; it may still be running when this returns.
    return engine::SceneManager::UnloadSceneAsync(m_name) != nullptr;
}
}  // namespace VXGameplay
