// UIFollowWorldSpaceObject: keeps a UI element over a moving object of the 3D world. The element
// should be a direct child of the canvas with a centred anchor: its local position is set to the
// target's canvas point (relative to the canvas centre) plus m_offset, once before the first
// frame and then every frame while m_follow is set. Without a canvas it takes the screen
// manager's root canvas. Main thread only.
#pragma once

#include "engine/content/type_registry.h"
#include "engine/math/vector2.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/scene/transform.h"
#include "engine/ui/canvas.h"

class UIFollowWorldSpaceObject : public engine::Component
{
public:
    void SetTarget(engine::Transform* trans) { m_followTarget = engine::Handle<engine::Transform>(trans); }
    void SetCanvas(engine::Canvas* canvas) { m_canvas = engine::Handle<engine::Canvas>(canvas); }
    // Moves the element over the target now (nothing without a target or a canvas).
    void SetPosition();

    void Start() override;
    void Update() override;

    // Content fields: m_followTarget, m_canvas, m_follow, m_offset.
    static void Reflect(engine::TypeBuilder<UIFollowWorldSpaceObject>& b);

    engine::Handle<engine::Transform> m_followTarget;
    engine::Handle<engine::Canvas> m_canvas;
    bool m_follow = true;
    // Canvas units added to the target's point.
    engine::Vector2 m_offset{0.0f, 0.0f};
};
