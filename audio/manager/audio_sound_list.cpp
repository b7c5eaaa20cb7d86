/*
 * Holds the table that pairs each sound name with its member, and loops over it to list the names,
 * find a sound and bind the content fields. Adding a sound takes a new member and a new row, with
 * the array sizes raised to match.
 */
#include "audio/manager/audio_sound_list.h"

#include "engine/content/type_registry.h"

namespace VXAudio
{
namespace
{
// One table drives the names, the lookup and the content fields, so they cannot drift apart.
struct SoundEntry
{
    std::string_view name;
    // A pointer to member belongs to no particular list, so one constant table serves every
    // instance; FindSound applies it to its own object.
    AudioClipReference AudioSoundList::*member;
};
// The size must equal the number of rows: a larger one still compiles and leaves entries with an
// empty name and a null member pointer. SoundNames repeats the same size.
constexpr std::array<SoundEntry, 12> SOUNDS{{
    {"Example", &AudioSoundList::Example},
    {"ButtonPositive", &AudioSoundList::ButtonPositive},
    {"ButtonNegative", &AudioSoundList::ButtonNegative},
    {"AutoButton", &AudioSoundList::AutoButton},
    {"UpgradeButton", &AudioSoundList::UpgradeButton},
    {"Talk", &AudioSoundList::Talk},
    {"NewRecord", &AudioSoundList::NewRecord},
    {"PrizeBoxCoins", &AudioSoundList::PrizeBoxCoins},
    {"PrizeBoxTopReward", &AudioSoundList::PrizeBoxTopReward},
    {"PrizeBoxKeyUnlocked", &AudioSoundList::PrizeBoxKeyUnlocked},
    {"MusicMain", &AudioSoundList::MusicMain},
    {"MusicMenu", &AudioSoundList::MusicMenu},
}};
}  // namespace

const std::array<std::string_view, 12>& AudioSoundList::SoundNames()
{
    static const std::array<std::string_view, 12> s_names = []
    {
        std::array<std::string_view, 12> names{};
        for (size_t i = 0; i < SOUNDS.size(); ++i)
            names[i] = SOUNDS[i].name;
        return names;
    }();
    return s_names;
}

// The match is exact and case-sensitive, so "talk" does not find "Talk". The result points into
// this list and is valid only while the list lives.
const AudioClipReference* AudioSoundList::FindSound(std::string_view name) const
{
    for (const SoundEntry& entry : SOUNDS)
        if (entry.name == name)
            return &(this->*entry.member);
    return nullptr;
}

void AudioSoundList::Reflect(engine::TypeBuilder<AudioSoundList>& b)
{
    for (const SoundEntry& entry : SOUNDS)
        b.Field(std::string(entry.name), entry.member);
}

}  // namespace VXAudio
