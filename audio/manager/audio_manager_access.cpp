/*
 * Passes the facade's audio calls on to the manager, which holds the switches, channels and sound
 * list, so nothing here can fall out of step with it. Play calls have their arguments reordered on
 * the way, and the float start delay becomes a whole number of samples.
 */
#include "audio/manager/audio_manager_access.h"

#include <cmath>
#include <cstdint>

#include "audio/manager/audio_manager.h"

namespace VXAudio
{
namespace
{
uint64_t DelaySamples(float delay)
{
    // NaN and negative delays start at once rather than wrapping to a huge unsigned delay.
    if (!(delay > 0.0f))
        return 0;
    // Rounds to the nearest sample, halves upward: 0.4 gives 0, 0.5 gives 1, and 22050.0 gives
    // half a second at 44.1 kHz.
    return static_cast<uint64_t>(std::llround(static_cast<double>(delay)));
}
}  // namespace

void AudioManagerAccess::PlaySFX(const AudioClipReference* clipRef, float delay, bool force, bool looping,
                                 std::function<void()> callback, int channel, float pitch)
{
    m_audioManager->Play(clipRef, channel, DelaySamples(delay), force, looping, std::move(callback), pitch);
}

// The caller's channel is used as it is; CHANNEL_MUSIC is not filled in here.
void AudioManagerAccess::PlayMusic(const AudioClipReference* clipRef, float delay, bool force, bool looping,
                                   std::function<void()> callback, int channel, float pitch)
{
    m_audioManager->Play(clipRef, channel, DelaySamples(delay), force, looping, std::move(callback), pitch);
}

void AudioManagerAccess::PlayOneShotSFX(const AudioClipReference* clip, float volume, int channel,
                                        float pitch)
{
    // Volume and channel swap places between the two signatures. As int and float convert into
    // each other, passing them in the wrong order would still compile.
    m_audioManager->PlayOneShot(clip, channel, volume, pitch);
}

void AudioManagerAccess::SetChannelVolume(int channel, float volume)
{
    // A time of 0 asks for the volume at once instead of a fade.
    m_audioManager->SetChannelVolumeInTime(channel, volume, 0.0f);
}

void AudioManagerAccess::SetChannelVolumeInTime(int channel, float volume, float time)
{
    m_audioManager->SetChannelVolumeInTime(channel, volume, time);
}

void AudioManagerAccess::Stop(int channel)
{
    m_audioManager->Stop(channel);
}

const AudioSoundList* AudioManagerAccess::AudioSoundList() const
{
    return m_audioManager->GetAudioSoundList();
}

bool AudioManagerAccess::SFXEnabled() const
{
    return m_audioManager->SFXEnabled();
}

void AudioManagerAccess::SetSFXEnabled(bool enabled)
{
    m_audioManager->SetSFXEnabled(enabled);
}

bool AudioManagerAccess::MusicEnabled() const
{
    return m_audioManager->MusicEnabled();
}

void AudioManagerAccess::SetMusicEnabled(bool enabled)
{
    m_audioManager->SetMusicEnabled(enabled);
}

}  // namespace VXAudio
