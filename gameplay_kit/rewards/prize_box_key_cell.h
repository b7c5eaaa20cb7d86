// One key of a prize box: shown or used up, with four animation states played through its
// UIAnimator. Awarding a key plays its sound when the award animation ends.
#pragma once

#include <functional>

#include "core/ui/ui_animator.h"
#include "engine/content/type_registry.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

namespace VXGameplay
{
class PrizeBoxKeyCell : public engine::Component
{
public:
    inline static const char* const ANIM_PRIZECHEST_KEYIDLE = "PrizeChest-KeyIdle";
    inline static const char* const ANIM_PRIZECHEST_KEYAWARDED = "PrizeChest-KeyAwarded";
    inline static const char* const ANIM_PRIZECHEST_KEYLOCKED = "PrizeChest-KeyLocked";
    inline static const char* const ANIM_PRIZECHEST_KEYUNLOCKED = "PrizeChest-KeyUnlocked";

    // Hides / shows the cell's object.
    void UseKey();
    void ShowKey();
    // Plays the award; when it ends, the key sound and then `callBack`.
    void PlayRewardedAnim(std::function<void()> callBack);
    void PlayLockedAnim();
    void PlayUnlockedAnim();
    void PlayIdleAnim();

    // Content field: m_anim; bindings UseKey, ShowKey, PlayLockedAnim, PlayUnlockedAnim, PlayIdleAnim.
    static void Reflect(engine::TypeBuilder<PrizeBoxKeyCell>& b);

    engine::Handle<VXCore::UI::UIAnimator> m_anim;
};
}  // namespace VXGameplay
