/*
 * Passes the contacts of a trigger sphere on to the owning EnemyBase: an object that stays inside
 * is offered as a target, and one that leaves clears the target. Nothing is filtered here, so
 * accepting or refusing a candidate is up to the SetTarget of the receiving class.
 */
#include "game/actors/enemy_range.h"

#include "engine/physics/collider.h"
#include "engine/render/sprite_renderer.h"
#include "game/actors/enemy_base.h"

using namespace engine;

void EnemyRange::Awake()
{
    if (!m_enemy)
        m_enemy = GetComponentInParent<EnemyBase>(true);
    if (!m_sphereTrigger)
        m_sphereTrigger = GetComponent<SphereCollider>();
}

void EnemyRange::Init(float radius)
{
    if (SphereCollider* sphere = m_sphereTrigger.Get())
        sphere->SetRadius(radius);
    // This object's own scale goes back to one, so size is carried by the sphere radius and the
    // circle's scale alone. A radius of 4 gives the circle a scale of 4 * 0.39 = 1.56.
    transform().SetLocalScale(Vector3::one);
    if (SpriteRenderer* circle = m_circle.Get())
        circle->transform().SetLocalScale(Vector3::one * (radius * AOE_CIRCLE_SCALE_MULTIPLIER));
}

void EnemyRange::OnTriggerStay(Collider& other)
{
    if (EnemyBase* enemy = m_enemy.Get())
        enemy->SetTarget(&other.gameObject());
}

void EnemyRange::OnTriggerExit(Collider& /*other*/)
{
    // Whichever collider left: the target is re-acquired on the next step from what remains.
    if (EnemyBase* enemy = m_enemy.Get())
        enemy->RemoveTarget();
}

void EnemyRange::Reflect(TypeBuilder<EnemyRange>& b)
{
    b.Field("m_circle", &EnemyRange::m_circle)
        .Field("m_enemy", &EnemyRange::m_enemy)
        .Field("m_sphereTrigger", &EnemyRange::m_sphereTrigger);
}
