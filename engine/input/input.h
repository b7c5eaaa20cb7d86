// Pointer and touch input of one world. The host (or a test) queues pointer events; at the input
// phase of each frame they decide, for the whole frame, the state that scripts read.
#pragma once

#include <vector>

#include "engine/math/vector2.h"
#include "engine/math/vector3.h"

namespace engine
{
enum class PointerAction
{
    Down,
    Move,
    Up
};

// One finger as scripts see it during a frame.
enum class TouchPhase
{
    Began,
    Moved,
    Stationary,
    Ended,
    Canceled
};

struct Touch
{
    int fingerId = 0;
    Vector2 position;       // pixels, origin bottom-left
    Vector2 deltaPosition;  // since the last frame
    TouchPhase phase = TouchPhase::Began;
};

// Input state and event queue. Owned by the world; reach it with Input static calls.
class InputState
{
public:
    // Queues an event for finger `finger` (0 is the primary pointer); position in pixels,
    // origin bottom-left. Fingers at or above the configured maximum are ignored.
    void QueuePointer(PointerAction action, Vector2 position, int finger = 0);
    // Applies queued events (input phase). A press and release in the same frame both show:
    // pressed-this-frame and released-this-frame are then true together.
    void BeginFrame();

    void SetScreenSize(int width, int height);
    void SetMaxTouches(int count) { m_maxTouches = count < 1 ? 1 : count; }

    bool GetMouseButtonDown() const { return m_pressedThisFrame; }
    bool GetMouseButton() const { return m_held; }
    bool GetMouseButtonUp() const { return m_releasedThisFrame; }
    Vector3 mousePosition() const { return {m_position.x, m_position.y, 0.0f}; }
    const std::vector<Touch>& touches() const { return m_touches; }
    int screenWidth() const { return m_screenWidth; }
    int screenHeight() const { return m_screenHeight; }

private:
    struct Event
    {
        PointerAction action;
        Vector2 position;
        int finger;
    };
    struct Finger
    {
        bool down = false;
        Vector2 position;
        Vector2 lastPosition;
    };
    std::vector<Event> m_queue;
    std::vector<Finger> m_fingers;
    std::vector<Touch> m_touches;
    Vector2 m_position;
    bool m_pressedThisFrame = false;
    bool m_held = false;
    bool m_releasedThisFrame = false;
    int m_maxTouches = 5;
    int m_screenWidth = 1080;
    int m_screenHeight = 1920;
};

// Static accessors of the current world's input, in the spirit of a commercial engine's Input.
class Input
{
public:
    // Button 0 is the primary pointer (mouse or first finger).
    static bool GetMouseButtonDown(int button = 0);
    static bool GetMouseButton(int button = 0);
    static bool GetMouseButtonUp(int button = 0);
    static Vector3 mousePosition();
    static int touchCount();
    static Touch GetTouch(int index);
    static bool touchSupported() { return true; }
};

// Size of the screen (the window's drawable area, or the headless screen), in pixels.
class Screen
{
public:
    static int width();
    static int height();
    static float dpi() { return 160.0f; }
};

}  // namespace engine
