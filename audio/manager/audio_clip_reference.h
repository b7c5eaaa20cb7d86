// One playable sound: a clip and its own volume factor.
#pragma once

#include <memory>

#include "engine/audio/audio_clip.h"
#include "engine/content/fwd.h"

namespace VXAudio
{
// A sound as content names it: {"audioClip": "Audio/click", "volume": 0.8}. An empty reference
// (no clip) is valid and plays nothing.
class AudioClipReference
{
public:
    // The clip (a WAV asset by resource path); may be empty.
    std::shared_ptr<engine::AudioClip> audioClip;
    // Per-sound volume factor, multiplied into the channel volume when played.
    float volume = 1.0f;

    // True when there is a clip to play.
    bool HasClip() const { return audioClip != nullptr; }

    // Content fields: audioClip, volume.
    static void Reflect(engine::TypeBuilder<AudioClipReference>& b);
};

}  // namespace VXAudio
