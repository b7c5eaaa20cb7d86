// The "clear" control of the planning phase: removes every bodyguard's route (and the marks
// they made) and forgets the routes kept from the last attempt, so the level can be planned
// afresh. Placed on the control in the game screen's template; its button binds ClearRoutes.
// Main thread only.
#pragma once

#include "engine/content/type_registry.h"
#include "engine/scene/component.h"

class RouteControls : public engine::Component
{
public:
    // Clears every route that can still be redrawn; a level already running is left alone.
    void ClearRoutes();

    // Binding: ClearRoutes.
    static void Reflect(engine::TypeBuilder<RouteControls>& b);
};
