// Per-world list of the enabled cameras and renderers, kept by the components themselves
// (added in OnEnable, removed in OnDisable), so that drawing and Camera::main() need no scan of
// every component. Main thread only.
#pragma once

#include <algorithm>
#include <vector>

#include "engine/render/fwd.h"
#include "engine/runtime/world_system.h"

namespace engine
{
class RenderRegistry final : public WorldSystem
{
public:
    explicit RenderRegistry(World& world) : WorldSystem(world) {}

    // Enabled cameras and renderers, in the order they were enabled. Entries are live: a
    // component removes itself before it is destroyed.
    const std::vector<Camera*>& cameras() const { return m_cameras; }
    const std::vector<RendererComponent*>& renderers() const { return m_renderers; }

    void Add(Camera* c) { AddUnique(m_cameras, c); }
    void Remove(Camera* c) { RemoveValue(m_cameras, c); }
    void Add(RendererComponent* r) { AddUnique(m_renderers, r); }
    void Remove(RendererComponent* r) { RemoveValue(m_renderers, r); }

private:
    template <class T>
    static void AddUnique(std::vector<T*>& list, T* item)
    {
        if (std::find(list.begin(), list.end(), item) == list.end())
            list.push_back(item);
    }
    template <class T>
    static void RemoveValue(std::vector<T*>& list, T* item)
    {
        list.erase(std::remove(list.begin(), list.end(), item), list.end());
    }

    std::vector<Camera*> m_cameras;
    std::vector<RendererComponent*> m_renderers;
};

}  // namespace engine
