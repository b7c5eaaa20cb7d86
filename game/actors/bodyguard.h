// The player's pieces. Before the level starts a route is drawn from each bodyguard with one
// finger (drawing half); once it runs he follows the route, tackles the first living attacker
// he touches, turns to and shoots attackers entering his range when armed, and falls as a
// ragdoll when shot (running half).
#pragma once

#include <vector>

#include "engine/content/type_registry.h"
#include "engine/math/vector3.h"
#include "engine/physics/fwd.h"
#include "engine/render/fwd.h"
#include "engine/routines/routine.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

namespace VXCore::UI
{
class UIAnimator;
}
class EnemyBase;
class Gun;

// On the bodyguard's root object, next to its main body, body capsule and input box. Subscribes
// to GameStarted and LevelCompleteZoomEvent while it exists. Main thread only.
class Bodyguard : public engine::Component
{
public:
    // Height of drawn points above the ground.
    static constexpr float DRAW_HEIGHT = 0.15f;
    // A drag point is kept only when it lies farther than this from the last one.
    static constexpr float MIN_DRAW_STEP = 0.075f;
    // Segment size handed to the smoother.
    static constexpr float SMOOTH_SEGMENT = 0.275f;
    // Impulse scale of a death.
    static constexpr float DEATH_IMPULSE = 5.0f;

    // Plays "Run" and starts following the route from the current segment.
    void Run();
    // The route follower: one segment after another, carrying left-over time across segments.
    engine::Routine RunAlongPath();
    // Tackles `enemy` (once per life).
    void TackleEnemy(EnemyBase* enemy);
    // Sets the attacker to turn to and shoot.
    void SetShootTarget(EnemyBase* target);
    // Stops running and starts a shot (the gun fires 0.25 s later).
    void BeginShoot();
    // Fires the gun with this bodyguard as the owner.
    void ShootGun();
    // End of the shooting animation: may shoot again, resumes the route.
    void FinishedShooting();
    // Dies as a ragdoll pushed along `shotDirection` (used unchanged).
    void KillBodyguard(const engine::Vector3& shotDirection);
    // Endless chain of random idle states.
    void PlayRandomIdleAnimation();
    // Smooths the raw route into the trace line.
    void UpdateLineRenderer();
    // Puts a kept route back as if it had just been drawn (ending on `enemy`, marked, when
    // given). Only while drawing is possible.
    void RestoreRoute(const std::vector<engine::Vector3>& points, EnemyBase* enemy);
    // Removes the route (and the mark it made). Only while drawing is possible.
    void ClearRoute();
    // True when the drawn route ended on an attacker.
    bool RouteEndsOnEnemy() const { return m_routeOnEnemy; }
    // Armed bodyguards look for shoot targets.
    bool WieldingGun() const { return m_wieldGun; }

    // Notification handlers.
    void GameplayEvents_GameStarted();
    void GameplayEvents_LevelCompleteZoomEvent(bool slowmo);

    // Read-only views for tests and tools.
    bool IsAlive() const { return m_alive; }
    bool CanDraw() const { return m_canDraw; }
    bool IsDrawing() const { return m_drawing; }
    bool HasTackled() const { return m_tackled; }
    bool CanShoot() const { return m_canShoot; }
    EnemyBase* MarkedEnemy() const;
    EnemyBase* ShootTarget() const;
    const std::vector<engine::Vector3>& FingerPositions() const { return m_fingerPositions; }
    int PositionAlongLine() const { return m_positionAlongLine; }
    float TimeExcess() const { return m_timeExcess; }
    engine::LineRenderer* TraceLine() const;

    void Awake() override;
    // Puts the route of the last attempt back on a retry (every actor of the level exists now).
    void Start() override;
    void OnDestroy() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;
    static void Reflect(engine::TypeBuilder<Bodyguard>& b);

    // ---- Scene data ----
    std::vector<engine::Handle<engine::Rigidbody>> m_rigidbodies;
    engine::Handle<VXCore::UI::UIAnimator> m_charAnim;
    int m_dragMask = 0;
    engine::Handle<engine::GameObject> m_range;
    engine::Handle<Gun> m_gun;
    float m_runSpeed = 5.0f;
    bool m_wieldGun = false;
    // Own components (fetched at creation when not set).
    engine::Handle<engine::Rigidbody> m_rigidbody;
    engine::Handle<engine::CapsuleCollider> m_capsule;
    engine::Handle<engine::BoxCollider> m_inputBox;
    engine::Handle<engine::LineRenderer> m_traceLine;

private:
    void DrawingStep();
    void ShootTargetStep();
    void HideLine();

    engine::Handle<EnemyBase> m_markedEnemy;
    engine::Handle<EnemyBase> m_shootTarget;
    std::vector<engine::Vector3> m_fingerPositions;
    std::vector<engine::Vector3> m_smoothedPoints;
    int m_positionAlongLine = 0;
    float m_timeExcess = 0.0f;
    bool m_alive = true;
    bool m_canShoot = true;
    bool m_canDraw = true;
    bool m_drawing = false;
    bool m_tackled = false;
    bool m_routeOnEnemy = false;
};
