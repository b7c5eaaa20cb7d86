// Scrolling views and clipping: ScrollRect, Mask and RectMask2D.
#pragma once

#include "engine/content/bound_event.h"
#include "engine/content/type_registry.h"
#include "engine/math/vector2.h"
#include "engine/scene/component.h"
#include "engine/ui/event_system.h"
#include "engine/ui/fwd.h"

namespace engine
{
// Clips drawing and hit tests of its children to its own rectangle (the graphic on the same
// object gives the mask's shape in the commercial engine; here the rectangle is used). With
// showMaskGraphic off that graphic itself is not drawn (it still takes hits).
class Mask : public Component
{
public:
    bool showMaskGraphic() const { return m_showMaskGraphic; }
    void SetShowMaskGraphic(bool value) { m_showMaskGraphic = value; }
    static void Reflect(TypeBuilder<Mask>& b);

private:
    bool m_showMaskGraphic = true;
};

// Clips drawing and hit tests of its children to its rectangle.
class RectMask2D : public Component
{
public:
    static void Reflect(TypeBuilder<RectMask2D>& b);
};

// A view onto content larger than its viewport, scrolled by dragging. Clamped and elastic
// movement both keep the content covering the viewport (no overshoot); unrestricted movement
// does not clamp. With inertia the content keeps moving after a drag and slows down by
// decelerationRate per second.
class ScrollRect : public Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler
{
public:
    enum class MovementType
    {
        Unrestricted,
        Elastic,
        Clamped
    };

    RectTransform* content() const;
    void SetContent(RectTransform* content);
    // The visible area; the scroll view's own rectangle when unset.
    RectTransform* viewport() const;
    void SetViewport(RectTransform* viewport);
    bool horizontal() const { return m_horizontal; }
    void SetHorizontal(bool value) { m_horizontal = value; }
    bool vertical() const { return m_vertical; }
    void SetVertical(bool value) { m_vertical = value; }
    MovementType movementType() const { return m_movementType; }
    void SetMovementType(MovementType type) { m_movementType = type; }
    bool inertia() const { return m_inertia; }
    void SetInertia(bool value) { m_inertia = value; }
    float decelerationRate() const { return m_decelerationRate; }
    // Content speed in reference units per second.
    Vector2 velocity() const { return m_velocity; }
    void SetVelocity(Vector2 v) { m_velocity = v; }

    // Scroll position per axis: 0 at the left/bottom end, 1 at the right/top end (0 when the
    // content is no larger than the viewport).
    Vector2 normalizedPosition() const;
    void SetNormalizedPosition(Vector2 position);
    float horizontalNormalizedPosition() const { return normalizedPosition().x; }
    void SetHorizontalNormalizedPosition(float value);
    float verticalNormalizedPosition() const { return normalizedPosition().y; }
    void SetVerticalNormalizedPosition(float value);
    // Invoked with no argument whenever the content moves.
    BoundEvent& onValueChanged() { return m_onValueChanged; }
    bool dragging() const { return m_dragging; }
    void StopMovement() { m_velocity = {0.0f, 0.0f}; }

    void OnInitializePotentialDrag(PointerEventData& eventData) override;
    void OnBeginDrag(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnEndDrag(PointerEventData& eventData) override;
    void LateUpdate() override;

    static void Reflect(TypeBuilder<ScrollRect>& b);

private:
    // Moves the content by `delta` reference units on the enabled axes, clamped per movement type.
    void MoveContent(Vector2 delta);
    // Offset that brings the content back inside the viewport's bounds (reference units).
    Vector2 ClampOffset() const;
    float CanvasScale() const;

    Handle<RectTransform> m_content;
    Handle<RectTransform> m_viewport;
    bool m_horizontal = true;
    bool m_vertical = true;
    MovementType m_movementType = MovementType::Elastic;
    bool m_inertia = true;
    float m_decelerationRate = 0.135f;
    float m_scrollSensitivity = 1.0f;
    BoundEvent m_onValueChanged;
    Vector2 m_velocity;
    bool m_dragging = false;
    Vector2 m_dragDelta;  // reference units moved during the current frame's drag events
};

}  // namespace engine
