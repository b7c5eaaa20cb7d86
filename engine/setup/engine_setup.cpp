/*
 * Runs the physics, animation, render, UI and audio registrations one after another in this fixed
 * order, so callers need a single call.
 */
#include "engine/setup/engine_setup.h"

#include "engine/animation/register_animation.h"
#include "engine/audio/register_audio.h"
#include "engine/physics/register_physics_types.h"
#include "engine/render/render.h"
#include "engine/ui/register_ui.h"

namespace engine
{
void RegisterEngineTypes()
{
    RegisterPhysicsTypes();
    RegisterAnimationTypes();
    RegisterRenderTypes();
    RegisterUiTypes();
    RegisterAudioTypes();
}
}  // namespace engine
