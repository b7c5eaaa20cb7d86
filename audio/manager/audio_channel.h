// One audio channel: a scene object with one audio source routed to one mixer group.
//
// The audio manager makes one channel per mixer group at start-up (their objects survive scene
// loads). Play replaces the channel's sound (unless one is playing and the call is not forced),
// PlayOneShot overlays sounds on it, Pause and Unpause fade it out and in. Routines of the
// channel (end-of-clip callbacks, fades) run on this component and end with it. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/content/fwd.h"
#include "engine/routines/routine.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

namespace VXAudio
{
class AudioClipReference;

class AudioChannel : public engine::Component
{
public:
    // Tolerance of the pause fades' comparisons (volumes and the zero fade time).
    static constexpr float EPSILON = 1e-5f;

    // Adds the channel's audio source (not playing on awake) with `mixerGroup` as its output.
    void Init(std::shared_ptr<engine::AudioMixerGroup> mixerGroup);

    // Plays `clipRef` from the start after `delay` samples at 44.1 kHz, at base volume × the
    // reference's volume. Ignored for an empty reference, and while the source plays unless
    // `force`. `callback` (may be empty) runs once, one clip length of game time later.
    void Play(const AudioClipReference* clipRef, uint64_t delay, bool force, bool looping,
              std::function<void()> callback, float pitch);
    // Overlays `clipRef` at the reference's volume × `volume`, then sets the source's pitch
    // (which affects everything on the source). Ignored for an empty reference.
    void PlayOneShot(const AudioClipReference* clipRef, float volume, float pitch);
    // Stops the main sound and the overlays (a pending end-of-clip callback still runs).
    void Stop();
    void SetLooping(bool looping);
    // The channel's base volume factor (applied at the next Play).
    void SetVolume(float volume) { m_baseVolume = volume; }
    float GetVolume() const { return m_baseVolume; }
    bool GetChannelPaused() const { return m_channelPaused; }
    engine::AudioSource* GetAudioSource() const { return m_audioSource.Get(); }
    const std::shared_ptr<engine::AudioMixerGroup>& GetAudioMixerGroup() const { return m_audioMixerGroup; }
    // Pauses the source at once (`time` 0 or less) or after fading it to silence over `time`
    // seconds of game time.
    void Pause(float time);
    // Resumes at once (`time` 0 or less) or fades back to the base volume over `time` seconds.
    void Unpause(float time);
    // Moves the source volume linearly to `volume` over `time` seconds of game time (at once
    // for `time` 0 or less). Fades are not cancelled by later calls; the next Play resets the
    // volume from the base volume.
    void FadeVolume(float volume, float time);

    // Content field: m_baseVolume.
    static void Reflect(engine::TypeBuilder<AudioChannel>& b);

private:
    engine::Routine EndOfClip(float seconds);
    engine::Routine PauseFade(float target, float time, bool pauseAtEnd);
    engine::Routine VolumeFade(float target, float time);

    float m_baseVolume = 1.0f;
    engine::Handle<engine::AudioSource> m_audioSource;
    std::function<void()> m_callback;
    std::shared_ptr<engine::AudioMixerGroup> m_audioMixerGroup;
    bool m_channelPaused = false;
    engine::Coroutine m_pauseFn;
    engine::Coroutine m_endOfClip;
};

}  // namespace VXAudio
