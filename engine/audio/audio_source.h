// Audio sources and the listener.
//
// Playback advances with game time in the animation phase (AudioSystem), headless or not, so
// isPlaying and the end of a clip fall on the same frames everywhere: a clip of length L is
// counted from the start of the frame in which Play was called (that frame's time counts), so
// a 0.5 s clip played in frame 0 reads as not playing from the Update of the frame at which
// 0.5 s of game time have passed. Pitch scales the rate; a time scale of 0 holds every source. isPlaying is
// true while the main clip plays (including its start delay) or any one-shot overlay is still sounding, and
// false while paused. Disabling the component or its object stops it; enabling it plays the clip again when
// playOnAwake is set. Main thread only.
//
// The sound device hears a voice from its first sample (or the position SetTime gave), one frame
// after the game's clock started counting it; a voice that reaches its end in game time plays on to
// its end in the device (see AudioSystem).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_mixer.h"
#include "engine/content/type_registry.h"
#include "engine/math/vector3.h"
#include "engine/scene/component.h"

namespace engine
{
class AudioSystem;

class AudioSource : public Component
{
public:
    // The rate in which Play's delay is counted, whatever the device rate.
    static constexpr int DELAY_SAMPLE_RATE = 44100;

    AudioSource();
    ~AudioSource() override;
    static void Reflect(TypeBuilder<AudioSource>& b);

    const std::shared_ptr<AudioClip>& clip() const { return m_clip; }
    // Sets the clip (a playing source keeps playing the old one until the next Play).
    void SetClip(std::shared_ptr<AudioClip> clip) { m_clip = std::move(clip); }
    float volume() const { return m_volume; }
    void SetVolume(float volume);
    // Playback rate factor (0.5 is an octave down and twice as long).
    float pitch() const { return m_pitch; }
    void SetPitch(float pitch) { m_pitch = pitch; }
    bool loop() const { return m_loop; }
    void SetLoop(bool loop) { m_loop = loop; }
    bool playOnAwake() const { return m_playOnAwake; }
    void SetPlayOnAwake(bool play) { m_playOnAwake = play; }
    bool mute() const { return m_mute; }
    void SetMute(bool mute) { m_mute = mute; }
    // Stored for content; sources are not positioned in space.
    float spatialBlend() const { return m_spatialBlend; }
    void SetSpatialBlend(float blend) { m_spatialBlend = blend; }
    const std::shared_ptr<AudioMixerGroup>& outputAudioMixerGroup() const { return m_group; }
    void SetOutputAudioMixerGroup(std::shared_ptr<AudioMixerGroup> group) { m_group = std::move(group); }

    // Starts the clip from the beginning after `delaySamples` samples at 44.1 kHz.
    void Play(uint64_t delaySamples = 0);
    void PlayDelayed(float delaySeconds);
    // Overlays a clip at volume × volumeScale; it plays to its end (or Stop) whatever the main
    // clip does.
    void PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale = 1.0f);
    // Stops the main clip and every one-shot.
    void Stop();
    void Pause();
    void UnPause();
    bool isPlaying() const;
    // Position in the main clip, seconds / sample frames of the clip.
    float time() const;
    void SetTime(float seconds);
    int timeSamples() const;
    void SetTimeSamples(int samples);

    // A temporary object at `position` playing `clip` once at `volume`; it destroys itself
    // when the clip ends. Returns the object (nullptr for an empty clip or without a world).
    static GameObject* PlayClipAtPoint(std::shared_ptr<AudioClip> clip, const Vector3& position,
                                       float volume = 1.0f);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // ---- Used by the AudioSystem ----
    struct Voice
    {
        std::shared_ptr<AudioClip> clip;
        double position = 0;  // seconds into the clip, in game time
        double delay = 0;     // seconds still to wait, in game time
        // Where the device starts the voice when it first hears it: the clip position and start
        // delay the voice was started with.
        double startPosition = 0;
        double startDelay = 0;
        float volumeScale = 1;
        bool loop = false;
        uint64_t id = 0;  // new for every start, so the mixer restarts its cursor
    };
    // Advances playback by game seconds (times pitch); voices that reached their end are moved
    // to `outEnded` when it is given.
    void Advance(double deltaTime, std::vector<Voice>* outEnded = nullptr);
    bool paused() const { return m_paused; }
    const Voice* mainVoice() const { return m_playing ? &m_main : nullptr; }
    const std::vector<Voice>& oneShots() const { return m_oneShots; }

private:
    void Register();
    void Unregister();

    std::shared_ptr<AudioClip> m_clip;
    std::shared_ptr<AudioMixerGroup> m_group;
    float m_volume = 1;
    float m_pitch = 1;
    float m_spatialBlend = 0;
    bool m_loop = false;
    bool m_playOnAwake = true;
    bool m_mute = false;
    bool m_playing = false;
    bool m_paused = false;
    bool m_registered = false;
    Voice m_main;
    std::vector<Voice> m_oneShots;
};

// The ears of the scene. Its process-wide volume scales every source.
class AudioListener : public Component
{
public:
    static float volume();
    static void SetVolume(float volume);
};

}  // namespace engine
