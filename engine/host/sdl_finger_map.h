#pragma once
// SDL touch fingers as the engine's small finger numbers, shared by the window and web hosts.

#include <SDL.h>

#include <unordered_map>

namespace engine
{
// Maps SDL touch fingers to the engine's small finger numbers, in the order they touched down.
class FingerMap
{
public:
    int Acquire(SDL_FingerID id, int maxTouches)
    {
        if (auto it = m_ids.find(id); it != m_ids.end())
            return it->second;
        for (int slot = 0; slot < maxTouches; ++slot)
        {
            bool used = false;
            for (auto& [other, s] : m_ids)
                used |= s == slot;
            if (!used)
                return m_ids[id] = slot;
        }
        return -1;
    }
    int Find(SDL_FingerID id) const
    {
        auto it = m_ids.find(id);
        return it == m_ids.end() ? -1 : it->second;
    }
    void Release(SDL_FingerID id) { m_ids.erase(id); }

private:
    std::unordered_map<SDL_FingerID, int> m_ids;
};

}  // namespace engine
