#include "game/actors/bodyguard_range.h"

#include <algorithm>

#include "engine/math/mathf.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/actors/bodyguard.h"
#include "game/actors/enemy_base.h"
#include "game/actors/spectator.h"

using namespace engine;

void BodyguardRange::Awake()
{
    if (!m_sphere)
        m_sphere = GetComponent<SphereCollider>();
    if (!m_bodyguard)
        m_bodyguard = GetComponentInParent<Bodyguard>(true);
}

float BodyguardRange::Radius() const
{
    const SphereCollider* sphere = m_sphere.Get();
    if (!sphere)
        return 0.0f;
    const Vector3 s = sphere->transform().lossyScale();
    return sphere->radius() * std::max({std::abs(s.x), std::abs(s.y), std::abs(s.z)});
}

void BodyguardRange::OnTriggerStay(Collider& other)
{
    Spectator* spectator = other.gameObject().GetComponent<Spectator>();
    if (!spectator)
        return;
    const Vector3 v = spectator->transform().position() - transform().position();
    const float force = Mathf::Clamp(Radius() - v.magnitude(), 0.1f, 1.0f);
    spectator->PushBack(v.normalized(), true, force);
}

void BodyguardRange::OnTriggerEnter(Collider& other)
{
    Bodyguard* bodyguard = m_bodyguard.Get();
    if (!bodyguard || !bodyguard->WieldingGun())
        return;
    EnemyBase* enemy = other.gameObject().GetComponentInParent<EnemyBase>();
    // A downed attacker is not a target.
    if (enemy && enemy->IsAlive() && IsBodyOf(*enemy, other))
        bodyguard->SetShootTarget(enemy);
}

bool BodyguardRange::IsBodyOf(const EnemyBase& enemy, const Collider& collider)
{
    // His body collider sits on his root object; limbs count too, so that a downed attacker's
    // limb entering the range still makes him the target. Anything else under him (his area
    // sphere, which reaches metres beyond his body, or his gun) is not his body.
    if (&collider.gameObject() == &enemy.gameObject())
        return true;
    const Rigidbody* body = collider.attachedRigidbody();
    if (!body)
        return false;
    for (const Handle<Rigidbody>& limb : enemy.m_rigidbodies)
        if (limb.Get() == body)
            return true;
    return false;
}

void BodyguardRange::Reflect(TypeBuilder<BodyguardRange>& b)
{
    b.Field("m_sphere", &BodyguardRange::m_sphere).Field("m_bodyguard", &BodyguardRange::m_bodyguard);
}
