/*
 * Caches the hash of a state's name on first use; code that changes animationName later must set
 * animationNameHash back to -1, or the old hash is returned.
 */
#include "core/ui/ui_anim_state.h"

#include "engine/animation/animator.h"

namespace VXCore::UI
{
int UIAnimState::GetAnimNameHash()
{
    if (animationNameHash == -1)
        animationNameHash = engine::Animator::StringToHash(animationName);
    return animationNameHash;
}

void UIAnimState::Reflect(engine::TypeBuilder<UIAnimState>& b)
{
    b.Field("animationName", &UIAnimState::animationName)
        .Field("isPositionRelative", &UIAnimState::isPositionRelative)
        .Field("overrideFirstPosition", &UIAnimState::overrideFirstPosition);
}
}  // namespace VXCore::UI
