// The bodyguard's range: a trigger sphere on a child object that pushes spectators aside (the
// nearer the centre, the harder) and hands attackers entering it to an armed bodyguard as his
// shoot target.
#pragma once

#include "engine/content/type_registry.h"
#include "engine/physics/fwd.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

class Bodyguard;
class EnemyBase;

// On the range object, next to its trigger sphere (layer 2, with its own kinematic body so that
// its contacts do not reach the bodyguard's tackle handler). Main thread only.
class BodyguardRange : public engine::Component
{
public:
    // World radius of the range sphere (0 without a sphere).
    float Radius() const;

    void Awake() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerStay(engine::Collider& other) override;
    static void Reflect(engine::TypeBuilder<BodyguardRange>& b);

    // Whether `collider` is the attacker's body: his body collider or one of his ragdoll limbs.
    // Only those make him a shoot target; his area of effect, a trigger sphere of its own,
    // overlaps the range long before he is in it.
    static bool IsBodyOf(const EnemyBase& enemy, const engine::Collider& collider);

    // Own trigger sphere and owning bodyguard, fetched at creation when not set.
    engine::Handle<engine::SphereCollider> m_sphere;
    engine::Handle<Bodyguard> m_bodyguard;
};
