#include "engine/setup/engine_setup.h"

#if GUARDLINE_HAS_PHYSICS
#include "engine/physics/register_physics_types.h"
#endif
#if GUARDLINE_HAS_ANIMATION
#include "engine/animation/register_animation.h"
#endif
#if GUARDLINE_HAS_RENDER
#include "engine/render/render.h"
#endif
#if GUARDLINE_HAS_UI
#include "engine/ui/register_ui.h"
#endif
#if GUARDLINE_HAS_AUDIO
#include "engine/audio/register_audio.h"
#endif

namespace engine
{
void RegisterEngineTypes()
{
#if GUARDLINE_HAS_PHYSICS
    RegisterPhysicsTypes();
#endif
#if GUARDLINE_HAS_ANIMATION
    RegisterAnimationTypes();
#endif
#if GUARDLINE_HAS_RENDER
    RegisterRenderTypes();
#endif
#if GUARDLINE_HAS_UI
    RegisterUiTypes();
#endif
#if GUARDLINE_HAS_AUDIO
    RegisterAudioTypes();
#endif
}
}  // namespace engine
