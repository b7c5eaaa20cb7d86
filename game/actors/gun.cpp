/*
 * Turns a shot into a single ray and passes its direction to the character found on the struck
 * object or above it. Shoot keeps no state and sets no rate of fire; that is up to the caller.
 * DropGun hands the gun over to physics and cuts it loose from its holder.
 */
#include "game/actors/gun.h"

#include "engine/math/random.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "game/actors/actor_support.h"
#include "game/actors/bodyguard.h"
#include "game/actors/enemy_base.h"
#include "game/actors/president.h"
#include "game/actors/spectator.h"
#include "game/events/gameplay_events.h"

using namespace engine;

void Gun::Awake()
{
    if (!m_rigidbody)
        m_rigidbody = GetComponent<Rigidbody>();
    if (!m_muzzle)
        ActorSupport::ReportMissing(*this, "Gun has no muzzle (m_muzzle); its shots only make noise");
}

void Gun::Shoot(GameObject* owner)
{
    // Sent before the muzzle test and the ray, so a shot that misses is announced too.
    GameplayEvents::SendGunFiredEvent();
    Transform* muzzle = m_muzzle.Get();
    if (!muzzle)
        return;
    // The aim comes from the gun's own transform; the muzzle gives only the starting point, so
    // turning the muzzle alone changes nothing.
    const Vector3 forward = transform().forward();
    RaycastHit hit;
    if (!Physics::Raycast(muzzle->position(), forward, hit, SHOT_RANGE))
        return;
    // The kinds are tried in this order, each on the hit object and then up its parents.
    GameObject& go = hit.collider->gameObject();
    // Just one branch runs per shot. A hit on an object with none of the four kinds ends the shot
    // without effect.
    if (auto* spectator = go.GetComponentInParent<Spectator>())
        spectator->KillSpectator(forward);
    else if (auto* enemy = go.GetComponentInParent<EnemyBase>())
        enemy->KillEnemy(forward);
    else if (auto* bodyguard = go.GetComponentInParent<Bodyguard>())
        bodyguard->KillBodyguard(forward);
    else if (auto* president = go.GetComponentInParent<President>())
    {
        // The owner is only named in the loss cause; it never changes what the shot does.
        Component* shooter = nullptr;
        // Without an owner, or with one of neither kind, the cause stays null.
        if (owner)
        {
            shooter = owner->GetComponent<EnemyBase>();
            if (!shooter)
                shooter = owner->GetComponent<Bodyguard>();
        }
        president->KillPresident(forward, shooter);
    }
}

void Gun::DropGun()
{
    if (GameObject* held = m_heldLook.Get())
        held->SetActive(false);
    if (GameObject* dropped = m_droppedLook.Get())
        dropped->SetActive(true);
    if (Rigidbody* body = m_rigidbody.Get())
    {
        // Has to come before the impulses, because a kinematic body does not respond to them.
        body->SetIsKinematic(false);
        // The lift of 3 to 4 outweighs the push along x and z, which is at most about 1.4 in
        // length.
        body->AddForce(Vector3(Random::Range(0.0f, 1.0f), Random::Range(3.0f, 4.0f), 1.0f),
                       ForceMode::Impulse);
        // The random vector is at most 1 long, so the spin impulse is at most 360.
        body->AddTorque(Random::insideUnitSphere() * 360.0f, ForceMode::Impulse);
    }
    transform().SetParent(nullptr, true);
}

void Gun::Reflect(TypeBuilder<Gun>& b)
{
    b.Field("m_muzzle", &Gun::m_muzzle)
        .Field("m_rigidbody", &Gun::m_rigidbody)
        .Field("m_heldLook", &Gun::m_heldLook)
        .Field("m_droppedLook", &Gun::m_droppedLook)
        .Binding("DropGun", &Gun::DropGun);
}
