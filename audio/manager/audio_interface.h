// The start-up component's audio configuration: an editor-made asset naming the mixer, its four
// snapshots and the sound list.
//
// Content: {"type": "AudioInterface", "fields": {"m_audioMixer": "Audio/MainMixer",
//   "m_allSnapshot": "All", "m_noneSnapshot": "None", "m_musicSnapshot": "Music",
//   "m_sfxSnapshot": "SFX", "m_audioSoundList": "Audio/AudioSoundList"}}
// Snapshots are parts of the mixer, so they are named and looked up in it; a name the mixer does
// not have is reported once when the asset loads and reads as no snapshot.
#pragma once

#include <memory>
#include <string>

#include "audio/manager/audio_manager.h"
#include "audio/manager/audio_sound_list.h"
#include "engine/audio/audio_mixer.h"
#include "engine/content/asset.h"

namespace VXAudio
{
class AudioInterface : public engine::DataAsset, public AudioManager::IDelegate
{
public:
    std::shared_ptr<engine::AudioMixer> m_audioMixer;
    // Snapshot names: both switches on, both off, music only, sound effects only.
    std::string m_allSnapshot;
    std::string m_noneSnapshot;
    std::string m_musicSnapshot;
    std::string m_sfxSnapshot;
    std::shared_ptr<AudioSoundList> m_audioSoundList;

    std::shared_ptr<engine::AudioMixer> GetAudioMixer() const override { return m_audioMixer; }
    std::shared_ptr<engine::AudioMixerSnapshot> GetAllSnapshot() const override
    {
        return Snapshot(m_allSnapshot);
    }
    std::shared_ptr<engine::AudioMixerSnapshot> GetNoneSnapshot() const override
    {
        return Snapshot(m_noneSnapshot);
    }
    std::shared_ptr<engine::AudioMixerSnapshot> GetMusicSnapshot() const override
    {
        return Snapshot(m_musicSnapshot);
    }
    std::shared_ptr<engine::AudioMixerSnapshot> GetSFXSnapshot() const override
    {
        return Snapshot(m_sfxSnapshot);
    }
    const AudioSoundList* GetAudioSoundList() const override { return m_audioSoundList.get(); }

    // Checks that the mixer has every named snapshot (errors name the asset).
    void OnLoaded() override;

    // Content fields: the six above.
    static void Reflect(engine::TypeBuilder<AudioInterface>& b);

private:
    std::shared_ptr<engine::AudioMixerSnapshot> Snapshot(const std::string& name) const;
};

}  // namespace VXAudio
