// The weapon of armed bodyguards and gunmen: a shot is a ray from the muzzle along the gun's
// forward axis that kills the first character it meets; a dropped gun falls free.
#pragma once

#include "engine/content/type_registry.h"
#include "engine/physics/fwd.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

// Placed on the gun's own object (usually under a hand). Main thread only.
class Gun : public engine::Component
{
public:
    // Longest distance a shot reaches, world units.
    static constexpr float SHOT_RANGE = 50.0f;

    // Announces the shot (GunFiredEvent), then kills the first spectator, attacker, bodyguard
    // or President along the ray. `owner` is not excluded: aim decides everything.
    void Shoot(engine::GameObject* owner);
    // Lets the gun fall: its body turns dynamic, gets a random toss and leaves its parent; the
    // look in the hand goes and the gun's own look shows.
    void DropGun();

    void Awake() override;
    static void Reflect(engine::TypeBuilder<Gun>& b);

    // Barrel end; the shot starts here (scene data).
    engine::Handle<engine::Transform> m_muzzle;
    // The gun's own body, fetched at creation when not set.
    engine::Handle<engine::Rigidbody> m_rigidbody;
    // Its looks (scene data, optional): in the holder's hand while held, its own once dropped.
    engine::Handle<engine::GameObject> m_heldLook;
    engine::Handle<engine::GameObject> m_droppedLook;
};
