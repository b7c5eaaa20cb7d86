/*
 * Keeps the state that all attackers share: alive, marked, tackled and the current target. Targets
 * are handed in through SetTarget and cleared through RemoveTarget; the class does not search for
 * them. Tackled and KillEnemy are the two ways down, and since both test and clear m_alive,
 * whichever comes first blocks the other here. The restart handler puts the body, limbs, animator
 * and area back to work.
 */
#include "game/actors/enemy_base.h"

#include "core/ui/ui_animator.h"
#include "engine/math/random.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/actors/actor_support.h"
#include "game/actors/enemy_range.h"
#include "game/actors/spectator.h"
#include "game/events/gameplay_events.h"

using namespace engine;

void EnemyBase::Awake()
{
    if (!m_capsule)
        m_capsule = GetComponent<CapsuleCollider>();
    if (!m_rigidbody)
        m_rigidbody = GetComponent<Rigidbody>();
    if (!m_circleArea)
        ActorSupport::ReportMissing(*this,
                                    "attacker has no area of effect (m_circleArea); he never finds a target");
    GameplayEvents::RestartedGame.Subscribe(this, &EnemyBase::GameplayEvents_RestartedGame);
}

void EnemyBase::OnDestroy()
{
    // Must name the same object and method as the subscription in Awake, or the event would keep
    // calling an attacker that is gone.
    GameplayEvents::RestartedGame.Unsubscribe(this, &EnemyBase::GameplayEvents_RestartedGame);
}

void EnemyBase::Start()
{
    // Init sizes a sphere that the area fetches at its own creation, so the call waits for Start.
    if (EnemyRange* area = m_circleArea.Get())
        area->Init(m_radius);
}

void EnemyBase::SetTarget(GameObject* target)
{
    // The first target wins. Offers come on every physics step, so without this test two objects
    // in the area would take turns as the target.
    if (!m_target)
        m_target = target;
}

void EnemyBase::RemoveTarget()
{
    m_target.Reset();
}

void EnemyBase::MarkEnemy()
{
    if (m_marked)
        return;
    m_marked = true;
    if (GameObject* outline = m_markerOutline.Get())
        outline->SetActive(true);
    ActorSupport::TriggerMediumHaptic();
}

void EnemyBase::RestoreMark()
{
    // Tackled and KillEnemy have hidden the outline of a downed attacker; the alive test keeps it
    // hidden.
    if (m_marked || !m_alive)
        return;
    m_marked = true;
    if (GameObject* outline = m_markerOutline.Get())
        outline->SetActive(true);
}

void EnemyBase::UnmarkEnemy()
{
    if (!m_marked)
        return;
    m_marked = false;
    if (GameObject* outline = m_markerOutline.Get())
        outline->SetActive(false);
}

void EnemyBase::Tackled()
{
    if (!m_alive)
        return;
    m_alive = false;
    ActorSupport::PlayState(m_charAnim.Get(), "Tackle_Victim", 0.25f);
    if (GameObject* outline = m_markerOutline.Get())
        outline->SetActive(false);
    SetAreaActive(false);
}

void EnemyBase::TacklePresident()
{
    // Kept apart from m_alive: an attacker who has tackled the President still counts as alive and
    // can be shot.
    if (m_tackled)
        return;
    m_tackled = true;
    ActorSupport::PlayState(m_charAnim.Get(), "Tackle_Tackler", 0.0f);
}

void EnemyBase::KillEnemy(const Vector3& shotDirection)
{
    if (!m_alive)
        return;
    // Ends the routines still running on this component, so that none acts after the death.
    StopAllRoutines();
    m_alive = false;
    if (CapsuleCollider* capsule = m_capsule.Get())
        capsule->SetEnabled(false);
    // A running animator would go on posing the bones that physics is about to take over.
    ActorSupport::SetAnimatorEnabled(m_charAnim.Get(), false);
    if (Rigidbody* body = m_rigidbody.Get())
        body->SetIsKinematic(false);
    if (GameObject* outline = m_markerOutline.Get())
        outline->SetActive(false);
    SetAreaActive(false);
    // The direction is scaled, not normalized: a shot along (0, 0, 1) passes on (0, 0, 5).
    ActorSupport::ReleaseLimbs(m_rigidbodies, shotDirection * DEATH_IMPULSE);
}

void EnemyBase::PlayRandomIdleAnimation()
{
    static const char* const IDLES[] = {"Character_Idle_01", "Character_Idle_02", "Character_Idle_03",
                                        "Character_Idle_04"};
    // The pick indexes IDLES, so it must stay within 0 to 3; change the bound together with the
    // list. The same idle may come up twice running.
    const int pick = Random::Range(0, 4);
    // The callback may outlive the attacker, so it holds a handle instead of a bare pointer; once
    // he is destroyed the chain simply ends.
    Handle<EnemyBase> self(this);
    ActorSupport::PlayState(m_charAnim.Get(), IDLES[pick], 0.0f,
                            [self]
                            {
                                if (EnemyBase* e = self.Get())
                                    e->PlayRandomIdleAnimation();
                            });
}

void EnemyBase::OnTriggerStay(Collider& other)
{
    Spectator* spectator = other.gameObject().GetComponent<Spectator>();
    if (!spectator)
        return;
    // Points from the attacker to the spectator, so the push leads away from him: from (0, 0, 0)
    // to (0, 0, 2) it is (0, 0, 1).
    const Vector3 dir = (spectator->transform().position() - transform().position()).normalized();
    spectator->PushBack(dir, true, CROWD_PUSH_FORCE);
}

void EnemyBase::GameplayEvents_RestartedGame()
{
    m_alive = true;
    m_marked = false;
    if (CapsuleCollider* capsule = m_capsule.Get())
        capsule->SetEnabled(true);
    ActorSupport::SetAnimatorEnabled(m_charAnim.Get(), true);
    if (Rigidbody* body = m_rigidbody.Get())
        body->SetIsKinematic(true);
    // Limbs left dynamic after a ragdoll death would fight the animator for the pose.
    for (const auto& limb : m_rigidbodies)
        if (Rigidbody* body = limb.Get())
            body->SetIsKinematic(true);
    if (GameObject* outline = m_markerOutline.Get())
        outline->SetActive(true);
    SetAreaActive(true);
}

void EnemyBase::SetAreaActive(bool active)
{
    if (EnemyRange* area = m_circleArea.Get())
        area->gameObject().SetActive(active);
}

void EnemyBase::Reflect(TypeBuilder<EnemyBase>& b)
{
    // Scene data and bindings find members by these strings, so renaming one cuts off existing
    // content.
    b.Field("m_rigidbodies", &EnemyBase::m_rigidbodies)
        .Field("m_charAnim", &EnemyBase::m_charAnim)
        .Field("m_markerOutline", &EnemyBase::m_markerOutline)
        .Field("m_circleArea", &EnemyBase::m_circleArea)
        .Field("m_radius", &EnemyBase::m_radius)
        .Field("m_capsule", &EnemyBase::m_capsule)
        .Field("m_rigidbody", &EnemyBase::m_rigidbody)
        .Binding("PlayRandomIdleAnimation", &EnemyBase::PlayRandomIdleAnimation)
        .Binding("MarkEnemy", &EnemyBase::MarkEnemy)
        .Binding("UnmarkEnemy", &EnemyBase::UnmarkEnemy)
        .Binding("Tackled", &EnemyBase::Tackled)
        .Binding("TacklePresident", &EnemyBase::TacklePresident);
}
