// The level camera: a pose per level, a zoom onto the car when the President gets there (with
// slow motion when he arrived running), and the initial pose again on restart. With
// m_frameActors on, each level's pose is worked out when its actors are on the ground: the
// camera keeps its angle and moves so that the actors (with their areas and the car's seat)
// fill the portrait view, clear of the level label at the top and the controls at the bottom.
#pragma once

#include "engine/content/type_registry.h"
#include "engine/math/curve.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "engine/routines/routine.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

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

    // Moves the camera, at its present angle, so that the level's actors fill the view (see
    // FRAME_*); nothing when no President is found. Cost: a few dozen projections.
    void FrameActors();
    // Share of the view kept clear around the framed actors: each side, the bottom (the run
    // control) and the top (the level label); and the ground padding around each actor.
    static constexpr float FRAME_MARGIN_SIDE = 0.03f;
    static constexpr float FRAME_MARGIN_BOTTOM = 0.2f;
    static constexpr float FRAME_MARGIN_TOP = 0.13f;
    static constexpr float FRAME_PADDING = 0.9f;
    // An attacker's area counts up to this radius (a wide area is not worth a tiny level).
    static constexpr float FRAME_AREA_LIMIT = 2.5f;

    const engine::Vector3& OriginalPosition() const { return m_originalPosition; }
    const engine::Quaternion& OriginalRotation() const { return m_originalRotation; }

    void Awake() override;
    void OnDestroy() override;
    // Frames a level once its President is on the ground (when m_frameActors is on).
    void LateUpdate() override;
    static void Reflect(engine::TypeBuilder<CameraController>& b);

    // Easing curve of every interpolation (scene data; expected 0 at 0 rising to 1 at 1).
    engine::Curve m_curve = engine::Curve::Linear(0.0f, 0.0f, 1.0f, 1.0f);
    // Frame each level on its actors (scene data; off keeps the camera's own pose).
    bool m_frameActors = false;

private:
    // The level framed last (its President).
    engine::Handle<engine::Component> m_framedFor;
    engine::Vector3 m_originalPosition;
    engine::Quaternion m_originalRotation;
};
