// The game's named sounds: a data asset with one clip reference per sound.
#pragma once

#include <array>
#include <string_view>

#include "audio/manager/audio_clip_reference.h"
#include "engine/content/asset.h"

namespace VXAudio
{
// Content: {"type": "AudioSoundList", "fields": {"ButtonPositive": {"audioClip": "Audio/..."}}}.
// A sound the file leaves out is an empty reference, which plays nothing.
class AudioSoundList : public engine::DataAsset
{
public:
    AudioClipReference Example;
    AudioClipReference ButtonPositive;
    AudioClipReference ButtonNegative;
    // The click of every pressed control (AudioAutoButton).
    AudioClipReference AutoButton;
    AudioClipReference UpgradeButton;
    AudioClipReference Talk;
    AudioClipReference NewRecord;
    AudioClipReference PrizeBoxCoins;
    AudioClipReference PrizeBoxTopReward;
    AudioClipReference PrizeBoxKeyUnlocked;
    AudioClipReference MusicMain;
    AudioClipReference MusicMenu;

    // Every sound's name, in declaration order.
    static const std::array<std::string_view, 12>& SoundNames();
    // The sound of that name ("ButtonPositive"), or nullptr for a name the list does not have.
    // Play and PlayOneShot ignore a null or empty reference, so a missing sound stays silent.
    const AudioClipReference* FindSound(std::string_view name) const;

    // Content fields: one per sound, named like the members.
    static void Reflect(engine::TypeBuilder<AudioSoundList>& b);
};

}  // namespace VXAudio
