// The President: walks straight to the car's seat once the level starts, is startled by the
// first gunshot (flinches, then runs), gets into the car at the seat, and dies when an
// attacker's or spectator's body touches him or a shot hits him.
#pragma once

#include <vector>

#include "engine/content/type_registry.h"
#include "engine/math/vector3.h"
#include "engine/physics/fwd.h"
#include "engine/routines/routine.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "game/round/loss_cause.h"

namespace VXCore::UI
{
class UIAnimator;
}
class Car;

// On the President's root object, next to his main body and body capsule (a trigger: its
// contacts decide tackles). Subscribes to GameStarted and GunFiredEvent while it exists. Main
// thread only.
class President : public engine::Component
{
public:
    // He has reached the seat when nearer than this.
    static constexpr float SEAT_DISTANCE = 0.1f;
    // Speed ramp after the startle, seconds.
    static constexpr float RUN_RAMP_SECONDS = 0.75f;
    // Impulse scale of a shot.
    static constexpr float SHOT_IMPULSE = 75.0f;

    // End of the startle reaction: runs, ramping up speed.
    void RunAway();
    // Ramps speed (walk to run) and animation speed (1 to 1.25) over 0.75 s.
    engine::Routine RunAway_CR();
    // Seat reached: gets in, the zoom starts, an unspent sniper fires.
    void ReachedEnd();
    // Delayed after ReachedEnd: closes the car door if still alive.
    void GetInCar();
    // An attacker's or spectator's body touched him.
    void Tackled();
    // The same, naming the body's owner (an attacker or a spectator) for the loss cause.
    void TackledBy(engine::Component* attacker);
    // Common part of every death: stops and reports the loss with its cause.
    void HandleDead(const LossCause& cause = {});
    // Shot: ragdoll death.
    void KillPresident(const engine::Vector3& shotDirection);
    // The same, naming the shooter (a Gunman, Bodyguard or Sniper) for the loss cause.
    void KillPresident(const engine::Vector3& shotDirection, engine::Component* shooter);
    // The cause of a death by `attacker` (kind read from its class) at this moment.
    LossCause CauseOf(engine::Component* attacker, bool shot) const;

    void GameplayEvents_GameStarted();
    void GameplayEvents_GunFiredEvent();

    // Read-only views.
    bool IsAlive() const { return m_alive; }
    bool IsInCar() const { return m_inCar; }
    bool IsStartled() const { return m_startled; }
    bool HasBeenStartled() const { return m_hasBeenStartled; }
    bool IsRunning() const { return m_running; }
    float CurrentSpeed() const { return m_currentSpeed; }

    void Awake() override;
    void OnDestroy() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;
    static void Reflect(engine::TypeBuilder<President>& b);

    // ---- Scene data ----
    std::vector<engine::Handle<engine::Rigidbody>> m_rigidbodies;
    engine::Handle<VXCore::UI::UIAnimator> m_charAnim;
    engine::Handle<Car> m_car;
    float m_walkSpeed = 3.0f;
    float m_runSpeed = 6.0f;
    // Own components (fetched at creation when not set).
    engine::Handle<engine::Rigidbody> m_rigidbody;
    engine::Handle<engine::CapsuleCollider> m_capsule;

private:
    float m_currentSpeed = 0.0f;
    bool m_hasBeenStartled = false;
    bool m_startled = false;
    bool m_running = false;
    bool m_alive = true;
    bool m_inCar = false;
};
