// An attacker's area of effect: a trigger sphere on a child object, drawn on the ground as a
// circle. Objects staying inside are offered to the attacker as targets on every physics step;
// anything leaving clears his target.
#pragma once

#include "engine/content/type_registry.h"
#include "engine/physics/fwd.h"
#include "engine/render/fwd.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

class EnemyBase;

// On the area object (layer 2, with its own kinematic body so that its contacts stay its own).
// Main thread only.
class EnemyRange : public engine::Component
{
public:
    // Circle sprite scale per unit of radius (the sprite's art is drawn at this ratio).
    static constexpr float AOE_CIRCLE_SCALE_MULTIPLIER = 0.39f;

    // Sizes the sphere to `radius` and the circle to match.
    void Init(float radius);

    void Awake() override;
    void OnTriggerStay(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
    static void Reflect(engine::TypeBuilder<EnemyRange>& b);

    // The ground circle (scene data).
    engine::Handle<engine::SpriteRenderer> m_circle;
    // Owning attacker and own sphere, fetched at creation when not set.
    engine::Handle<EnemyBase> m_enemy;
    engine::Handle<engine::SphereCollider> m_sphereTrigger;
};
