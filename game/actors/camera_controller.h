// The level camera: a fixed pose, a zoom onto the car when the President gets there (with slow
// motion when he arrived running), and the initial pose again on restart.
#pragma once

#include "engine/content/type_registry.h"
#include "engine/math/curve.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "engine/routines/routine.h"
#include "engine/scene/component.h"

// On the camera object (persistent scene). Subscribes to LevelCompleteZoomEvent and
// RestartedGame while it exists. The zoom routine is the only writer of the game time scale.
// Main thread only.
class CameraController : public engine::Component
{
public:
    // Zoom end pose, the same for every level.
    static constexpr engine::Vector3 ZOOM_POSITION{0.0f, 6.0f, 4.0f};
    static constexpr float ZOOM_PITCH = 45.0f;
    // Phases of the zoom, seconds of real time.
    static constexpr float ZOOM_SECONDS = 0.75f;
    static constexpr float SLOWMO_HOLD_SECONDS = 0.675f;
    static constexpr float SLOWMO_RECOVER_SECONDS = 0.3f;
    // Time scale at the depth of the slow motion.
    static constexpr float SLOWMO_SCALE = 0.1f;

    // Moves and tilts to the zoom pose in real time; with `slowmo` also slows game time to a
    // tenth, holds it and speeds it up again.
    engine::Routine ZoomIntoPresident(bool slowmo);

    void GameplayEvents_LevelCompleteZoomEvent(bool slowmo);
    void GameplayEvents_RestartedGame();

    const engine::Vector3& OriginalPosition() const { return m_originalPosition; }
    const engine::Quaternion& OriginalRotation() const { return m_originalRotation; }

    void Awake() override;
    void OnDestroy() override;
    static void Reflect(engine::TypeBuilder<CameraController>& b);

    // Easing curve of every interpolation (scene data; expected 0 at 0 rising to 1 at 1).
    engine::Curve m_curve = engine::Curve::Linear(0.0f, 0.0f, 1.0f, 1.0f);

private:
    engine::Vector3 m_originalPosition;
    engine::Quaternion m_originalRotation;
};
