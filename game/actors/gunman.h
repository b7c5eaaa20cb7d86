// The gunman: stands, turns towards a bodyguard in front of him and near, or the President
// anywhere in his area, and shoots; he re-acquires and faces a target before every shot.
#pragma once

#include "game/actors/enemy_base.h"

class Gun;

// Main thread only.
class Gunman : public EnemyBase
{
public:
    // Bodyguards are targeted only in front of him: forward · direction at least this.
    static constexpr float BODYGUARD_FACING_DOT = 0.85f;
    // He fires once facing his target at least this well.
    static constexpr float SHOOT_FACING_DOT = 0.975f;

    void SetTarget(engine::GameObject* target) override;
    void Tackled() override;
    void KillEnemy(const engine::Vector3& shotDirection) override;
    // Starts a shot: the gun fires 0.275 s later.
    void ShootTarget();
    // Fires, drops the target and cools down for 1 s.
    void ShootGun();
    // End of the cool-down (only while alive).
    void ReEnableShoot();
    bool HasShotGun() const { return m_shotGun; }

    void Awake() override;
    void Update() override;
    static void Reflect(engine::TypeBuilder<Gunman>& b);

    float m_turnSpeed = 5.0f;
    engine::Handle<Gun> m_gun;

private:
    bool m_shotGun = false;
};
