#include "audio/manager/audio_service_setup.h"

#include <memory>

#include "audio/manager/audio_channel.h"
#include "audio/manager/audio_clip_reference.h"
#include "audio/manager/audio_interface.h"
#include "audio/manager/audio_manager.h"
#include "audio/manager/audio_manager_access.h"
#include "audio/manager/audio_sound_list.h"
#include "core/services/bootstrap.h"
#include "core/services/nexum.h"
#include "engine/audio/register_audio.h"
#include "engine/content/type_registry.h"

namespace VXAudio
{
void RegisterAudioServiceTypes()
{
    static const bool s_once = []
    {
        engine::RegisterAudioTypes();
        auto& registry = engine::TypeRegistry::Instance();
        // The record first: the sound list's fields are read with its codec.
        registry.RegisterRecord<AudioClipReference>("AudioClipReference");
        registry.RegisterDataAsset<AudioSoundList>("AudioSoundList");
        registry.RegisterDataAsset<AudioInterface>("AudioInterface");
        registry.RegisterComponent<AudioChannel>("AudioChannel");
        return true;
    }();
    (void)s_once;
}

void InitAudio(VXCore::Bootstrap& bootstrap)
{
    auto audioInterface = std::dynamic_pointer_cast<AudioInterface>(bootstrap.GetAudioInterface());
    auto audioManager = std::make_shared<AudioManager>();
    // The manager keeps a plain pointer to its delegate; the start-up component holds the asset
    // too, but keeping it here as well makes the lifetime independent of its field.
    if (audioInterface)
        bootstrap.KeepAlive(audioInterface);
    bootstrap.KeepAlive(audioManager);
    audioManager->Initialise(audioInterface.get());
    VXCore::Nexum::InitialiseAudioNexum(std::make_unique<AudioManagerAccess>(*audioManager));
}

void InstallAudioBootstrapHook()
{
    VXCore::Bootstrap::Hooks().initAudio = &InitAudio;
}

}  // namespace VXAudio
