#include "gameplay_kit/input/touch_area.h"

#include "engine/input/input.h"

namespace VXGameplay
{
void TouchArea::Reflect(engine::TypeBuilder<TouchArea>& b)
{
    b.Field("m_workInScreenTransition", &TouchArea::m_workInScreenTransition);
}

void TouchArea::OnPointerDown(engine::PointerEventData& /*eventData*/)
{
    s_pressed = true;
    SendInputEvent(PressType::DOWN);
}

void TouchArea::OnPointerUp(engine::PointerEventData& /*eventData*/)
{
    s_pressed = false;
    SendInputEvent(PressType::UP);
}

void TouchArea::Update()
{
    // A release the area received itself was handled in the input phase, which cleared
    // s_pressed before this runs, so it is never sent twice.
    if (!m_workInScreenTransition || !s_pressed || !engine::Input::GetMouseButtonUp(0))
        return;
    s_pressed = false;
    SendInputEvent(PressType::UP);
    m_workInScreenTransition = false;
}
}  // namespace VXGameplay
