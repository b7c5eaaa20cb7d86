/*
 * Binds the mixer, the snapshot names and the sound list to content, and turns a snapshot name
 * into a snapshot each time a getter asks. The check at load uses the same mixer lookup as the
 * getters, so a name it reports is one they find nothing for.
 */
#include "audio/manager/audio_interface.h"

#include "engine/content/type_registry.h"
#include "engine/platform/log.h"

namespace VXAudio
{
void AudioInterface::Reflect(engine::TypeBuilder<AudioInterface>& b)
{
    b.Field("m_audioMixer", &AudioInterface::m_audioMixer)
        .Field("m_allSnapshot", &AudioInterface::m_allSnapshot)
        .Field("m_noneSnapshot", &AudioInterface::m_noneSnapshot)
        .Field("m_musicSnapshot", &AudioInterface::m_musicSnapshot)
        .Field("m_sfxSnapshot", &AudioInterface::m_sfxSnapshot)
        .Field("m_audioSoundList", &AudioInterface::m_audioSoundList);
}

std::shared_ptr<engine::AudioMixerSnapshot> AudioInterface::Snapshot(const std::string& name) const
{
    if (!m_audioMixer || name.empty())
        return nullptr;
    return m_audioMixer->FindSnapshot(name);
}

void AudioInterface::OnLoaded()
{
    if (!m_audioMixer)
        return;
    // An empty name is passed over without an error, because Snapshot answers it with null before
    // it asks the mixer.
    for (const std::string* name : {&m_allSnapshot, &m_noneSnapshot, &m_musicSnapshot, &m_sfxSnapshot})
        if (!name->empty() && !m_audioMixer->FindSnapshot(*name))
            engine::Log::ContentError(
                path(), "AudioInterface",
                "the mixer '" + m_audioMixer->path() + "' has no snapshot '" + *name + "'");
}

}  // namespace VXAudio
