/*
 * Shows or hides one key and plays its named animations through m_anim. A cell keeps no state of
 * its own about being held or used; its caller, such as PrizeBoxKeyRow, decides which animation
 * fits. Without an animator the play methods do nothing.
 */
#include "gameplay_kit/rewards/prize_box_key_cell.h"

#include "audio/manager/audio_sound_list.h"
#include "core/services/nexum.h"
#include "engine/scene/game_object.h"

namespace VXGameplay
{
namespace
{
constexpr int CHANNEL_SFX = 2;
}

void PrizeBoxKeyCell::Reflect(engine::TypeBuilder<PrizeBoxKeyCell>& b)
{
    // PlayRewardedAnim takes a callback and has no binding here, so it is called from code, as
    // PrizeBoxKeyRow::AwardKey does.
    b.Field("m_anim", &PrizeBoxKeyCell::m_anim)
        .Binding("UseKey", &PrizeBoxKeyCell::UseKey)
        .Binding("ShowKey", &PrizeBoxKeyCell::ShowKey)
        .Binding("PlayLockedAnim", &PrizeBoxKeyCell::PlayLockedAnim)
        .Binding("PlayUnlockedAnim", &PrizeBoxKeyCell::PlayUnlockedAnim)
        .Binding("PlayIdleAnim", &PrizeBoxKeyCell::PlayIdleAnim);
}

void PrizeBoxKeyCell::UseKey()
{
    // Switches off the whole game object, not just the key's picture; ShowKey reverses it.
    gameObject().SetActive(false);
}

void PrizeBoxKeyCell::ShowKey()
{
    gameObject().SetActive(true);
}

void PrizeBoxKeyCell::PlayRewardedAnim(std::function<void()> callBack)
{
    VXCore::UI::UIAnimator* anim = m_anim.Get();
    // With no animator there is no animation end to wait for, so neither the sound nor callBack
    // runs.
    if (!anim)
        return;
    // The closure owns callBack and does not capture the cell, so running it does not depend on
    // the cell still existing.
    anim->PlayAnimation(ANIM_PRIZECHEST_KEYAWARDED,
                        [callBack = std::move(callBack)]
                        {
                            // A missing audio service or sound list costs the sound alone;
                            // callBack below still runs.
                            if (VXCore::AudioAccess* audio = VXCore::Nexum::Audio())
                                if (const VXAudio::AudioSoundList* sounds = audio->AudioSoundList())
                                    audio->PlayOneShotSFX(&sounds->PrizeBoxKeyUnlocked, 1.0f, CHANNEL_SFX,
                                                          1.0f);
                            if (callBack)
                                callBack();
                        });
}

void PrizeBoxKeyCell::PlayLockedAnim()
{
    if (VXCore::UI::UIAnimator* anim = m_anim.Get())
        anim->PlayAnimation(ANIM_PRIZECHEST_KEYLOCKED);
}

void PrizeBoxKeyCell::PlayUnlockedAnim()
{
    if (VXCore::UI::UIAnimator* anim = m_anim.Get())
        anim->PlayAnimation(ANIM_PRIZECHEST_KEYUNLOCKED);
}

void PrizeBoxKeyCell::PlayIdleAnim()
{
    if (VXCore::UI::UIAnimator* anim = m_anim.Get())
        anim->PlayAnimation(ANIM_PRIZECHEST_KEYIDLE);
}
}  // namespace VXGameplay
