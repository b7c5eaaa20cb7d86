/*
 * Works in two phases that GameStarted separates. Before it, Update turns the finger's drag into
 * raw points, which are smoothed into the trace line; at the start the raw points are filed for a
 * retry and a routine runs him along the positions read back from that line. A shot stops the
 * routine, and the end of its animation starts a new one, which goes on from the progress kept in
 * the members. A tackle leaves the routine running, while death stops it and hands the body to
 * physics.
 */
#include "game/actors/bodyguard.h"

#include "core/ui/ui_animator.h"
#include "engine/input/input.h"
#include "engine/math/mathf.h"
#include "engine/math/quaternion.h"
#include "engine/math/random.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/runtime/time.h"
#include "game/actors/actor_support.h"
#include "game/actors/enemy_base.h"
#include "game/actors/gun.h"
#include "game/actors/line_smoother.h"
#include "game/events/gameplay_events.h"

using namespace engine;

// ---- Creation and notifications ----

void Bodyguard::Awake()
{
    if (!m_rigidbody)
        m_rigidbody = GetComponent<Rigidbody>();
    if (!m_capsule)
        m_capsule = GetComponent<CapsuleCollider>();
    if (!m_inputBox)
        m_inputBox = GetComponent<BoxCollider>();
    if (!m_traceLine)
        m_traceLine = GetComponent<LineRenderer>();
    // Positions saved with the line in the scene would otherwise count as a route, because the
    // start handler lets him run whenever the line has at least one.
    if (LineRenderer* line = m_traceLine.Get())
        line->SetPositionCount(0);
    else
        ActorSupport::ReportMissing(*this, "Bodyguard has no route line (LineRenderer); it can never run");
    if (m_wieldGun && !m_gun)
        ActorSupport::ReportMissing(*this, "armed Bodyguard has no Gun (m_gun); his shots only make noise");
    GameplayEvents::GameStarted.Subscribe(this, &Bodyguard::GameplayEvents_GameStarted);
    GameplayEvents::LevelCompleteZoomEvent.Subscribe(this, &Bodyguard::GameplayEvents_LevelCompleteZoomEvent);
}

void Bodyguard::OnDestroy()
{
    // Mirrors the subscriptions in Awake pair by pair, so that no event reaches a bodyguard who is
    // gone; a new subscription there needs its counterpart here.
    GameplayEvents::GameStarted.Unsubscribe(this, &Bodyguard::GameplayEvents_GameStarted);
    GameplayEvents::LevelCompleteZoomEvent.Unsubscribe(this,
                                                       &Bodyguard::GameplayEvents_LevelCompleteZoomEvent);
}

void Bodyguard::Start()
{
    // The same key under which the start handler filed the route, so an actor renamed or moved to
    // another parent between attempts no longer finds it.
    const KeptRoute* kept = ActorSupport::KeptRouteFor(ActorSupport::LevelKey(*this));
    if (!kept)
        return;
    EnemyBase* enemy = nullptr;
    // The attacker is kept as a key, which has to be matched to an object of this level. Without a
    // match `enemy` stays null and the route comes back without a mark.
    if (!kept->markedEnemy.empty())
        for (EnemyBase* candidate : FindObjectsOfType<EnemyBase>())
            if (ActorSupport::LevelKey(*candidate) == kept->markedEnemy)
                enemy = candidate;
    RestoreRoute(kept->points, enemy);
}

void Bodyguard::RestoreRoute(const std::vector<Vector3>& points, EnemyBase* enemy)
{
    if (!m_canDraw || points.empty())
        return;
    m_drawing = false;
    m_fingerPositions = points;
    // This flag, not the handle, tells whether the current route ends on an attacker:
    // m_markedEnemy may still hold one from an earlier drawing.
    m_routeOnEnemy = enemy != nullptr;
    if (enemy)
    {
        m_markedEnemy = enemy;
        enemy->RestoreMark();
    }
    UpdateLineRenderer();
    if (LineRenderer* line = m_traceLine.Get())
        line->SetEnabled(true);
}

void Bodyguard::ClearRoute()
{
    // The follower takes its count of positions once, when it starts, so the line must not be
    // emptied under a running bodyguard.
    if (!m_canDraw)
        return;
    m_drawing = false;
    m_fingerPositions.clear();
    m_smoothedPoints.clear();
    if (m_routeOnEnemy)
        if (EnemyBase* marked = m_markedEnemy.Get())
            marked->UnmarkEnemy();
    m_routeOnEnemy = false;
    if (LineRenderer* line = m_traceLine.Get())
        line->SetPositionCount(0);
}

void Bodyguard::GameplayEvents_GameStarted()
{
    // Clearing both flags also ends a stroke still under the finger: it sends no finished
    // notification, and he runs the part drawn so far.
    m_canDraw = false;
    m_drawing = false;
    // The plan as it was run, for the next attempt should this one be lost.
    if (!m_fingerPositions.empty())
    {
        KeptRoute kept;
        // The raw points are kept because RestoreRoute smooths them again; smoothed ones would go
        // through the smoother twice.
        kept.points = m_fingerPositions;
        if (EnemyBase* marked = m_markedEnemy.Get(); marked && m_routeOnEnemy)
            kept.markedEnemy = ActorSupport::LevelKey(*marked);
        ActorSupport::KeepRoute(ActorSupport::LevelKey(*this), std::move(kept));
    }
    LineRenderer* line = m_traceLine.Get();
    // A line with a single position passes this test, but leaves the follower 1 - 1 = 0 segments,
    // so he goes straight on to an idle animation.
    if (line && line->positionCount() >= 1)
        Run();
}

void Bodyguard::GameplayEvents_LevelCompleteZoomEvent(bool /*slowmo*/)
{
    HideLine();
}

// ---- Per frame ----

void Bodyguard::Update()
{
    if (!m_alive)
        return;
    DrawingStep();
    ShootTargetStep();
}

void Bodyguard::DrawingStep()
{
    Camera* camera = Camera::main();
    if (m_canDraw && Input::GetMouseButtonDown() && camera)
    {
        const Ray ray = camera->ScreenPointToRay(Input::mousePosition());
        // Every hit counts, so a bodyguard hidden behind another object (or another bodyguard)
        // is still picked.
        for (const RaycastHit& hit :
             Physics::RaycastAll(ray, Mathf::Infinity, Physics::DEFAULT_RAYCAST_LAYERS))
        {
            // Looks only at the object that holds the collider, so a hit on a child such as his
            // range does not pick him. Two hits on his own colliders merely start the same route
            // twice.
            if (hit.collider->gameObject().GetComponent<Bodyguard>() != this)
                continue;
            m_drawing = true;
            m_routeOnEnemy = false;
            m_fingerPositions.clear();
            m_fingerPositions.push_back(transform().position());
            if (EnemyBase* marked = m_markedEnemy.Get())
                marked->UnmarkEnemy();
        }
    }
    if (!m_drawing)
        return;
    if (Input::GetMouseButton() && camera)
    {
        const Ray ray = camera->ScreenPointToRay(Input::mousePosition());
        RaycastHit hit;
        // A ray that hits nothing in the mask adds no point but leaves the stroke open, so drawing
        // goes on once the finger is back over something in it.
        if (Physics::Raycast(ray, hit, Mathf::Infinity, m_dragMask))
        {
            if (EnemyBase* enemy = hit.collider->gameObject().GetComponent<EnemyBase>())
            {
                m_markedEnemy = enemy;
                enemy->MarkEnemy();
                const Vector3 e = enemy->transform().position();
                // The route snaps to the attacker's own position instead of the point hit, and
                // ends here although the button is still down.
                m_fingerPositions.emplace_back(e.x, DRAW_HEIGHT, e.z);
                m_routeOnEnemy = true;
                m_drawing = false;
                GameplayEvents::SendFinishedDrawing();
            }
            else
            {
                const Vector3 q(hit.point.x, DRAW_HEIGHT, hit.point.z);
                if (m_fingerPositions.empty())
                    m_fingerPositions.push_back(q);
                // The newest point is stored twice: the follower stops short of the last line
                // point, so the duplicate is what makes it reach the newest one.
                if (Vector3::Distance(q, m_fingerPositions.back()) > MIN_DRAW_STEP)
                {
                    // With A, B, B stored, a new point C gives A, B, C, C. The first drag point
                    // replaces his own position, which loses nothing, since the follower sets out
                    // from wherever he stands. The distance is measured from the last stored
                    // point, so a slow drag adds up: 0.05 away is dropped, 0.08 is kept.
                    m_fingerPositions.back() = q;
                    m_fingerPositions.push_back(q);
                }
            }
            UpdateLineRenderer();
        }
    }
    // A route that just ended on an attacker has sent its notification already.
    if (m_drawing && Input::GetMouseButtonUp())
    {
        GameplayEvents::SendFinishedDrawing();
        m_drawing = false;
    }
}

void Bodyguard::UpdateLineRenderer()
{
    m_smoothedPoints = LineSmoother::SmoothLine(m_fingerPositions, SMOOTH_SEGMENT);
    if (LineRenderer* line = m_traceLine.Get())
        line->SetPositions(m_smoothedPoints);
}

void Bodyguard::ShootTargetStep()
{
    EnemyBase* target = m_shootTarget.Get();
    if (!target)
        return;
    // A downed attacker is no threat, and once the attempt is won or lost nobody fires.
    if (!target->IsAlive() || ActorSupport::AttemptOver())
    {
        m_shootTarget.Reset();
        return;
    }
    Transform& self = transform();
    Vector3 dir = target->transform().position() - self.position();
    // Height is dropped so that he turns about the vertical axis only and the aim test below
    // ignores a difference in level.
    dir.y = 0.0f;
    // Each frame covers a share of the turn that is left, 0.1 of it for a frame of 0.02 s, so he
    // slows as he comes round.
    self.SetRotation(
        Quaternion::Lerp(self.rotation(), Quaternion::LookRotation(dir), Time::deltaTime() * 5.0f));
    // A dot product of 0.95 allows about 18 degrees off target. While an earlier shot is still
    // playing he keeps turning, and fires once m_canShoot is back.
    if (m_canShoot && Vector3::Dot(self.forward(), dir.normalized()) >= 0.95f)
        BeginShoot();
}

// ---- Running ----

void Bodyguard::Run()
{
    ActorSupport::PlayState(m_charAnim.Get(), "Run", 0.2f);
    StartRoutine(RunAlongPath());
}

Routine Bodyguard::RunAlongPath()
{
    LineRenderer* line = m_traceLine.Get();
    if (!line)
        co_return;
    // With 5 positions the targets are 0 to 3, and the last one is never run to. An empty line
    // gives -1, which skips the loop as well.
    const int count = line->positionCount() - 1;
    while (m_positionAlongLine < count)
    {
        Transform& self = transform();
        // Each segment starts from where he stands, so after a shot in mid-segment only the
        // remaining distance is timed, at the same speed.
        const Vector3 start = self.position();
        Vector3 end = line->GetPosition(m_positionAlongLine);
        end.y = start.y;
        const Quaternion startRot = self.rotation();
        const Vector3 dir = end - start;
        const float duration = dir.magnitude() / m_runSpeed;
        float timer = m_timeExcess;
        // Left-over time can cover a whole short segment, which is then passed without a step. The
        // doubled point has length zero and is skipped here too, so LookRotation gets no zero
        // vector.
        if (timer < duration)
        {
            const Quaternion look = Quaternion::LookRotation(Vector3(dir.x, 0.0f, dir.z));
            while (timer < duration)
            {
                timer += Time::deltaTime();
                const float t = timer / duration;
                self.SetPosition(Vector3::Lerp(start, end, t));
                self.SetRotation(Quaternion::Slerp(startRot, look, t));
                co_await NextFrame{};
            }
        }
        ++m_positionAlongLine;
        // At speed 5 a segment of 0.5 takes 0.1 s. Three frames of 0.04 s bring the timer to 0.12,
        // and the 0.02 s left over starts off the next segment, which keeps his pace independent
        // of the frame rate.
        m_timeExcess = timer - duration;
    }
    // A tackle does not stop this routine, so it can end while the tackle animation plays, and an
    // idle state would cut that off.
    if (!m_tackled)
    {
        HideLine();
        PlayRandomIdleAnimation();
    }
}

void Bodyguard::PlayRandomIdleAnimation()
{
    static const char* const IDLES[] = {"Character_Idle_01", "Character_Idle_02", "Character_Idle_03",
                                        "Character_Idle_04"};
    // The upper bound is exclusive and must match the number of entries in IDLES.
    const int pick = Random::Range(0, 4);
    // The callback holds a handle instead of `this`, since he may be destroyed before the
    // animation ends.
    Handle<Bodyguard> self(this);
    ActorSupport::PlayState(m_charAnim.Get(), IDLES[pick], 0.0f,
                            [self]
                            {
                                if (Bodyguard* b = self.Get())
                                    b->PlayRandomIdleAnimation();
                            });
}

void Bodyguard::HideLine()
{
    // Only disables the line. Its positions must stay, because the follower still reads them after
    // a tackle.
    if (LineRenderer* line = m_traceLine.Get())
        line->SetEnabled(false);
}

// ---- Tackle, shooting, death ----

void Bodyguard::OnTriggerEnter(Collider& other)
{
    EnemyBase* enemy = other.gameObject().GetComponent<EnemyBase>();
    if (enemy && enemy->IsAlive())
        TackleEnemy(enemy);
}

void Bodyguard::TackleEnemy(EnemyBase* enemy)
{
    if (m_tackled || !enemy)
        return;
    // Nothing here clears this flag again, and it also keeps BeginShoot from starting a shot after
    // a tackle.
    m_tackled = true;
    ActorSupport::PlayState(m_charAnim.Get(), "Tackle_Tackler", 0.0f);
    HideLine();
    enemy->Tackled();
    // Tackler minus attacker points from the attacker to the bodyguard, so the attacker is turned
    // to face him.
    enemy->transform().SetForward(transform().position() - enemy->transform().position());
}

void Bodyguard::SetShootTarget(EnemyBase* target)
{
    // The latest attacker replaces an earlier one that has not been shot at yet.
    m_shootTarget = target;
}

void Bodyguard::BeginShoot()
{
    if (m_tackled)
        return;
    // The route follower and any pending delayed call stop; the route resumes after the shot.
    StopAllRoutines();
    // Ends the turning towards this attacker; another shot needs a new target as well as
    // m_canShoot.
    m_shootTarget.Reset();
    m_canShoot = false;
    Handle<Bodyguard> self(this);
    ActorSupport::PlayState(m_charAnim.Get(), "Enemy_DrawAndShoot", 0.2f,
                            [self]
                            {
                                if (Bodyguard* b = self.Get())
                                    b->FinishedShooting();
                            });
    // Must come after StopAllRoutines above, as this wait is a routine of the same component and
    // would be cancelled with the rest.
    ActorSupport::Delay(*this, 0.25f,
                        [self]
                        {
                            if (Bodyguard* b = self.Get())
                                b->ShootGun();
                        });
}

void Bodyguard::ShootGun()
{
    // A shot drawn before the win or the loss is not fired after it.
    if (ActorSupport::AttemptOver())
        return;
    if (Gun* gun = m_gun.Get())
        gun->Shoot(&gameObject());
}

void Bodyguard::FinishedShooting()
{
    m_canShoot = true;
    Run();
}

void Bodyguard::KillBodyguard(const Vector3& shotDirection)
{
    // Also cancels a shot still waiting out its 0.25 s, so a bodyguard killed in that time does
    // not fire.
    StopAllRoutines();
    m_alive = false;
    if (GameObject* range = m_range.Get())
        range->SetActive(false);
    if (CapsuleCollider* capsule = m_capsule.Get())
        capsule->SetEnabled(false);
    // The animator has to be off before the limbs are released, or it would go on posing them
    // against the physics.
    ActorSupport::SetAnimatorEnabled(m_charAnim.Get(), false);
    if (BoxCollider* box = m_inputBox.Get())
        box->SetEnabled(false);
    if (Rigidbody* body = m_rigidbody.Get())
        body->SetIsKinematic(false);
    HideLine();
    ActorSupport::ReleaseLimbs(m_rigidbodies, shotDirection * DEATH_IMPULSE);
}

// ---- Views and registration ----

EnemyBase* Bodyguard::MarkedEnemy() const
{
    // May name an attacker from an earlier drawing; RouteEndsOnEnemy tells whether the present
    // route ends on one.
    return m_markedEnemy.Get();
}

EnemyBase* Bodyguard::ShootTarget() const
{
    return m_shootTarget.Get();
}

LineRenderer* Bodyguard::TraceLine() const
{
    return m_traceLine.Get();
}

void Bodyguard::Reflect(TypeBuilder<Bodyguard>& b)
{
    // Registers the scene data and the methods that can be called by name. Progress and state
    // flags are left out, so they begin with their defaults from the header.
    b.Field("m_rigidbodies", &Bodyguard::m_rigidbodies)
        .Field("m_charAnim", &Bodyguard::m_charAnim)
        .Field("m_dragMask", &Bodyguard::m_dragMask)
        .Field("m_range", &Bodyguard::m_range)
        .Field("m_gun", &Bodyguard::m_gun)
        .Field("m_runSpeed", &Bodyguard::m_runSpeed)
        .Field("m_wieldGun", &Bodyguard::m_wieldGun)
        .Field("m_rigidbody", &Bodyguard::m_rigidbody)
        .Field("m_capsule", &Bodyguard::m_capsule)
        .Field("m_inputBox", &Bodyguard::m_inputBox)
        .Field("m_traceLine", &Bodyguard::m_traceLine)
        .Binding("Run", &Bodyguard::Run)
        .Binding("BeginShoot", &Bodyguard::BeginShoot)
        .Binding("ShootGun", &Bodyguard::ShootGun)
        .Binding("FinishedShooting", &Bodyguard::FinishedShooting)
        .Binding("PlayRandomIdleAnimation", &Bodyguard::PlayRandomIdleAnimation)
        .Binding("ClearRoute", &Bodyguard::ClearRoute);
}
