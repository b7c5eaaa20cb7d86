/*
 * Turns the pointer events queued between frames into one fixed picture of pointer and touches per
 * frame. QueuePointer just stores events; BeginFrame replays them in order onto per-finger
 * records, then derives the button flags, pointer position and touch list, so readers see no
 * change until it runs. The static accessors look up the current world at each call and fall back
 * to defaults when there is none.
 */
#include "engine/input/input.h"

#include "engine/runtime/world.h"

namespace engine
{
void InputState::QueuePointer(PointerAction action, Vector2 position, int finger)
{
    if (finger < 0 || finger >= m_maxTouches)
        return;
    m_queue.push_back({action, position, finger});
}

void InputState::SetScreenSize(int width, int height)
{
    // The floor of 1 keeps code that divides by the screen size from dividing by zero, for example
    // while a window has no area.
    m_screenWidth = width > 0 ? width : 1;
    m_screenHeight = height > 0 ? height : 1;
}

void InputState::BeginFrame()
{
    m_pressedThisFrame = false;
    m_releasedThisFrame = false;
    if (m_fingers.size() < static_cast<size_t>(m_maxTouches))
        m_fingers.resize(static_cast<size_t>(m_maxTouches));
    std::vector<bool> began(m_fingers.size(), false), ended(m_fingers.size(), false);
    // Taken before the replay, so the delta spans all of this frame's moves and not just the last
    // one.
    for (Finger& f : m_fingers)
        f.lastPosition = f.position;
    for (const Event& e : m_queue)
    {
        Finger& f = m_fingers[static_cast<size_t>(e.finger)];
        f.position = e.position;
        switch (e.action)
        {
            case PointerAction::Down:
                // A repeated Down on a held finger updates its position but is no new press; an Up
                // on a lifted finger is ignored likewise.
                if (!f.down)
                {
                    f.down = true;
                    // Without this the jump from the last release to the new press would count as
                    // movement.
                    f.lastPosition = e.position;
                    began[static_cast<size_t>(e.finger)] = true;
                    if (e.finger == 0)
                        m_pressedThisFrame = true;
                }
                break;
            case PointerAction::Up:
                if (f.down)
                {
                    f.down = false;
                    ended[static_cast<size_t>(e.finger)] = true;
                    if (e.finger == 0)
                        m_releasedThisFrame = true;
                }
                break;
            case PointerAction::Move:
                break;
        }
    }
    m_queue.clear();
    // Pressed-this-frame implies held for the frame, even when released in the same frame.
    m_held = m_fingers[0].down || m_pressedThisFrame;
    m_position = m_fingers[0].position;
    m_touches.clear();
    for (size_t i = 0; i < m_fingers.size(); ++i)
    {
        const Finger& f = m_fingers[i];
        // Lifted fingers are left out, but one that ended this frame stays listed once more so
        // scripts can see the Ended phase.
        if (!f.down && !began[i] && !ended[i])
            continue;
        Touch t;
        t.fingerId = static_cast<int>(i);
        t.position = f.position;
        t.deltaPosition = f.position - f.lastPosition;
        if (began[i])
            t.phase = TouchPhase::Began;
        else if (ended[i])
            t.phase = TouchPhase::Ended;
        else if (t.deltaPosition.sqrMagnitude() > 0.0f)
            t.phase = TouchPhase::Moved;
        else
            t.phase = TouchPhase::Stationary;
        m_touches.push_back(t);
    }
}

namespace
{
InputState* I()
{
    World* w = World::Current();
    return w ? &w->input() : nullptr;
}
}  // namespace

bool Input::GetMouseButtonDown(int button)
{
    return button == 0 && I() && I()->GetMouseButtonDown();
}
bool Input::GetMouseButton(int button)
{
    return button == 0 && I() && I()->GetMouseButton();
}
bool Input::GetMouseButtonUp(int button)
{
    return button == 0 && I() && I()->GetMouseButtonUp();
}
Vector3 Input::mousePosition()
{
    return I() ? I()->mousePosition() : Vector3::zero;
}
int Input::touchCount()
{
    return I() ? static_cast<int>(I()->touches().size()) : 0;
}
// The index is a place in this frame's list, not a finger id: when finger 2 alone is down,
// GetTouch(0) returns it.
Touch Input::GetTouch(int index)
{
    if (!I() || index < 0 || index >= touchCount())
        return {};
    return I()->touches()[static_cast<size_t>(index)];
}
int Screen::width()
{
    return I() ? I()->screenWidth() : 1080;
}
int Screen::height()
{
    return I() ? I()->screenHeight() : 1920;
}

}  // namespace engine
