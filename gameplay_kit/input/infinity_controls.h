// InfinityControls: relative-drag steering. While the primary pointer is held, the direction
// from where it went down to where it is now (in viewport units, normalised: only the direction
// counts, not the distance) pushes the object's rigid body on the ground plane every physics
// step, and with m_setLookAt turns the object towards it. A still pointer gives no direction.
//
// The body and the main camera are fetched at creation (the camera again later if there was
// none yet). Main thread only.
#pragma once

#include "engine/content/type_registry.h"
#include "engine/math/vector3.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

namespace VXGameplay
{
class InfinityControls : public engine::Component
{
public:
    enum class Direction
    {
        NON_INVERT = 1,
        INVERT = -1,
    };

    // The current steering direction: unit length, or zero.
    engine::Vector3 GetMoveDirecrtion() const { return m_directionVec; }
    float GetSpeed() const { return m_speed; }
    // Pushes the body along `dir` for one physics step (and turns with m_setLookAt); nothing
    // for a zero direction or without a body.
    void MoveInDirection(engine::Vector3 dir);

    void Awake() override;
    void Update() override;
    void FixedUpdate() override;

    // Content fields: m_speed, m_rotationLerp, m_direction, m_setLookAt.
    static void Reflect(engine::TypeBuilder<InfinityControls>& b);

    float m_speed = 10.0f;
    // Turning factor per physics step towards the steering direction.
    float m_rotationLerp = 0.5f;
    Direction m_direction = Direction::NON_INVERT;
    bool m_setLookAt = false;

    engine::Handle<engine::Rigidbody> m_body;
    engine::Vector3 m_initialMousePress{0.0f, 0.0f, 0.0f};
    engine::Vector3 m_directionVec{0.0f, 0.0f, 0.0f};
    engine::Handle<engine::Camera> m_camera;

private:
    engine::Vector3 PointerViewportPosition();
};
}  // namespace VXGameplay
