// The audio device of a world: advances every source with game time and mixes them.
//
// Without a sound device (headless) nothing else happens: a silent device, which never decodes a
// clip's samples. A host that opens a device calls SetOutputOpen(true) and then MixInto from its
// audio callback thread. Threading: at the end of each animation phase the main thread publishes
// an immutable list of the voices that sound (clip, gain, rate, loop, start delay, paused) by
// swapping a shared pointer under a mutex held only for the swap; the mixing thread takes the
// current list under the same mutex and mixes without it. Cursors inside clips belong to the
// mixing thread: a voice seen for the first time starts at its first sample (or where SetTime
// put it), so sound follows the main thread's state one frame behind, without losing the start
// of a sound. A voice that reaches its end in game time stays published as a tail until the
// device has played it to its end too; a voice stopped (Stop, a new Play, a disabled source)
// falls silent at once.
//
// The master bus ends in a peak limiter: whatever the voices add up to, no output sample goes
// beyond LIMITER_CEILING. It takes the gain down at once where the sum would pass the ceiling and
// lets it back up over LIMITER_RELEASE_SECONDS, so overlapping loud effects duck together
// instead of clipping; a mix that stays below the ceiling passes unchanged.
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
    // The limiter's ceiling (-1 dBFS) and the time its gain takes to recover (to 1/e of the cut).
    static constexpr float LIMITER_CEILING = 0.891f;
    static constexpr double LIMITER_RELEASE_SECONDS = 0.08;

    explicit AudioSystem(World& world);
    ~AudioSystem() override;

    // Sources register from OnEnable and leave from OnDisable.
    void Register(AudioSource* source);
    void Unregister(AudioSource* source);
    // Keeps a mixer whose snapshot transition is running advanced with real time.
    void TrackMixer(std::shared_ptr<AudioMixer> mixer);

    // Whether a sound device takes the mix. Opened, each frame publishes the voices that sound
    // and decodes their clips on first use (one file read each, on the main thread); closed,
    // nothing is published and MixInto gives silence. Main thread; closed at creation.
    void SetOutputOpen(bool open);
    bool outputOpen() const { return m_outputOpen; }

    // Advances sources with game time and mixer transitions with real time, then publishes.
    void OnAnimate(double deltaTime, double unscaledDeltaTime) override;

    // Fills `frames` interleaved stereo frames at `sampleRate` with the published voices
    // (overwrites the buffer). Callable from one audio thread while the main thread runs.
    void MixInto(float* interleavedStereo, int frames, int sampleRate);

    // What the master bus has seen since creation. Read on the mixing thread, or once it has
    // stopped (tests mix on the main thread).
    struct MixStats
    {
        float peakBeforeLimiter = 0;  // largest absolute sample of the voices' sum
        float peakOut = 0;            // largest absolute sample written
        uint64_t framesLimited = 0;   // output frames whose gain the limiter took down
        uint64_t framesMixed = 0;
    };
    const MixStats& mixStats() const { return m_stats; }

    // Number of sources registered (enabled, on active objects).
    size_t sourceCount() const { return m_sources.size(); }

    // One voice as published to the mixing thread.
    struct PublishedVoice
    {
        uint64_t id = 0;
        std::shared_ptr<AudioClip> clip;
        double position = 0;  // seconds into the clip where the device starts it
        double delay = 0;     // seconds before that start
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
    // A voice over in game time that the device may still be playing.
    struct Tail
    {
        PublishedVoice voice;
        double secondsLeft = 0;  // real time it stays published
    };
    void Publish();
    void Limit(float* interleavedStereo, int frames, int sampleRate);

    std::vector<AudioSource*> m_sources;
    std::vector<std::weak_ptr<AudioMixer>> m_mixers;
    std::vector<Tail> m_tails;
    bool m_outputOpen = false;

    std::mutex m_publishMutex;
    std::shared_ptr<const std::vector<PublishedVoice>> m_published;

    // Mixing-thread state.
    std::unordered_map<uint64_t, Cursor> m_cursors;
    uint64_t m_mixCount = 0;
    double m_limiterCut = 0;  // gain taken off: the output is the sum × (1 - cut)
    int m_limiterRate = 0;
    double m_limiterRelease = 0;  // factor of the cut kept per frame
    MixStats m_stats;
};

}  // namespace engine
