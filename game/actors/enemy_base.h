// The shared part of gunmen and thugs: an area of effect that hands them targets, marking by a
// drawn route, being tackled or shot, tackling the President, and the reset on restart.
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
class EnemyRange;

// On the attacker's root object, next to its main body and body capsule (a trigger, so that it
// reports bodyguards, the President and spectators). Subscribes to RestartedGame while it
// exists. Main thread only.
class EnemyBase : public engine::Component
{
public:
    // Impulse scale of a death.
    static constexpr float DEATH_IMPULSE = 5.0f;
    // Push force applied to spectators the attacker touches.
    static constexpr float CROWD_PUSH_FORCE = 0.25f;

    // Accepts `target` when there is none yet.
    virtual void SetTarget(engine::GameObject* target);
    // Forgets the target.
    virtual void RemoveTarget();
    // A bodyguard tackled him: he falls and stops acting.
    virtual void Tackled();
    // He touched the President: plays his tackle (once).
    virtual void TacklePresident();
    // Shot: ragdoll death pushed along `shotDirection`.
    virtual void KillEnemy(const engine::Vector3& shotDirection);
    // Endless chain of random idle states.
    virtual void PlayRandomIdleAnimation();

    // Shows the marker outline and gives a haptic pulse, once until unmarked.
    void MarkEnemy();
    // Hides the marker outline.
    void UnmarkEnemy();
    // Marks him again without the haptic pulse (a kept route put back on a retry).
    void RestoreMark();
    // False once tackled or shot (until a restart).
    bool IsAlive() const { return m_alive; }
    bool IsMarked() const { return m_marked; }
    bool HasTackledPresident() const { return m_tackled; }
    // The current target (null when none or destroyed).
    engine::GameObject* Target() const { return m_target.Get(); }

    void GameplayEvents_RestartedGame();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void OnTriggerStay(engine::Collider& other) override;
    static void Reflect(engine::TypeBuilder<EnemyBase>& b);

    // ---- Scene data ----
    std::vector<engine::Handle<engine::Rigidbody>> m_rigidbodies;
    engine::Handle<VXCore::UI::UIAnimator> m_charAnim;
    engine::Handle<engine::GameObject> m_markerOutline;
    engine::Handle<EnemyRange> m_circleArea;
    float m_radius = 1.0f;
    // Own components (fetched at creation when not set).
    engine::Handle<engine::CapsuleCollider> m_capsule;
    engine::Handle<engine::Rigidbody> m_rigidbody;

protected:
    engine::Handle<engine::GameObject> m_target;
    bool m_alive = true;
    bool m_tackled = false;
    bool m_marked = false;

private:
    void SetAreaActive(bool active);
};
