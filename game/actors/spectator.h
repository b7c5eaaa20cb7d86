// A spectator of the crowd: assembles a random look at creation, watches (or films) the
// President or faces a random way, chains random idles, is pushed aside by passing characters
// and by his neighbours, and dies as a ragdoll when shot. Touching the President tackles him.
#pragma once

#include <vector>

#include "engine/content/type_registry.h"
#include "engine/math/vector3.h"
#include "engine/physics/fwd.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

namespace VXCore::UI
{
class UIAnimator;
}
class President;

// On the spectator's root object, next to his main body and body capsule; his personal-space
// trigger sits on the child m_triggerArea, attached to the main body so that its contacts reach
// this component. Main thread only.
class Spectator : public engine::Component
{
public:
    // Impulse scale of a death.
    static constexpr float DEATH_IMPULSE = 5.0f;
    // Push force between neighbours.
    static constexpr float PERSONAL_SPACE_FORCE = 0.25f;

    // Activates one random variant of every look group.
    void RandomiseLook();
    // Turns to a random heading (yaw only).
    void FaceRandomRotation();
    // Plays the next random idle, chaining for ever.
    void RandomiseIdleState();
    // Moves aside for one frame along `pushDirection` (scaled by the push speed and force);
    // with `lookAt` he also turns to the pusher and plays his push reaction once.
    void PushBack(const engine::Vector3& pushDirection, bool lookAt, float pushForce);
    // End of the push reaction: back to the idles.
    void PostPushedReaction();
    // Dies as a ragdoll pushed along `shotDirection`.
    void KillSpectator(const engine::Vector3& shotDirection);

    bool IsAlive() const { return m_alive; }
    bool IsBeingPushed() const { return m_beingPushed; }
    bool IsLookingAtVIP() const { return m_lookingAtVIP; }
    bool IsHoldingCamera() const { return m_holdingCamera; }

    void Awake() override;
    void Update() override;
    void OnTriggerStay(engine::Collider& other) override;
    static void Reflect(engine::TypeBuilder<Spectator>& b);

    // ---- Scene data ----
    std::vector<engine::Handle<engine::Rigidbody>> m_rigidbodies;
    engine::Handle<engine::GameObject> m_triggerArea;
    engine::Handle<engine::GameObject> m_camera;
    engine::Handle<engine::Transform> m_beards, m_noses, m_eyebrows, m_glasses, m_hair, m_hats, m_faceStyles,
        m_accessories, m_maleTop, m_maleBottom, m_femaleTop, m_femaleBottom;
    engine::Handle<VXCore::UI::UIAnimator> m_animator;
    float m_pushSpeed = 5.0f;
    engine::Handle<President> m_president;
    // Own components (fetched at creation when not set).
    engine::Handle<engine::CapsuleCollider> m_capsule;
    engine::Handle<engine::Rigidbody> m_rigidbody;

private:
    void ActivateRandomChild(engine::Transform* group, const char* groupName);
    // Activates child k-1 for a draw k in [0, count]; k = 0 is "none".
    void ActivateOptionalChild(engine::Transform* group);
    void TurnTowards(const engine::Vector3& direction);

    bool m_lookingAtVIP = false;
    bool m_beingPushed = false;
    bool m_holdingCamera = false;
    bool m_alive = true;
};
