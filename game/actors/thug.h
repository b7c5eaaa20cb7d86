// The thug: stands until the President enters his area, then runs straight at him (round the
// street furniture in his way); the tackle itself happens when his body touches the President.
#pragma once

#include "game/actors/enemy_base.h"
#include "game/actors/obstacle.h"

// Main thread only.
class Thug : public EnemyBase
{
public:
    void SetTarget(engine::GameObject* target) override;
    // True once he has set off towards the President.
    bool IsRunning() const { return m_currentSpeed > 0.0f; }

    void Update() override;
    static void Reflect(engine::TypeBuilder<Thug>& b);

    // Running speed, world units per second.
    float m_runSpeed = 7.0f;

private:
    float m_currentSpeed = 0.0f;
    // The piece of street furniture he is going round, if any.
    Detour m_detour;
};
