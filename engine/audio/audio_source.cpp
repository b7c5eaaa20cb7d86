/*
 * Keeps the playback state of each source in game time and makes no sound itself. A source holds
 * one main voice and a list of one-shots; Play and PlayOneShot start them, and Advance moves them
 * on and drops those that end. Sources register with their world's AudioSystem, which calls
 * Advance and reads the voices to publish them to the mixing thread. Each start takes a new voice
 * id, which is how the mixer tells a restart from a voice it already follows.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/audio/audio_system.h"
#include "engine/runtime/world.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"

namespace engine
{
namespace
{
// Shared by all sources, because the mixer keys its cursors by this id alone.
std::atomic<uint64_t> s_nextVoiceId{1};
std::atomic<float> s_listenerVolume{1.0f};
// Float steps of 1/60 s do not add up to exactly 0.5 s.
constexpr double END_TOLERANCE = 1e-9;

// Advances one voice; false once a non-looping voice has reached its end.
bool AdvanceVoice(AudioSource::Voice& v, double seconds)
{
    // Time left over after the delay goes into the clip: a delay of 0.01 s and a step of 0.016 s
    // leave the position at 0.006 s.
    if (v.delay > 0)
    {
        double used = std::min(v.delay, seconds);
        v.delay -= used;
        seconds -= used;
        if (v.delay > END_TOLERANCE)
            return true;
        v.delay = 0;
    }
    const double length = v.clip ? v.clip->length() : 0.0;
    v.position += seconds;
    if (v.position + END_TOLERANCE < length)
        return true;
    // A missing or empty clip ends even when looping, since fmod by a zero length would give NaN.
    if (v.loop && length > 0)
    {
        // Keeps the overshoot so loops do not drift: 0.51 s in a 0.5 s clip becomes 0.01 s.
        v.position = std::fmod(v.position, length);
        return true;
    }
    v.position = length;
    return false;
}
}  // namespace

AudioSource::AudioSource() = default;
AudioSource::~AudioSource() = default;

void AudioSource::Reflect(TypeBuilder<AudioSource>& b)
{
    b.Field("clip", &AudioSource::m_clip)
        .Field("volume", &AudioSource::m_volume)
        .Field("pitch", &AudioSource::m_pitch)
        .Field("loop", &AudioSource::m_loop)
        .Field("playOnAwake", &AudioSource::m_playOnAwake)
        .Field("mute", &AudioSource::m_mute)
        .Field("spatialBlend", &AudioSource::m_spatialBlend)
        .Binding("Stop", &AudioSource::Stop)
        .Binding("Pause", &AudioSource::Pause)
        .Binding("UnPause", &AudioSource::UnPause);
}

void AudioSource::SetVolume(float volume)
{
    m_volume = std::clamp(volume, 0.0f, 1.0f);
}

void AudioSource::Play(uint64_t delaySamples)
{
    if (!isActiveAndEnabled())
        return;
    // Replaces the whole main voice, so position and start position return to 0. One-shots play
    // on.
    m_main = Voice{};
    m_main.clip = m_clip;
    m_main.delay = static_cast<double>(delaySamples) / DELAY_SAMPLE_RATE;
    m_main.startDelay = m_main.delay;
    // The voice takes its own copy, so a later SetLoop has no effect until the next Play.
    m_main.loop = m_loop;
    m_main.id = s_nextVoiceId++;
    m_playing = static_cast<bool>(m_clip);
    m_paused = false;
    Register();
}

void AudioSource::PlayDelayed(float delaySeconds)
{
    // Negative delays count as 0, and the rest round to the nearest sample: 0.5 s becomes 22050.
    Play(static_cast<uint64_t>(
        std::llround(std::max(0.0, static_cast<double>(delaySeconds)) * DELAY_SAMPLE_RATE)));
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale)
{
    if (!clip || !isActiveAndEnabled())
        return;
    Voice v;
    v.clip = std::move(clip);
    v.volumeScale = volumeScale;
    v.id = s_nextVoiceId++;
    m_oneShots.push_back(std::move(v));
    Register();
}

void AudioSource::Stop()
{
    // m_main keeps its contents; clearing the flag is enough for mainVoice to return null. Stopped
    // voices never reach outEnded, so they leave no tail in the device.
    m_playing = false;
    m_paused = false;
    m_oneShots.clear();
}

void AudioSource::Pause()
{
    m_paused = true;
}

void AudioSource::UnPause()
{
    m_paused = false;
}

bool AudioSource::isPlaying() const
{
    return !m_paused && (m_playing || !m_oneShots.empty());
}

float AudioSource::time() const
{
    return m_playing ? static_cast<float>(m_main.position) : 0.0f;
}

void AudioSource::SetTime(float seconds)
{
    // Limits to the clip of the main voice, not the one set by SetClip. Before the first Play
    // there is none and the position becomes 0; Play also resets it, so call this after Play.
    const double length = m_main.clip ? m_main.clip->length() : 0.0;
    m_main.position = std::clamp(static_cast<double>(seconds), 0.0, length);
    m_main.startPosition = m_main.position;
    // A voice still waiting restarts with only the delay it has left.
    m_main.startDelay = m_main.delay;
    // The mixing thread takes positions only from voices it has not seen: restart the voice.
    m_main.id = s_nextVoiceId++;
}

int AudioSource::timeSamples() const
{
    if (!m_playing || !m_main.clip)
        return 0;
    return static_cast<int>(m_main.position * m_main.clip->frequency());
}

void AudioSource::SetTimeSamples(int samples)
{
    if (m_main.clip && m_main.clip->frequency() > 0)
        SetTime(static_cast<float>(static_cast<double>(samples) / m_main.clip->frequency()));
}

void AudioSource::Advance(double deltaTime, std::vector<Voice>* outEnded)
{
    if (m_paused || deltaTime <= 0)
        return;
    // Pitch scales the start delay as well as the position. A negative pitch counts as 0 and holds
    // the voices in place.
    const double seconds = deltaTime * std::max(0.0f, m_pitch);
    if (m_playing && !AdvanceVoice(m_main, seconds))
    {
        m_playing = false;
        // Copied, not moved, because SetTime still needs the clip of m_main after the end.
        if (outEnded && m_main.clip)
            outEnded->push_back(m_main);
    }
    // Erasing shifts the next voice into slot i, so i advances only when a voice stays.
    for (size_t i = 0; i < m_oneShots.size();)
    {
        if (AdvanceVoice(m_oneShots[i], seconds))
        {
            ++i;
            continue;
        }
        if (outEnded)
            outEnded->push_back(std::move(m_oneShots[i]));
        m_oneShots.erase(m_oneShots.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

GameObject* AudioSource::PlayClipAtPoint(std::shared_ptr<AudioClip> clip, const Vector3& position,
                                         float volume)
{
    World* world = World::Current();
    if (!clip || !world)
        return nullptr;
    GameObject* go = world->CreateGameObject("One shot audio");
    go->transform().SetPosition(position);
    auto* source = go->AddComponent<AudioSource>();
    // The clip must be set before Play, which copies it into the voice.
    source->SetClip(clip);
    source->SetVolume(volume);
    source->SetSpatialBlend(1);
    source->Play();
    // Playback follows game time, and so does a delayed destruction.
    world->Destroy(go, clip->length());
    return go;
}

void AudioSource::Register()
{
    if (m_registered)
        return;
    GetWorld().GetSystem<AudioSystem>().Register(this);
    m_registered = true;
}

void AudioSource::Unregister()
{
    if (!m_registered)
        return;
    if (auto* system = GetWorld().FindSystem<AudioSystem>())
        system->Unregister(this);
    m_registered = false;
}

void AudioSource::Awake() {}

void AudioSource::OnEnable()
{
    Register();
    if (m_playOnAwake && m_clip)
        Play();
}

void AudioSource::OnDisable()
{
    Stop();
    Unregister();
}

void AudioSource::OnDestroy()
{
    // The system holds bare pointers, so a source has to leave its list before it goes away. After
    // OnDisable the m_registered flag makes this a no-op.
    Unregister();
}

float AudioListener::volume()
{
    return s_listenerVolume.load();
}

void AudioListener::SetVolume(float volume)
{
    s_listenerVolume = std::clamp(volume, 0.0f, 1.0f);
}

}  // namespace engine
