// An audio service stand-in for tests: it owns a sound list and writes down every sound asked
// of it by name ("Talk", "NewRecord"), with its channel. Install it with Nexum::InitialiseAudioNexum.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "audio/manager/audio_sound_list.h"
#include "core/services/service_access.h"

namespace kit_test
{
class RecordingAudio final : public VXCore::AudioAccess
{
public:
    struct Played
    {
        std::string sound;  // the list's name of the clip, "?" for a clip not on the list
        int channel;
        bool operator==(const Played&) const = default;
    };

    void PlaySFX(const VXAudio::AudioClipReference* clip, float, bool, bool, std::function<void()>,
                 int channel, float) override
    {
        played.push_back({NameOf(clip), channel});
    }
    void PlayMusic(const VXAudio::AudioClipReference*, float, bool, bool, std::function<void()>, int,
                   float) override
    {
    }
    void PlayOneShotSFX(const VXAudio::AudioClipReference* clip, float, int channel, float) override
    {
        played.push_back({NameOf(clip), channel});
    }
    void SetChannelVolume(int, float) override {}
    void SetChannelVolumeInTime(int, float, float) override {}
    void Stop(int) override {}
    const VXAudio::AudioSoundList* AudioSoundList() const override { return &sounds; }
    bool SFXEnabled() const override { return true; }
    void SetSFXEnabled(bool) override {}
    bool MusicEnabled() const override { return true; }
    void SetMusicEnabled(bool) override {}

    // How many times the sound `name` was played.
    int Count(std::string_view name) const
    {
        int count = 0;
        for (const Played& p : played)
            count += p.sound == name ? 1 : 0;
        return count;
    }

    VXAudio::AudioSoundList sounds;
    std::vector<Played> played;

private:
    std::string NameOf(const VXAudio::AudioClipReference* clip) const
    {
        for (std::string_view name : VXAudio::AudioSoundList::SoundNames())
            if (sounds.FindSound(name) == clip)
                return std::string(name);
        return "?";
    }
};
}  // namespace kit_test
