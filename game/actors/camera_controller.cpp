/*
 * Blends the camera from its current pose to a fixed zoom pose and puts it back on restart. Awake
 * stores the starting pose and subscribes to two events; one starts the zoom routine, the other
 * restores the stored pose. The routine advances once per frame on unscaled time and, when slow
 * motion is asked for, also writes the global time scale: down during the move, held, then back
 * up.
 */
#include "game/actors/camera_controller.h"

#include "engine/math/mathf.h"
#include "engine/runtime/time.h"
#include "game/events/gameplay_events.h"

using namespace engine;

void CameraController::Awake()
{
    m_originalPosition = transform().position();
    m_originalRotation = transform().rotation();
    GameplayEvents::LevelCompleteZoomEvent.Subscribe(
        this, &CameraController::GameplayEvents_LevelCompleteZoomEvent);
    GameplayEvents::RestartedGame.Subscribe(this, &CameraController::GameplayEvents_RestartedGame);
}

void CameraController::OnDestroy()
{
    GameplayEvents::LevelCompleteZoomEvent.Unsubscribe(
        this, &CameraController::GameplayEvents_LevelCompleteZoomEvent);
    GameplayEvents::RestartedGame.Unsubscribe(this, &CameraController::GameplayEvents_RestartedGame);
}

void CameraController::GameplayEvents_LevelCompleteZoomEvent(bool slowmo)
{
    StartRoutine(ZoomIntoPresident(slowmo));
}

void CameraController::GameplayEvents_RestartedGame()
{
    // A zoom still running is left alone: it moves the camera again on its next steps.
    transform().SetPosition(m_originalPosition);
    transform().SetRotation(m_originalRotation);
}

Routine CameraController::ZoomIntoPresident(bool slowmo)
{
    float timer = 0.0f;
    // Taken when the zoom starts, not from the stored pose, so the blend begins wherever the
    // camera is.
    const Vector3 startPosition = transform().position();
    const Vector3 endPosition = ZOOM_POSITION;
    const Quaternion startRotation = transform().rotation();
    const Quaternion endRotation = Quaternion::Euler(ZOOM_PITCH, 0.0f, 0.0f);
    // Real frame time throughout, so that the pace ignores the slow motion this creates.
    while (timer < ZOOM_SECONDS)
    {
        timer += Time::unscaledDeltaTime();
        const float t = timer / ZOOM_SECONDS;
        // The doubled argument reaches 1 at t = 0.5, so with the expected curve game time is at a
        // tenth after 0.375 s, halfway through the move.
        if (slowmo)
            Time::SetTimeScale(Mathf::Lerp(1.0f, SLOWMO_SCALE, m_curve.Evaluate(2.0f * t)));
        const float eased = m_curve.Evaluate(t);
        transform().SetPosition(Vector3::Lerp(startPosition, endPosition, eased));
        transform().SetRotation(Quaternion::Lerp(startRotation, endRotation, eased));
        co_await NextFrame{};
    }
    if (!slowmo)
        co_return;
    // A wait in game time would stretch tenfold here, from 0.675 s to 6.75 s.
    co_await WaitForSecondsRealtime{SLOWMO_HOLD_SECONDS};
    timer = 0.0f;
    do
    {
        timer += Time::unscaledDeltaTime();
        Time::SetTimeScale(Mathf::Lerp(SLOWMO_SCALE, 1.0f, m_curve.Evaluate(timer / SLOWMO_RECOVER_SECONDS)));
        co_await NextFrame{};
    } while (timer < SLOWMO_RECOVER_SECONDS);
}

void CameraController::Reflect(TypeBuilder<CameraController>& b)
{
    b.Field("m_curve", &CameraController::m_curve);
}
