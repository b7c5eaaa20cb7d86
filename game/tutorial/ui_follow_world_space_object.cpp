/*
 * Places a UI element at the canvas point of a world target plus an offset. Start settles which
 * canvas to use and positions the element once, and Update repeats that while following is on.
 */
#include "game/tutorial/ui_follow_world_space_object.h"

#include "core/ui/screen_manager.h"
#include "game/tutorial/canvas_positioning_extensions.h"

void UIFollowWorldSpaceObject::Reflect(engine::TypeBuilder<UIFollowWorldSpaceObject>& b)
{
    b.Field("m_followTarget", &UIFollowWorldSpaceObject::m_followTarget)
        .Field("m_canvas", &UIFollowWorldSpaceObject::m_canvas)
        .Field("m_follow", &UIFollowWorldSpaceObject::m_follow)
        .Field("m_offset", &UIFollowWorldSpaceObject::m_offset);
}

void UIFollowWorldSpaceObject::Start()
{
    // A canvas set by content or by SetCanvas before this point is kept.
    if (!m_canvas)
        if (VXUserInterface::ScreenManager* screens = VXUserInterface::ScreenManager::Instance())
            m_canvas = engine::Handle<engine::Canvas>(screens->GetCanvas());
    // Does not test m_follow, so an element with following off is still placed once.
    SetPosition();
}

void UIFollowWorldSpaceObject::Update()
{
    if (m_followTarget && m_canvas && m_follow)
        SetPosition();
}

void UIFollowWorldSpaceObject::SetPosition()
{
    const engine::Transform* target = m_followTarget.Get();
    const engine::Canvas* canvas = m_canvas.Get();
    if (!target || !canvas)
        return;
    const engine::Vector3 p =
        CanvasPositioningExtensions::WorldToCanvasPosition(canvas, target->position(), nullptr);
    // A canvas point of (200, 0) with an offset of (0, 50) puts the element at (200, 50).
    transform().SetLocalPosition({p.x + m_offset.x, p.y + m_offset.y, 0.0f});
}
