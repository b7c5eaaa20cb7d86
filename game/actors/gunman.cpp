/*
 * Runs a repeating shot cycle. An accepted target makes Update turn him, and once he faces it
 * ShootTarget sets m_shotGun and starts the draw. ShootGun follows 0.275 s later and forgets the
 * target, and ReEnableShoot clears the flag after another second. Shots therefore start at least
 * about 1.275 s apart, and each needs a newly offered target.
 */
#include "game/actors/gunman.h"

#include "core/ui/ui_animator.h"
#include "engine/math/quaternion.h"
#include "engine/runtime/time.h"
#include "game/actors/actor_support.h"
#include "game/actors/bodyguard.h"
#include "game/actors/gun.h"
#include "game/actors/president.h"

using namespace engine;

void Gunman::Awake()
{
    // The base version fetches the capsule and body and subscribes to the restart, so it must be
    // called.
    EnemyBase::Awake();
    if (!m_gun)
        ActorSupport::ReportMissing(*this, "Gunman has no Gun (m_gun); his shots only make noise");
}

void Gunman::SetTarget(GameObject* target)
{
    if (!target)
        return;
    bool accept = false;
    if (const Bodyguard* bodyguard = target->GetComponent<Bodyguard>())
    {
        if (!bodyguard->IsAlive())
            return;
        const Vector3 toTarget = target->transform().position() - transform().position();
        // A dot of 0.85 allows about 31.8 degrees off his forward axis: at 30 degrees the dot is
        // 0.866 and passes, at 40 it is 0.766 and fails.
        accept = Vector3::Dot(transform().forward(), toTarget.normalized()) >= BODYGUARD_FACING_DOT &&
                 toTarget.magnitude() < m_radius;
    }
    else if (const President* president = target->GetComponent<President>())
    {
        // No facing or distance test here, so the President is accepted even from behind.
        accept = president->IsAlive();
    }
    if (accept)
        EnemyBase::SetTarget(target);
}

void Gunman::Update()
{
    GameObject* target = m_target.Get();
    if (!m_alive || !target)
        return;
    // A downed bodyguard or President is no longer a target.
    const Bodyguard* bodyguard = target->GetComponent<Bodyguard>();
    const President* president = bodyguard ? nullptr : target->GetComponent<President>();
    if ((bodyguard && !bodyguard->IsAlive()) || (president && !president->IsAlive()))
    {
        // The base refuses offers while a target is held, so a downed one must be cleared to make
        // room for the next.
        RemoveTarget();
        return;
    }
    Transform& self = transform();
    Vector3 dir = target->transform().position() - self.position();
    // Flattened so that he turns only about the vertical, and a height difference cannot spoil the
    // facing test below.
    dir.y = 0.0f;
    // Covers a share of the remaining turn each frame: at 60 frames per second and speed 5 about
    // 0.083, so he slows as he lines up.
    self.SetRotation(
        Quaternion::Lerp(self.rotation(), Quaternion::LookRotation(dir), Time::deltaTime() * m_turnSpeed));
    // 0.975 means within about 12.8 degrees of the target.
    if (Vector3::Dot(self.forward(), dir.normalized()) >= SHOOT_FACING_DOT && !m_shotGun &&
        !ActorSupport::AttemptOver())
        ShootTarget();
}

void Gunman::ShootTarget()
{
    // Set at once, since Update would otherwise start another shot on the next frame.
    m_shotGun = true;
    Handle<Gunman> self(this);
    ActorSupport::PlayState(m_charAnim.Get(), "Enemy_DrawAndShoot", 0.0f,
                            [self]
                            {
                                if (Gunman* g = self.Get())
                                    g->PlayRandomIdleAnimation();
                            });
    ActorSupport::Delay(*this, 0.275f,
                        [self]
                        {
                            if (Gunman* g = self.Get())
                                g->ShootGun();
                        });
}

void Gunman::ShootGun()
{
    // A shot drawn before the win or the loss is not fired after it.
    Gun* gun = ActorSupport::AttemptOver() ? nullptr : m_gun.Get();
    if (gun)
        gun->Shoot(&gameObject());
    // Runs even when no shot was fired, so the cycle goes on in the same way.
    RemoveTarget();
    Handle<Gunman> self(this);
    ActorSupport::Delay(*this, 1.0f,
                        [self]
                        {
                            if (Gunman* g = self.Get())
                                g->ReEnableShoot();
                        });
}

void Gunman::ReEnableShoot()
{
    if (m_alive)
        m_shotGun = false;
}

void Gunman::Tackled()
{
    EnemyBase::Tackled();
    if (Gun* gun = m_gun.Get())
        gun->DropGun();
}

void Gunman::KillEnemy(const Vector3& shotDirection)
{
    EnemyBase::KillEnemy(shotDirection);
    // Dropped also when he was already down: a second impulse, nothing else.
    if (Gun* gun = m_gun.Get())
        gun->DropGun();
}

void Gunman::Reflect(TypeBuilder<Gunman>& b)
{
    // Brings in the fields and bindings of the base, such as m_radius, which SetTarget reads.
    b.Base<EnemyBase>()
        .Field("m_turnSpeed", &Gunman::m_turnSpeed)
        .Field("m_gun", &Gunman::m_gun)
        .Binding("ShootTarget", &Gunman::ShootTarget)
        .Binding("ShootGun", &Gunman::ShootGun)
        .Binding("ReEnableShoot", &Gunman::ReEnableShoot);
}
