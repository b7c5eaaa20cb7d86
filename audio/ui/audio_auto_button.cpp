/*
 * Works as a chain of early exits run once per frame: the effects switch, the configured click,
 * the pointer press, then the selected control. Only when all of them pass is one sound sent to
 * the audio service.
 */
#include "audio/ui/audio_auto_button.h"

#include "audio/manager/audio_manager.h"
#include "audio/manager/audio_service_setup.h"
#include "audio/manager/audio_sound_list.h"
#include "core/services/nexum.h"
#include "engine/content/type_registry.h"
#include "engine/input/input.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"

namespace VXAudio
{
void AudioAutoButton::Reflect(engine::TypeBuilder<AudioAutoButton>&) {}

void AudioAutoButton::LateUpdate()
{
    VXCore::AudioAccess* audio = VXCore::Nexum::Audio();
    if (!audio || !audio->SFXEnabled())
        return;
    const AudioSoundList* sounds = audio->AudioSoundList();
    // The button test holds only in the frame of the press, so keeping the button down gives one
    // click.
    if (!sounds || !sounds->AutoButton.HasClip() || !engine::Input::GetMouseButtonDown(0))
        return;
    // The event system selected the control in this frame's input phase, before any update.
    engine::EventSystem* eventSystem = engine::EventSystem::current();
    engine::GameObject* selected = eventSystem ? eventSystem->currentSelectedGameObject() : nullptr;
    if (!selected || !selected->GetComponent<engine::Selectable>() ||
        selected->CompareTag(DONT_TRIGGER_AUTO_SOUND_TAG))
        return;
    // A volume of 1 leaves the reference's own volume as the per-sound factor.
    audio->PlayOneShotSFX(&sounds->AutoButton, 1.0f, AudioManager::CHANNEL_SFX, 1.0f);
}

void RegisterAudioUiTypes()
{
    static const bool s_once = []
    {
        // This has its own run-once guard, so it does no harm when the service types are already
        // registered.
        RegisterAudioServiceTypes();
        engine::TypeRegistry::Instance().RegisterComponent<AudioAutoButton>("AudioAutoButton");
        return true;
    }();
    (void)s_once;
}

}  // namespace VXAudio
