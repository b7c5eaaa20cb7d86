// The audio service: one channel per mixer group, and the music and sound-effect switches.
//
// Initialise makes a channel object per group of the configured mixer (in mixer order, so the
// channel number is the group's index), reads the two switches from the save store and applies
// them by moving the mixer to one of four snapshots: the switches silence whole groups while
// channels keep playing underneath. Channel numbers outside the list (CHANNEL_ONESHOT among
// them) play through a temporary source at the origin instead. Game code reaches the service
// through Nexum::Audio().
//
// What it plays on channels, stops and switches is filed on the debug log's AUDIO_LOG_SYSTEM
// channel. Created and owned by the start-up step (audio_service_setup.h); the channel objects
// belong to the world and are held by weak handles. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "audio/manager/audio_channel.h"
#include "engine/audio/audio_mixer.h"
#include "engine/scene/handle.h"

namespace VXAudio
{
class AudioClipReference;
class AudioSoundList;

// The debug log channel of the audio service.
inline constexpr const char* AUDIO_LOG_SYSTEM = "AUDIO";

// Reports a switch the player flipped: (the system, "Audio Music" or "Audio SFX"; the new value,
// 1 on, 0 off), as a toggle record of the analytics layer. Installed by a layer that knows the
// record type; empty: nothing is reported.
using PlayerInteractionReporter = std::function<void(const std::string& systemInteractWith, int32_t value)>;
void SetPlayerInteractionReporter(PlayerInteractionReporter reporter);

class AudioManager
{
public:
    // Where the manager's configuration comes from (the start-up component's AudioInterface).
    class IDelegate
    {
    public:
        virtual ~IDelegate() = default;
        virtual std::shared_ptr<engine::AudioMixer> GetAudioMixer() const = 0;
        virtual std::shared_ptr<engine::AudioMixerSnapshot> GetAllSnapshot() const = 0;
        virtual std::shared_ptr<engine::AudioMixerSnapshot> GetNoneSnapshot() const = 0;
        virtual std::shared_ptr<engine::AudioMixerSnapshot> GetMusicSnapshot() const = 0;
        virtual std::shared_ptr<engine::AudioMixerSnapshot> GetSFXSnapshot() const = 0;
        virtual const AudioSoundList* GetAudioSoundList() const = 0;
    };

    static constexpr int CHANNEL_ONESHOT = -1;
    static constexpr int CHANNEL_MASTER = 0;
    static constexpr int CHANNEL_MUSIC = 1;
    static constexpr int CHANNEL_SFX = 2;

    // Save keys of the switches (bucket "Audio"), no sub-key.
    static constexpr const char* MUSIC_ENABLED_KEY = "MUSIC_ENABLED";
    static constexpr const char* SFX_ENABLED_KEY = "SFX_ENABLED";
    // The format of a channel object's name: group name, channel number.
    static constexpr const char* CHANNEL_NAME_FORMAT = "{0} Channel ({1})";

    AudioManager() = default;
    AudioManager(const AudioManager&) = delete;
    AudioManager& operator=(const AudioManager&) = delete;

    // Stores `del` (not owned; may be null: then no channels exist), makes the channels in the
    // current world, loads the switches and applies them.
    void Initialise(IDelegate* del);

    bool MusicEnabled() const { return m_musicEnabled; }
    // Stores the switch, re-applies the snapshot, saves both switches and reports the toggle.
    void SetMusicEnabled(bool enabled);
    bool SFXEnabled() const { return m_sfxEnabled; }
    void SetSFXEnabled(bool enabled);
    // The configured sound list (nullptr without a delegate).
    const AudioSoundList* GetAudioSoundList() const;

    // Plays on a channel (AudioChannel::Play); `delay` in samples at 44.1 kHz. Out-of-range
    // channels play the clip once at the origin at full volume, ignoring the other arguments.
    void Play(const AudioClipReference* clipRef, int channel, uint64_t delay = 0, bool force = false,
              bool looping = false, std::function<void()> callback = {}, float pitch = 1.0f);
    // Overlays a sound on a channel at the reference's volume × `volume`; out-of-range channels
    // as for Play.
    void PlayOneShot(const AudioClipReference* clip, int channel, float volume = 1.0f, float pitch = 1.0f);
    // Stops a channel; ignored for a number outside the list.
    void Stop(int channel);
    void SetLooping(int channel, bool looping);
    // The channel, or nullptr outside the list.
    AudioChannel* GetChannel(int channel) const;
    engine::AudioSource* GetAudioSourceForChannel(int channel) const;
    int ChannelCount() const { return static_cast<int>(m_channels.size()); }
    // Sets the channel source's volume at once (`time` 0 or less) or fades it over `time`
    // seconds of game time; lasts until the next Play on the channel.
    void SetChannelVolumeInTime(int channel, float volume, float time);
    // Pause or resume a channel, fading over `time` seconds when it is not 0.
    void PauseChannel(int channel, float time);
    void UnpauseChannel(int channel, float time);

    // Moves the mixer to the snapshot of the two switches (over 0 seconds).
    void UpdateChannels();
    // The snapshot the switches select (nullptr without a delegate).
    std::shared_ptr<engine::AudioMixerSnapshot> SelectedSnapshot() const;

private:
    void PopulateChannels();
    void SaveSettings();
    static void PlayAtOrigin(const AudioClipReference* clipRef);

    IDelegate* m_delegate = nullptr;
    std::vector<engine::Handle<AudioChannel>> m_channels;
    bool m_sfxEnabled = true;
    bool m_musicEnabled = true;
};

}  // namespace VXAudio
