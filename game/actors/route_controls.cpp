/*
 * Wipes the routes of living bodyguards that can still draw, in one pass over them all.
 */
#include "game/actors/route_controls.h"

#include "game/actors/actor_support.h"
#include "game/actors/bodyguard.h"

void RouteControls::ClearRoutes()
{
    bool cleared = false;
    for (Bodyguard* bodyguard : engine::FindObjectsOfType<Bodyguard>())
        if (bodyguard->IsAlive() && bodyguard->CanDraw())
        {
            bodyguard->ClearRoute();
            cleared = true;
        }
    // When nobody could be cleared, as in a running level, the kept routes must stay.
    if (cleared)
        ActorSupport::ForgetKeptRoutes();
}

void RouteControls::Reflect(engine::TypeBuilder<RouteControls>& b)
{
    b.Binding("ClearRoutes", &RouteControls::ClearRoutes);
}
