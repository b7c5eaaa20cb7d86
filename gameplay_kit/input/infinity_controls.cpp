/*
 * Turns a held pointer into a steering direction and applies it to a rigid body. Update samples
 * the pointer each frame and leaves the result in m_directionVec; FixedUpdate hands that value to
 * MoveInDirection, so several physics steps may reuse one sample. MoveInDirection keeps no state
 * of its own and can also be called from outside with another direction.
 */
#include "gameplay_kit/input/infinity_controls.h"

#include "engine/input/input.h"
#include "engine/math/quaternion.h"
#include "engine/platform/log.h"
#include "engine/runtime/time.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"

namespace VXGameplay
{
void InfinityControls::Reflect(engine::TypeBuilder<InfinityControls>& b)
{
    b.Field("m_speed", &InfinityControls::m_speed)
        .Field("m_rotationLerp", &InfinityControls::m_rotationLerp)
        .Field("m_direction", &InfinityControls::m_direction)
        .Field("m_setLookAt", &InfinityControls::m_setLookAt);
}

void InfinityControls::Awake()
{
    m_body = engine::Handle<engine::Rigidbody>(GetComponent<engine::Rigidbody>());
    m_camera = engine::Handle<engine::Camera>(engine::Camera::main());
    if (!m_body)
        engine::Log::Warning("InfinityControls on '" + gameObject().name() +
                             "': no Rigidbody on the object, so nothing is pushed");
}

engine::Vector3 InfinityControls::PointerViewportPosition()
{
    // Tried again on each call while there is no camera, since the main camera may appear after
    // Awake.
    if (!m_camera)
        m_camera = engine::Handle<engine::Camera>(engine::Camera::main());
    const engine::Vector3 screen = engine::Input::mousePosition();
    if (engine::Camera* camera = m_camera.Get())
        return camera->ScreenToViewportPoint(screen);
    return screen;
}

void InfinityControls::Update()
{
    // Must come before the direction is computed, so that a new press is measured from its own
    // starting point and not from the previous one.
    if (engine::Input::GetMouseButtonDown(0))
        m_initialMousePress = PointerViewportPosition();
    if (!engine::Input::GetMouseButton(0))
    {
        // Without this the last direction would go on pushing the body after release.
        m_directionVec = engine::Vector3::zero;
        return;
    }
    const engine::Vector3 v = engine::Vector3::Normalize(PointerViewportPosition() - m_initialMousePress);
    // The screen's vertical steers along the world's forward axis.
    m_directionVec = {v.x, 0.0f, v.y};
}

void InfinityControls::FixedUpdate()
{
    MoveInDirection(m_directionVec);
}

void InfinityControls::MoveInDirection(engine::Vector3 dir)
{
    if (dir == engine::Vector3::zero)
        return;
    // The enumeration's values are 1 and -1 and serve directly as the factor. With m_speed 10,
    // INVERT and a 0.02 second step, the direction is scaled by -0.2.
    const float sign = static_cast<float>(static_cast<int>(m_direction));
    if (engine::Rigidbody* body = m_body.Get())
        body->AddForce(dir * (m_speed * sign * engine::Time::fixedDeltaTime()), engine::ForceMode::Force);
    if (!m_setLookAt)
        return;
    engine::Vector3 look = dir * sign;
    // A direction passed in by a caller may have a vertical part; dropping it keeps the object
    // upright. A purely vertical one leaves no heading to look along, hence the test that follows.
    look.y = 0.0f;
    if (look == engine::Vector3::zero)
        return;
    engine::Transform& t = transform();
    // Each step covers the fraction m_rotationLerp of the remaining angle: at 0.5, a 90 degree
    // turn has 45 degrees left after one step and 22.5 after two.
    t.SetRotation(
        engine::Quaternion::Slerp(t.rotation(), engine::Quaternion::LookRotation(look), m_rotationLerp));
}
}  // namespace VXGameplay
