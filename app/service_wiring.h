// Connects the framework services at start-up: the layers below cannot see each other, so the
// executable (which sees them all) installs the start-up steps and the cross-layer hooks.
#pragma once

#include "engine/runtime/world_system.h"

namespace guardline
{
// Present in a world that plays a level for a tool (an in-process simulation, a solver's play, a
// proof of a level made at run time): such a world starts no analytics service, so that its
// plays neither reach the analytics endpoints nor count as a player's records. Nothing else of
// the world's start-up changes (analytics draws nothing from the world's random generator).
class OfflineWorld : public engine::WorldSystem
{
public:
    using WorldSystem::WorldSystem;
};

// Installs the analytics, audio and haptics start-up steps, the toggle reporters of audio and
// haptics, and the pop-ups' sound and analytics hooks. Idempotent; call before the first scene.
void WireServices();
}  // namespace guardline
