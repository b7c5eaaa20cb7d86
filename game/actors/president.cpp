/*
 * Takes the President from the start of the level to the car or his death. GameStarted gives him a
 * speed and Update carries him towards the seat; the first gunshot halts him for a reaction, whose
 * end calls RunAway to ramp up the speed that Update uses. On arrival ReachedEnd switches Update
 * off, raises the end events and leaves GetInCar to follow after a delay. Tackles and shots both
 * pass through HandleDead, which clears m_alive and so stops the walk, later startles and the
 * pending GetInCar.
 */
#include "game/actors/president.h"

#include "core/ui/ui_animator.h"
#include "engine/math/mathf.h"
#include "engine/math/random.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/runtime/time.h"
#include "game/actors/actor_support.h"
#include "game/actors/bodyguard.h"
#include "game/actors/car.h"
#include "game/actors/enemy_base.h"
#include "game/actors/gunman.h"
#include "game/actors/sniper.h"
#include "game/actors/spectator.h"
#include "game/actors/thug.h"
#include "game/events/gameplay_events.h"

using namespace engine;

void President::Awake()
{
    if (!m_rigidbody)
        m_rigidbody = GetComponent<Rigidbody>();
    if (!m_capsule)
        m_capsule = GetComponent<CapsuleCollider>();
    if (!m_car)
        ActorSupport::ReportMissing(*this, "President has no car (m_car); he never moves");
    GameplayEvents::GameStarted.Subscribe(this, &President::GameplayEvents_GameStarted);
    GameplayEvents::GunFiredEvent.Subscribe(this, &President::GameplayEvents_GunFiredEvent);
}

void President::OnDestroy()
{
    GameplayEvents::GameStarted.Unsubscribe(this, &President::GameplayEvents_GameStarted);
    GameplayEvents::GunFiredEvent.Unsubscribe(this, &President::GameplayEvents_GunFiredEvent);
}

void President::GameplayEvents_GameStarted()
{
    // Until this is set the speed is 0, so Update's step has no length and he stands still.
    m_currentSpeed = m_walkSpeed;
    ActorSupport::PlayState(m_charAnim.Get(), "Walk", 0.0f);
}

void President::Update()
{
    Car* car = m_car.Get();
    if (!m_alive || !car || m_startled)
        return;
    Transform* seat = car->CarSeat();
    if (!seat)
        return;
    Transform& self = transform();
    const Vector3 own = self.position();
    const Vector3 seatPos = seat->position();
    // Using his own height keeps him level and makes the distance test below measure the ground
    // plane only, so a seat higher than his root still counts as reached.
    const Vector3 target(seatPos.x, own.y, seatPos.z);
    const Vector3 moved = Vector3::MoveTowards(own, target, m_currentSpeed * Time::deltaTime());
    self.SetPosition(moved);
    if (Vector3::Distance(moved, target) < SEAT_DISTANCE)
        ReachedEnd();
}

void President::GameplayEvents_GunFiredEvent()
{
    if (!m_alive || m_hasBeenStartled || m_startled)
        return;
    // Never cleared again, so later shots cannot restart the reaction; m_startled is the temporary
    // flag that holds Update until RunAway.
    m_hasBeenStartled = true;
    m_startled = true;
    m_running = true;
    // A handle instead of a bare pointer: he may be gone before the reaction ends, and then
    // nothing runs.
    Handle<President> self(this);
    ActorSupport::PlayState(m_charAnim.Get(), "Reaction_Gunshot", 0.15f,
                            [self]
                            {
                                if (President* p = self.Get())
                                    p->RunAway();
                            });
}

void President::RunAway()
{
    m_startled = false;
    ActorSupport::PlayState(m_charAnim.Get(), "Run", 0.15f);
    StartRoutine(RunAway_CR());
}

Routine President::RunAway_CR()
{
    float timer = 0.0f;
    while (timer < RUN_RAMP_SECONDS)
    {
        // Advanced before the blend, so the last pass has t of at least 1 and does not stop short
        // of m_runSpeed. At 0.375 s, t is 0.5: speed 4.5 with the default 3 and 6, animation
        // 1.125.
        timer += Time::deltaTime();
        const float t = timer / RUN_RAMP_SECONDS;
        m_currentSpeed = Mathf::Lerp(m_walkSpeed, m_runSpeed, t);
        ActorSupport::SetAnimatorSpeed(m_charAnim.Get(), Mathf::Lerp(1.0f, 1.25f, t));
        co_await NextFrame{};
    }
}

void President::ReachedEnd()
{
    m_inCar = true;
    SetEnabled(false);
    m_currentSpeed = 0.0f;
    Car* car = m_car.Get();
    if (car && car->CarSeat())
        transform().SetParent(car->CarSeat(), true);
    ActorSupport::PlayState(m_charAnim.Get(), m_running ? "Enter_Car_Hurry" : "Enter_Car_Normal", 0.0f);
    Handle<President> self(this);
    ActorSupport::Delay(*this, m_running ? 0.14f : 1.85f,
                        [self]
                        {
                            if (President* p = self.Get())
                                p->GetInCar();
                        });
    GameplayEvents::SendLevelCompleteZoomEvent(m_running);
    // An unspent sniper answers this by killing him; the pending GetInCar then finds m_alive false
    // and leaves the car alone.
    GameplayEvents::SendPresidentAtEndEvent();
}

void President::GetInCar()
{
    if (!m_alive)
        return;
    if (Car* car = m_car.Get())
        car->GetInCar();
}

void President::OnTriggerEnter(Collider& other)
{
    if (m_inCar)
        return;
    GameObject& go = other.gameObject();
    if (EnemyBase* enemy = go.GetComponent<EnemyBase>())
    {
        // Goes before the enemy's own reaction, so the cause holds the attacker's position at the
        // moment of contact.
        TackledBy(enemy);
        enemy->TacklePresident();
    }
    else if (Spectator* spectator = go.GetComponent<Spectator>())
    {
        TackledBy(spectator);
    }
}

void President::Tackled()
{
    TackledBy(nullptr);
}

void President::TackledBy(Component* attacker)
{
    HandleDead(CauseOf(attacker, false));
    ActorSupport::PlayState(m_charAnim.Get(), "Tackle_Victim", 0.0f);
}

LossCause President::CauseOf(Component* attacker, bool shot) const
{
    LossCause cause;
    cause.shot = shot;
    cause.presidentPosition = transform().position();
    cause.frame = Time::frameCount();
    // Without an attacker the kind and the attacker fields keep their defaults; the shot flag, his
    // position and the frame are already filled in.
    if (!attacker)
        return cause;
    cause.attacker = Handle<Component>(attacker);
    cause.attackerPosition = attacker->transform().position();
    if (dynamic_cast<Gunman*>(attacker))
        cause.kind = LossKind::GUNMAN;
    else if (dynamic_cast<Thug*>(attacker))
        cause.kind = LossKind::THUG;
    else if (dynamic_cast<Sniper*>(attacker))
        cause.kind = LossKind::SNIPER;
    else if (dynamic_cast<Spectator*>(attacker))
        cause.kind = LossKind::CROWD;
    else if (dynamic_cast<Bodyguard*>(attacker))
        cause.kind = LossKind::BODYGUARD;
    return cause;
}

void President::HandleDead(const LossCause& cause)
{
    m_currentSpeed = 0.0f;
    // Cleared before the loss is reported, so whatever the report sets off already sees him dead.
    m_alive = false;
    if (CapsuleCollider* capsule = m_capsule.Get())
        capsule->SetEnabled(false);
    ActorSupport::RequestGameOver(cause);
}

void President::KillPresident(const Vector3& shotDirection)
{
    KillPresident(shotDirection, nullptr);
}

void President::KillPresident(const Vector3& shotDirection, Component* shooter)
{
    HandleDead(CauseOf(shooter, true));
    // The animator has to let go of the limbs before physics takes them, or it would go on posing
    // them against the ragdoll.
    ActorSupport::SetAnimatorEnabled(m_charAnim.Get(), false);
    if (Rigidbody* body = m_rigidbody.Get())
        body->SetIsKinematic(false);
    if (Rigidbody* first = ActorSupport::ReleaseLimbs(m_rigidbodies, shotDirection * SHOT_IMPULSE))
    {
        // Raised before the torque so that the body's spin limit does not swallow it; the torque
        // has a random axis and a strength of at most 360.
        first->SetMaxAngularVelocity(100.0f);
        first->AddTorque(Random::insideUnitSphere() * 360.0f, ForceMode::Force);
    }
}

void President::Reflect(TypeBuilder<President>& b)
{
    b.Field("m_rigidbodies", &President::m_rigidbodies)
        .Field("m_charAnim", &President::m_charAnim)
        .Field("m_car", &President::m_car)
        .Field("m_walkSpeed", &President::m_walkSpeed)
        .Field("m_runSpeed", &President::m_runSpeed)
        .Field("m_rigidbody", &President::m_rigidbody)
        .Field("m_capsule", &President::m_capsule)
        .Binding("RunAway", &President::RunAway)
        .Binding("ReachedEnd", &President::ReachedEnd)
        .Binding("GetInCar", &President::GetInCar)
        .Binding("Tackled", &President::Tackled);
}
