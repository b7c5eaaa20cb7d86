// Nexum::Audio(): the facade's access object over the audio manager.
#pragma once

#include "core/services/service_access.h"

namespace VXAudio
{
class AudioManager;

// Forwards every call to the manager (not owned; it outlives the facade's registration).
// The facade's `delay` is a start delay in samples at 44.1 kHz; negative values count as 0.
class AudioManagerAccess final : public VXCore::AudioAccess
{
public:
    explicit AudioManagerAccess(AudioManager& audioManager) : m_audioManager(&audioManager) {}

    void PlaySFX(const AudioClipReference* clipRef, float delay, bool force, bool looping,
                 std::function<void()> callback, int channel, float pitch) override;
    // The same as PlaySFX: the channel decides what the sound is.
    void PlayMusic(const AudioClipReference* clipRef, float delay, bool force, bool looping,
                   std::function<void()> callback, int channel, float pitch) override;
    void PlayOneShotSFX(const AudioClipReference* clip, float volume, int channel, float pitch) override;
    void SetChannelVolume(int channel, float volume) override;
    void SetChannelVolumeInTime(int channel, float volume, float time) override;
    void Stop(int channel) override;
    const VXAudio::AudioSoundList* AudioSoundList() const override;
    bool SFXEnabled() const override;
    void SetSFXEnabled(bool enabled) override;
    bool MusicEnabled() const override;
    void SetMusicEnabled(bool enabled) override;

    AudioManager& GetAudioManager() const { return *m_audioManager; }

private:
    AudioManager* m_audioManager;
};

}  // namespace VXAudio
