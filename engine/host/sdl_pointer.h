#pragma once
// SDL's mouse and touch events as the engine's pointer, shared by the window and web hosts.

#include <SDL.h>

#include <unordered_map>

#include "engine/input/input.h"
#include "engine/math/vector2.h"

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

// Window pixels (origin top-left) to the input's screen pixels (origin bottom-left).
inline Vector2 WindowToScreen(SDL_Window* window, const InputState& input, float windowX, float windowY)
{
    int w = 1, h = 1;
    SDL_GetWindowSize(window, &w, &h);
    const float sx = static_cast<float>(input.screenWidth()) / static_cast<float>(w > 0 ? w : 1);
    const float sy = static_cast<float>(input.screenHeight()) / static_cast<float>(h > 0 ? h : 1);
    return {windowX * sx, (static_cast<float>(h) - windowY) * sy};
}

// Queues the pointer action a mouse or finger event stands for: the left button as finger 0,
// each touch finger as the next free finger number up to `maxTouches`. Mouse events that SDL
// synthesises from touches are skipped: the fingers arrive themselves. False when `e` is no
// mouse or finger event (true also when it was skipped).
inline bool QueueSdlPointer(const SDL_Event& e, SDL_Window* window, FingerMap& fingers, int maxTouches,
                            InputState& input)
{
    switch (e.type)
    {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID)
                input.QueuePointer(e.type == SDL_MOUSEBUTTONDOWN ? PointerAction::Down : PointerAction::Up,
                                   WindowToScreen(window, input, static_cast<float>(e.button.x),
                                                  static_cast<float>(e.button.y)));
            return true;
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID)
                input.QueuePointer(PointerAction::Move,
                                   WindowToScreen(window, input, static_cast<float>(e.motion.x),
                                                  static_cast<float>(e.motion.y)));
            return true;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
        {
            int w = 1, h = 1;
            SDL_GetWindowSize(window, &w, &h);
            const Vector2 p = WindowToScreen(window, input, e.tfinger.x * static_cast<float>(w),
                                             e.tfinger.y * static_cast<float>(h));
            const int finger = e.type == SDL_FINGERDOWN ? fingers.Acquire(e.tfinger.fingerId, maxTouches)
                                                        : fingers.Find(e.tfinger.fingerId);
            if (finger < 0)
                return true;
            const PointerAction action = e.type == SDL_FINGERDOWN ? PointerAction::Down
                                         : e.type == SDL_FINGERUP ? PointerAction::Up
                                                                  : PointerAction::Move;
            input.QueuePointer(action, p, finger);
            if (e.type == SDL_FINGERUP)
                fingers.Release(e.tfinger.fingerId);
            return true;
        }
        default:
            return false;
    }
}

}  // namespace engine
