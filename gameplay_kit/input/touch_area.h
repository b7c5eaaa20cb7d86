// TouchArea: a UI surface (any graphic that takes raycasts) that turns presses and releases on
// it into one class-wide notification, Input, with a DOWN or UP argument.
//
// s_pressed is true from a press on any touch area to its release. A release the area never
// receives (a screen transition covering it, say) can be delivered once by an area whose
// m_workInScreenTransition is set: the first frame the primary pointer goes up anywhere while
// s_pressed is true, that area sends UP itself and disarms. Input and s_pressed belong to the
// current world (engine::WorldEvent, engine::WorldLocal).
#pragma once

#include "engine/content/type_registry.h"
#include "engine/events/event.h"
#include "engine/runtime/world_local.h"
#include "engine/scene/component.h"
#include "engine/ui/event_system.h"

namespace VXGameplay
{
class TouchArea : public engine::Component,
                  public engine::IPointerDownHandler,
                  public engine::IPointerUpHandler
{
public:
    enum class PressType
    {
        DOWN = 0,
        UP = 1,
    };

    // Told of every press on and release from a touch area, in subscription order.
    inline static engine::WorldEvent<PressType> Input;
    // A press on a touch area is outstanding.
    inline static engine::WorldLocal<bool> s_pressed;

    // Sends Input(press) (nothing without subscribers).
    static void SendInputEvent(PressType press) { Input.Send(press); }

    void OnPointerDown(engine::PointerEventData& eventData) override;
    void OnPointerUp(engine::PointerEventData& eventData) override;
    // The one-shot release fallback (see the file comment).
    void Update() override;

    // Content field: m_workInScreenTransition.
    static void Reflect(engine::TypeBuilder<TouchArea>& b);

    // Drops every subscriber and clears s_pressed (tests).
    static void ClearAllForTests()
    {
        Input.Clear();
        s_pressed = false;
    }

    // Arms the one-shot release fallback.
    bool m_workInScreenTransition = false;
};
}  // namespace VXGameplay
