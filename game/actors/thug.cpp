#include "game/actors/thug.h"

#include "core/ui/ui_animator.h"
#include "engine/runtime/time.h"
#include "engine/runtime/world.h"
#include "game/actors/actor_support.h"
#include "game/actors/obstacle.h"
#include "game/actors/president.h"

using namespace engine;

void Thug::SetTarget(GameObject* target)
{
    if (!target || !target->GetComponent<President>())
        return;
    EnemyBase::SetTarget(target);
    // The offer repeats on every physics step while the President stays inside; the run state
    // starts only when he first sets off, so that it is not restarted from its first frame.
    const bool settingOff = m_currentSpeed <= 0.0f;
    m_currentSpeed = m_runSpeed;
    if (settingOff)
        ActorSupport::PlayState(m_charAnim.Get(), "Run", 0.0f);
}

void Thug::Update()
{
    GameObject* target = m_target.Get();
    if (!target || m_tackled || !m_alive)
        return;
    Transform& self = transform();
    const Vector3 own = self.position();
    const Vector3 goal = target->transform().position();
    Vector3 next =
        Vector3::MoveTowards(own, Vector3(goal.x, own.y, goal.z), m_currentSpeed * Time::deltaTime());
    if (const Obstacles* obstacles = GetWorld().FindSystem<Obstacles>())
        next = obstacles->Move(own, next, OBSTACLE_CLEARANCE, m_detour);
    self.SetPosition(next);
    const Vector3 facing = goal - self.position();
    // Standing on the point there is no direction to face; keep the last one.
    if (facing.sqrMagnitude() > 1e-10f)
        self.SetForward(facing);
}

void Thug::Reflect(TypeBuilder<Thug>& b)
{
    b.Base<EnemyBase>().Field("m_runSpeed", &Thug::m_runSpeed);
}
