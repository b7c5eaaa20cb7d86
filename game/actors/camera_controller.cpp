#include "game/actors/camera_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/math/mathf.h"
#include "engine/math/vector2.h"
#include "engine/render/camera.h"
#include "engine/runtime/time.h"
#include "engine/runtime/world.h"
#include "game/actors/bodyguard.h"
#include "game/actors/car.h"
#include "game/actors/enemy_base.h"
#include "game/actors/president.h"
#include "game/actors/sniper.h"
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

void CameraController::LateUpdate()
{
    // Framed once per President: while the one framed for lives, the level has not changed
    // (a rebuild destroys him first), so the search for him is skipped.
    if (!m_frameActors || m_framedFor.Get())
        return;
    President* president = FindObjectOfType<President>();
    if (!president || m_framedFor.Get() == president)
        return;
    m_framedFor = Handle<Component>(president);
    FrameActors();
}

void CameraController::FrameActors()
{
    Camera* camera = GetComponent<Camera>();
    President* president = FindObjectOfType<President>();
    if (!camera || !president)
        return;
    // The ground box the picture must hold: every actor with some padding, an attacker's area.
    Vector3 lo(Mathf::Infinity, 0.0f, Mathf::Infinity);
    Vector3 hi(-Mathf::Infinity, 0.0f, -Mathf::Infinity);
    auto include = [&](const Vector3& p, float radius)
    {
        lo.x = std::min(lo.x, p.x - radius);
        lo.z = std::min(lo.z, p.z - radius);
        hi.x = std::max(hi.x, p.x + radius);
        hi.z = std::max(hi.z, p.z + radius);
    };
    include(president->transform().position(), FRAME_PADDING);
    if (Car* car = president->m_car.Get())
        if (Transform* seat = car->CarSeat())
            include(seat->position(), FRAME_PADDING * 2.0f);
    for (Bodyguard* b : FindObjectsOfType<Bodyguard>())
        include(b->transform().position(), FRAME_PADDING);
    for (EnemyBase* e : FindObjectsOfType<EnemyBase>())
        include(e->transform().position(), std::max(FRAME_PADDING, std::min(e->m_radius, FRAME_AREA_LIMIT)));
    for (Sniper* s : FindObjectsOfType<Sniper>())
        include(s->transform().position(), FRAME_PADDING);
    const float height = 1.9f;
    const Vector3 corners[] = {{lo.x, 0, lo.z},      {hi.x, 0, lo.z},      {lo.x, 0, hi.z},
                               {hi.x, 0, hi.z},      {lo.x, height, lo.z}, {hi.x, height, lo.z},
                               {lo.x, height, hi.z}, {hi.x, height, hi.z}};
    const Vector3 centre((lo.x + hi.x) * 0.5f, 0.0f, (lo.z + hi.z) * 0.5f);
    Transform& self = transform();
    const Vector3 forward = self.forward();
    const Vector3 up = self.rotation() * Vector3(0, 1, 0);
    // The part of the view the box may take, and how much of it the box takes from a pose.
    const float left = FRAME_MARGIN_SIDE, right = 1.0f - FRAME_MARGIN_SIDE;
    const float bottom = FRAME_MARGIN_BOTTOM, top = 1.0f - FRAME_MARGIN_TOP;
    auto extent = [&](Vector2& outLo, Vector2& outHi)
    {
        outLo = {Mathf::Infinity, Mathf::Infinity};
        outHi = {-Mathf::Infinity, -Mathf::Infinity};
        for (const Vector3& c : corners)
        {
            const Vector3 v = camera->WorldToViewportPoint(c);
            outLo = {std::min(outLo.x, v.x), std::min(outLo.y, v.y)};
            outHi = {std::max(outHi.x, v.x), std::max(outHi.y, v.y)};
        }
    };
    // Distance back from the box's centre, then a slide along the camera's up axis that centres
    // the box in its share of the view; twice, as the slide changes what the distance fits.
    float shift = 0.0f;
    for (int pass = 0; pass < 2; ++pass)
    {
        float nearD = 2.0f, farD = 200.0f;
        for (int i = 0; i < 40; ++i)
        {
            const float d = 0.5f * (nearD + farD);
            self.SetPosition(centre - forward * d + up * shift);
            Vector2 a, b;
            extent(a, b);
            const bool fits = b.x - a.x <= right - left && b.y - a.y <= top - bottom;
            (fits ? farD : nearD) = d;
        }
        self.SetPosition(centre - forward * farD + up * shift);
        Vector2 a, b;
        extent(a, b);
        // Viewport height per world unit of slide, at the box's depth, read off the projection.
        const float probe = 0.5f;
        self.SetPosition(centre - forward * farD + up * (shift + probe));
        Vector2 a2, b2;
        extent(a2, b2);
        const float perUnit = ((a2.y + b2.y) - (a.y + b.y)) * 0.5f / probe;
        const float offset = (bottom + top) * 0.5f - (a.y + b.y) * 0.5f;
        if (std::fabs(perUnit) > 1e-6f)
            shift += offset / perUnit;
        self.SetPosition(centre - forward * farD + up * shift);
    }
}

void CameraController::Reflect(TypeBuilder<CameraController>& b)
{
    b.Field("m_curve", &CameraController::m_curve).Field("m_frameActors", &CameraController::m_frameActors);
}
