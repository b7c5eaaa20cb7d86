/*
 * Scrolls a content rectangle behind a viewport by dragging, by coasting after a drag and by
 * setting a normalized position. Drag and coasting motion both go through MoveContent, which
 * shifts the content, measures it with ClampOffset and corrects it. Rectangles are compared in
 * screen space while anchored positions are in the parent's units, so CanvasScale converts between
 * them. During a drag OnDrag sums the frame's movement and LateUpdate turns that sum into a
 * velocity, which LateUpdate then spends once the drag has ended.
 */
#include "engine/ui/scroll_rect.h"

#include <cmath>

#include "engine/runtime/time.h"
#include "engine/scene/game_object.h"
#include "engine/ui/rect_transform.h"

namespace engine
{
void Mask::Reflect(TypeBuilder<Mask>& b)
{
    b.Field("m_showMaskGraphic", &Mask::m_showMaskGraphic);
}

void RectMask2D::Reflect(TypeBuilder<RectMask2D>& /*b*/) {}

RectTransform* ScrollRect::content() const
{
    return m_content.Get();
}

void ScrollRect::SetContent(RectTransform* content)
{
    m_content = Handle<RectTransform>(content);
}

RectTransform* ScrollRect::viewport() const
{
    if (RectTransform* v = m_viewport.Get())
        return v;
    // Null when this object's transform is no RectTransform, so callers check the result.
    return dynamic_cast<RectTransform*>(&transform());
}

void ScrollRect::SetViewport(RectTransform* viewport)
{
    m_viewport = Handle<RectTransform>(viewport);
}

float ScrollRect::CanvasScale() const
{
    // Pixels per unit of the content's anchored position: the scale of its parent's space.
    const RectTransform* c = content();
    const auto* parent = c ? dynamic_cast<const RectTransform*>(c->parent()) : nullptr;
    if (!parent)
        return 1.0f;
    const float s = parent->UiLocalToWorld().lossyScale().x;
    // The x scale stands for both axes. A missing parent or a scale of zero or less gives 1,
    // because callers divide by the result.
    return s > 0.0f ? s : 1.0f;
}

Vector2 ScrollRect::ClampOffset() const
{
    Vector2 offset{0.0f, 0.0f};
    const RectTransform* c = content();
    const RectTransform* v = viewport();
    if (!c || !v || m_movementType == MovementType::Unrestricted)
        return offset;
    const Rect view = v->ScreenRect();
    Rect bounds = c->ScreenRect();
    // Content smaller than the view counts as view-sized, placed by its pivot.
    for (int axis = 0; axis < 2; ++axis)
    {
        // Without this step small content could never satisfy both edges. With a view of 0..100
        // and content of 10..70 with pivot 0.5, the excess is 40 and the bounds become -10..90.
        // The offset is then 10, which centres the content at 20..80.
        const float excess = view.size()[axis] - bounds.size()[axis];
        if (excess > 0.0f)
        {
            const float pivot = c->pivot()[axis];
            if (axis == 0)
                bounds = Rect(bounds.x - excess * pivot, bounds.y, view.width, bounds.height);
            else
                bounds = Rect(bounds.x, bounds.y - excess * pivot, bounds.width, view.height);
        }
    }
    const bool enabled[2] = {m_horizontal, m_vertical};
    for (int axis = 0; axis < 2; ++axis)
    {
        if (!enabled[axis])
            continue;
        // A negative minOffset means a gap at the left or bottom, a positive maxOffset a gap at
        // the right or top. For a view of 0..100, content at 20..220 gives -20 and content at
        // -150..50 gives 50. The 0.001 margin ignores rounding noise.
        const float minOffset = view.min()[axis] - bounds.min()[axis];
        const float maxOffset = view.max()[axis] - bounds.max()[axis];
        if (minOffset < -0.001f)
            offset[axis] = minOffset;
        else if (maxOffset > 0.001f)
            offset[axis] = maxOffset;
    }
    return offset / CanvasScale();
}

void ScrollRect::MoveContent(Vector2 delta)
{
    RectTransform* c = content();
    if (!c)
        return;
    if (!m_horizontal)
        delta.x = 0.0f;
    if (!m_vertical)
        delta.y = 0.0f;
    const Vector2 before = c->anchoredPosition();
    // The move comes first because ClampOffset measures the content where it now stands. Velocity
    // is dropped only on the axis that hit an edge, so a diagonal coast goes on along the other
    // one.
    c->SetAnchoredPosition(before + delta);
    const Vector2 clamp = ClampOffset();
    if (clamp.x != 0.0f || clamp.y != 0.0f)
    {
        c->SetAnchoredPosition(c->anchoredPosition() + clamp);
        if (clamp.x != 0.0f)
            m_velocity.x = 0.0f;
        if (clamp.y != 0.0f)
            m_velocity.y = 0.0f;
    }
    // Compares the final position, so a push against an edge that is fully undone raises no event.
    if (!(c->anchoredPosition() == before))
        m_onValueChanged.Invoke();
}

Vector2 ScrollRect::normalizedPosition() const
{
    Vector2 out{0.0f, 0.0f};
    const RectTransform* c = content();
    const RectTransform* v = viewport();
    if (!c || !v)
        return out;
    const Rect view = v->ScreenRect();
    const Rect bounds = c->ScreenRect();
    for (int axis = 0; axis < 2; ++axis)
    {
        // The part of the content that does not fit is the scroll range. With a view of 0..100 and
        // content of -50..250, hidden is 200 and the position is 50 / 200 = 0.25.
        const float hidden = bounds.size()[axis] - view.size()[axis];
        if (hidden <= 0.001f)
            out[axis] = view.min()[axis] > bounds.min()[axis] + 0.001f ? 1.0f : 0.0f;
        else
            out[axis] = (view.min()[axis] - bounds.min()[axis]) / hidden;
    }
    return out;
}

void ScrollRect::SetNormalizedPosition(Vector2 position)
{
    RectTransform* c = content();
    const RectTransform* v = viewport();
    if (!c || !v)
        return;
    const Rect view = v->ScreenRect();
    const Rect bounds = c->ScreenRect();
    Vector2 anchored = c->anchoredPosition();
    const float scale = CanvasScale();
    for (int axis = 0; axis < 2; ++axis)
    {
        const float hidden = bounds.size()[axis] - view.size()[axis];
        // Inverse of normalizedPosition: 0.25 with 200 hidden puts the content's lower edge 50
        // pixels below the view's. The screen distance is then divided by the scale to become an
        // anchored distance.
        const float targetMin = view.min()[axis] - position[axis] * hidden;
        anchored[axis] += (targetMin - bounds.min()[axis]) / scale;
    }
    const Vector2 before = c->anchoredPosition();
    c->SetAnchoredPosition(anchored);
    m_velocity = {0.0f, 0.0f};
    if (!(anchored == before))
        m_onValueChanged.Invoke();
}

void ScrollRect::SetHorizontalNormalizedPosition(float value)
{
    SetNormalizedPosition({value, normalizedPosition().y});
}

void ScrollRect::SetVerticalNormalizedPosition(float value)
{
    SetNormalizedPosition({normalizedPosition().x, value});
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData& /*eventData*/)
{
    // Stops a running coast as soon as a drag may start, before any movement.
    m_velocity = {0.0f, 0.0f};
}

void ScrollRect::OnBeginDrag(PointerEventData& /*eventData*/)
{
    if (!isActiveAndEnabled())
        return;
    m_dragging = true;
    m_dragDelta = {0.0f, 0.0f};
}

void ScrollRect::OnDrag(PointerEventData& eventData)
{
    if (!m_dragging)
        return;
    // Pointer movement is in pixels: 30 pixels at scale 2 move the content by 15 units. The sum in
    // m_dragDelta covers several drag events within one frame.
    const Vector2 delta = eventData.delta / CanvasScale() * m_scrollSensitivity;
    m_dragDelta += delta;
    MoveContent(delta);
}

void ScrollRect::OnEndDrag(PointerEventData& /*eventData*/)
{
    m_dragging = false;
}

void ScrollRect::LateUpdate()
{
    // Unscaled time keeps scrolling independent of the game's time scale. The early return also
    // guards the division by dt below.
    const float dt = Time::unscaledDeltaTime();
    if (dt <= 0.0f)
        return;
    if (m_dragging)
    {
        // Track the drag speed smoothly so that a release keeps the recent motion.
        const Vector2 speed = m_dragDelta / dt;
        m_velocity = Vector2::Lerp(m_velocity, speed, dt * 10.0f);
        m_dragDelta = {0.0f, 0.0f};
        return;
    }
    if (!m_inertia)
    {
        m_velocity = {0.0f, 0.0f};
        return;
    }
    if (m_velocity.sqrMagnitude() < 1.0f)
    {
        m_velocity = {0.0f, 0.0f};
        return;
    }
    // The power makes the slowdown independent of frame rate: at a rate of 0.135, a speed of 1000
    // falls to 135 after one second, however many frames that took.
    m_velocity *= std::pow(m_decelerationRate, dt);
    MoveContent(m_velocity * dt);
}

void ScrollRect::Reflect(TypeBuilder<ScrollRect>& b)
{
    // Velocity and drag state are not registered, as they only describe motion in progress.
    b.Field("m_content", &ScrollRect::m_content)
        .Field("m_viewport", &ScrollRect::m_viewport)
        .Field("m_horizontal", &ScrollRect::m_horizontal)
        .Field("m_vertical", &ScrollRect::m_vertical)
        .Field("m_movementType", &ScrollRect::m_movementType)
        .Field("m_inertia", &ScrollRect::m_inertia)
        .Field("m_decelerationRate", &ScrollRect::m_decelerationRate)
        .Field("m_scrollSensitivity", &ScrollRect::m_scrollSensitivity)
        .Field("m_onValueChanged", &ScrollRect::m_onValueChanged);
}

}  // namespace engine
