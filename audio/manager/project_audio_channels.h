// This game's channel numbers: the framework's three plus the channels of its extra mixer
// groups. Channel numbers follow the mixer's group order (Master, Music, SFX, Example, Example2).
#pragma once

#include "audio/manager/audio_manager.h"

namespace VXAudio
{
class ProjectAudioChannels
{
public:
    static constexpr int CHANNEL_ONESHOT = AudioManager::CHANNEL_ONESHOT;
    static constexpr int CHANNEL_MASTER = AudioManager::CHANNEL_MASTER;
    static constexpr int CHANNEL_MUSIC = AudioManager::CHANNEL_MUSIC;
    static constexpr int CHANNEL_SFX = AudioManager::CHANNEL_SFX;
    // The "Example" and "Example2" groups.
    static constexpr int CHANNEL_EXAMPLE = 3;
    static constexpr int CHANNEL_EXAMPLE2 = 4;
};

}  // namespace VXAudio
