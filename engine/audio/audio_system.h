// The audio device of a world: advances every source with game time and mixes them.
//
// Headless nothing else happens: a silent device. With a sound device the host calls MixInto
// from its audio callback thread. Threading: at the end of each animation phase the main thread
// publishes an immutable list of the voices that sound (clip, gain, rate, loop, start delay,
// paused) by swapping a shared pointer under a mutex held only for the swap; the mixing thread
// takes the current list under the same mutex and mixes without it. Cursors inside clips
// belong to the mixing thread: a voice seen for the first time starts at the position it was
// published with; a voice no longer published falls silent. So sound follows the main thread's
// state one frame behind, without gaps.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/runtime/world_system.h"

namespace engine
{
class AudioSource;
class AudioMixer;

class AudioSystem final : public WorldSystem
{
public:
    explicit AudioSystem(World& world);
    ~AudioSystem() override;

    // Sources register from OnEnable and leave from OnDisable.
    void Register(AudioSource* source);
    void Unregister(AudioSource* source);
    // Keeps a mixer whose snapshot transition is running advanced with real time.
    void TrackMixer(std::shared_ptr<AudioMixer> mixer);

    // Advances sources with game time and mixer transitions with real time, then publishes.
    void OnAnimate(double deltaTime, double unscaledDeltaTime) override;

    // Fills `frames` interleaved stereo frames at `sampleRate` with the published voices
    // (overwrites the buffer). Callable from one audio thread while the main thread runs.
    void MixInto(float* interleavedStereo, int frames, int sampleRate);

    // Number of sources registered (enabled, on active objects).
    size_t sourceCount() const { return m_sources.size(); }

    // One voice as published to the mixing thread.
    struct PublishedVoice
    {
        uint64_t id = 0;
        std::shared_ptr<AudioClip> clip;
        double position = 0;  // seconds, when first seen
        double delay = 0;     // seconds, when first seen
        float gain = 1;       // source volume × one-shot scale × groups × listener
        float pitch = 1;
        bool loop = false;
        bool paused = false;
    };

private:
    struct Cursor
    {
        double frame = 0;  // position in clip frames
        double delay = 0;  // output frames still to wait
        bool done = false;
        uint64_t seenInMix = 0;
    };
    void Publish();

    std::vector<AudioSource*> m_sources;
    std::vector<std::weak_ptr<AudioMixer>> m_mixers;

    std::mutex m_publishMutex;
    std::shared_ptr<const std::vector<PublishedVoice>> m_published;

    // Mixing-thread state.
    std::unordered_map<uint64_t, Cursor> m_cursors;
    uint64_t m_mixCount = 0;
};

}  // namespace engine
