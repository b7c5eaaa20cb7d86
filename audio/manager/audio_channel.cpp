#include "audio/manager/audio_channel.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "audio/manager/audio_clip_reference.h"
#include "engine/content/type_registry.h"
#include "engine/runtime/world.h"

namespace VXAudio
{
namespace
{
// Game time of the current frame (the routine phase reads the frame's scaled time).
double FrameDeltaTime()
{
    engine::World* world = engine::World::Current();
    return world ? world->clock().deltaTime : 0.0;
}
}  // namespace

void AudioChannel::Reflect(engine::TypeBuilder<AudioChannel>& b)
{
    b.Field("m_baseVolume", &AudioChannel::m_baseVolume);
}

void AudioChannel::Init(std::shared_ptr<engine::AudioMixerGroup> mixerGroup)
{
    m_audioMixerGroup = std::move(mixerGroup);
    engine::AudioSource* source = m_audioSource.Get();
    if (!source)
    {
        source = gameObject().AddComponent<engine::AudioSource>();
        source->SetPlayOnAwake(false);
        m_audioSource = engine::Handle<engine::AudioSource>(source);
    }
    source->SetOutputAudioMixerGroup(m_audioMixerGroup);
}

void AudioChannel::Play(const AudioClipReference* clipRef, uint64_t delay, bool force, bool looping,
                        std::function<void()> callback, float pitch)
{
    engine::AudioSource* source = m_audioSource.Get();
    if (!clipRef || !clipRef->HasClip() || !source)
        return;
    if (source->isPlaying() && !force)
        return;
    source->SetClip(clipRef->audioClip);
    source->SetPitch(pitch);
    m_callback = std::move(callback);
    source->SetVolume(m_baseVolume * clipRef->volume);
    source->SetLoop(looping);
    // A forced replay replaces the pending callback; the old timer would otherwise fire the new
    // callback early (at the old clip's end) and then again at its own.
    if (m_endOfClip)
        StopRoutine(m_endOfClip);
    m_endOfClip = StartRoutine(EndOfClip(clipRef->audioClip->length()));
    source->Play(delay);
}

engine::Routine AudioChannel::EndOfClip(float seconds)
{
    co_await engine::WaitForSeconds{seconds};
    m_endOfClip = {};
    // Runs once, also for looping clips; Stop does not cancel it.
    if (m_callback)
    {
        // Moved out first: the callback may start another Play on this channel.
        std::function<void()> callback = std::move(m_callback);
        m_callback = nullptr;
        callback();
    }
}

void AudioChannel::PlayOneShot(const AudioClipReference* clipRef, float volume, float pitch)
{
    engine::AudioSource* source = m_audioSource.Get();
    if (!clipRef || !clipRef->HasClip() || !source)
        return;
    source->PlayOneShot(clipRef->audioClip, clipRef->volume * volume);
    source->SetPitch(pitch);
}

void AudioChannel::Stop()
{
    if (engine::AudioSource* source = m_audioSource.Get())
        source->Stop();
}

void AudioChannel::SetLooping(bool looping)
{
    if (engine::AudioSource* source = m_audioSource.Get())
        source->SetLoop(looping);
}

void AudioChannel::Pause(float time)
{
    m_channelPaused = true;
    engine::AudioSource* source = m_audioSource.Get();
    if (!source)
        return;
    // A negative time would make the fade's fraction negative and the fade never end.
    if (time <= EPSILON)
    {
        source->Pause();
        return;
    }
    if (m_pauseFn)
        StopRoutine(m_pauseFn);
    m_pauseFn = StartRoutine(PauseFade(0.0f, time, true));
}

void AudioChannel::Unpause(float time)
{
    m_channelPaused = false;
    engine::AudioSource* source = m_audioSource.Get();
    if (!source)
        return;
    if (time <= EPSILON)
    {
        source->UnPause();
        return;
    }
    if (m_pauseFn)
        StopRoutine(m_pauseFn);
    // A paused source must sound again for the fade in to be heard.
    if (source->paused())
        source->UnPause();
    m_pauseFn = StartRoutine(PauseFade(m_baseVolume, time, false));
}

engine::Routine AudioChannel::PauseFade(float target, float time, bool pauseAtEnd)
{
    engine::AudioSource* source = m_audioSource.Get();
    const float start = source ? source->volume() : target;
    double timer = 0.0;
    while (true)
    {
        co_await engine::NextFrame{};
        source = m_audioSource.Get();
        if (!source)
            break;
        timer += FrameDeltaTime();
        const float t = std::clamp(static_cast<float>(timer / time), 0.0f, 1.0f);
        const float volume = start + (target - start) * t;
        source->SetVolume(volume);
        if (std::fabs(volume - target) <= EPSILON)
        {
            source->SetVolume(target);
            if (pauseAtEnd)
                source->Pause();
            break;
        }
    }
    m_pauseFn = {};
}

void AudioChannel::FadeVolume(float volume, float time)
{
    engine::AudioSource* source = m_audioSource.Get();
    if (!source)
        return;
    if (time <= 0.0f)
    {
        source->SetVolume(volume);
        return;
    }
    StartRoutine(VolumeFade(volume, time));
}

engine::Routine AudioChannel::VolumeFade(float target, float time)
{
    engine::AudioSource* source = m_audioSource.Get();
    const float start = source ? source->volume() : target;
    double timer = 0.0;
    // The tolerance absorbs the rounding of summed frame times (60 × 1/60 is not exactly 1).
    constexpr double TIMER_TOLERANCE = 1e-6;
    while (true)
    {
        co_await engine::NextFrame{};
        source = m_audioSource.Get();
        if (!source)
            co_return;
        timer += FrameDeltaTime();
        if (timer + TIMER_TOLERANCE >= time)
        {
            source->SetVolume(target);
            co_return;
        }
        const float t = std::clamp(static_cast<float>(timer / time), 0.0f, 1.0f);
        source->SetVolume(start + (target - start) * t);
    }
}

}  // namespace VXAudio
