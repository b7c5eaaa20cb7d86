/*
 * Aims a ray at the President each frame and draws it as a line. A bodyguard hit by the ray is
 * shot at once; failing that, the President is shot when he reaches the car. Both paths end in
 * Shot, whose m_shot flag closes them for good.
 */
#include "game/actors/sniper.h"

#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/render/line_renderer.h"
#include "engine/runtime/world.h"
#include "game/actors/actor_support.h"
#include "game/actors/bodyguard.h"
#include "game/actors/president.h"
#include "game/events/gameplay_events.h"

using namespace engine;

void Sniper::Awake()
{
    GameplayEvents::PresidentAtEndEvent.Subscribe(this, &Sniper::GameplayEvents_SnipeEvent);
    if (!m_lineRender)
        m_lineRender = GetComponent<LineRenderer>();
    if (LineRenderer* line = m_lineRender.Get())
        line->SetPositionCount(2);
    m_president = FindObjectOfType<President>();
    if (!m_president)
        ActorSupport::ReportMissing(*this, "Sniper finds no President in the loaded scenes; he stays idle");
}

void Sniper::OnDestroy()
{
    GameplayEvents::PresidentAtEndEvent.Unsubscribe(this, &Sniper::GameplayEvents_SnipeEvent);
}

void Sniper::Update()
{
    President* president = m_president.Get();
    // Once the attempt is won or lost he holds his fire.
    if (m_shot || !president || ActorSupport::AttemptOver())
        return;
    const Vector3 origin = transform().position();
    const Vector3 dir = president->transform().position() - origin;
    RaycastHit hit;
    // The ray is only as long as the distance to the President, so a bodyguard beyond him is not
    // hit. With no hit the line keeps its last points.
    if (!Physics::Raycast(origin, dir, hit, dir.magnitude(), m_rayMask))
        return;
    if (LineRenderer* line = m_lineRender.Get())
    {
        line->SetPosition(0, origin);
        line->SetPosition(1, hit.point);
    }
    if (Bodyguard* bodyguard = hit.collider->gameObject().GetComponent<Bodyguard>())
    {
        bodyguard->KillBodyguard(bodyguard->transform().position() - origin);
        Shot();
    }
}

void Sniper::Shot()
{
    // Set before the shot is announced, so a listener that leads back here finds it spent.
    m_shot = true;
    if (LineRenderer* line = m_lineRender.Get())
        line->SetPositionCount(0);
    GameplayEvents::SendGunFiredEvent();
}

void Sniper::GameplayEvents_SnipeEvent()
{
    President* president = m_president.Get();
    if (m_shot || !president)
        return;
    // The kill precedes Shot: the President is dead when the gunshot is announced, so his handler
    // ignores it instead of playing the startle over his death.
    president->KillPresident((president->transform().position() - transform().position()).normalized(), this);
    Shot();
}

void Sniper::Reflect(TypeBuilder<Sniper>& b)
{
    b.Field("m_rayMask", &Sniper::m_rayMask)
        .Field("m_lineRender", &Sniper::m_lineRender)
        .Binding("Shot", &Sniper::Shot);
}
