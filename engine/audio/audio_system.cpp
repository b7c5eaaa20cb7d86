/*
 * Carries playback from game time to the sound device. OnAnimate advances mixer transitions, tails
 * and sources, turns voices that just ended into tails, and calls Publish while the output is
 * open. Publish builds a new voice list and swaps it in under m_publishMutex; MixInto takes a
 * reference to that list under the same mutex and then mixes without holding it. MixInto follows
 * each voice id with its own cursor, so device positions run independently of game positions, and
 * Limit finally keeps the sum under the ceiling.
 */
#include "engine/audio/audio_system.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"

namespace engine
{
namespace
{
// The source's volume through its mixer groups and the listener.
float SourceGain(const AudioSource& source)
{
    // A muted voice is still published with zero gain, so its cursor moves on and unmuting resumes
    // in the right place.
    if (source.mute())
        return 0.0f;
    float gain = source.volume() * AudioListener::volume();
    if (const auto& group = source.outputAudioMixerGroup())
        gain *= group->audioMixer().GroupGain(group->index());
    return gain;
}

// The device hears a voice up to one frame after the game counts it, and a frame is at most
// 1/3 s: a tail published for its remaining clip time plus that much has surely been played out.
constexpr double TAIL_MARGIN_SECONDS = 0.5;
}  // namespace

AudioSystem::AudioSystem(World& world) : WorldSystem(world) {}
AudioSystem::~AudioSystem() = default;

void AudioSystem::Register(AudioSource* source)
{
    // A source listed twice would be advanced twice per frame and run at double speed.
    if (std::find(m_sources.begin(), m_sources.end(), source) == m_sources.end())
        m_sources.push_back(source);
}

void AudioSystem::Unregister(AudioSource* source)
{
    m_sources.erase(std::remove(m_sources.begin(), m_sources.end(), source), m_sources.end());
}

void AudioSystem::TrackMixer(std::shared_ptr<AudioMixer> mixer)
{
    // Mixers are held weakly and leave the list once their transition is over, so a mixer must be
    // tracked again for each new transition.
    for (const auto& m : m_mixers)
        if (m.lock() == mixer)
            return;
    m_mixers.push_back(mixer);
}

void AudioSystem::SetOutputOpen(bool open)
{
    if (m_outputOpen == open)
        return;
    m_outputOpen = open;
    if (!open)
    {
        // Tails are used only by OnAnimate and Publish, so they need no lock; m_published is
        // shared with MixInto and does.
        m_tails.clear();
        std::lock_guard lock(m_publishMutex);
        m_published.reset();
    }
}

void AudioSystem::OnAnimate(double deltaTime, double unscaledDeltaTime)
{
    // Transitions run on unscaled time, so a fade goes on while the game's time scale is 0.
    // Updating before Publish lets this frame's voices carry the new gains.
    for (auto& weak : m_mixers)
        if (auto mixer = weak.lock())
            mixer->Update(unscaledDeltaTime);
    m_mixers.erase(std::remove_if(m_mixers.begin(), m_mixers.end(),
                                  [](const std::weak_ptr<AudioMixer>& w)
                                  {
                                      auto m = w.lock();
                                      return !m || !m->isTransitioning();
                                  }),
                   m_mixers.end());

    // Tails count down in unscaled time because the device plays on whatever the time scale. This
    // runs before new tails are added, so those keep their full time.
    for (Tail& tail : m_tails)
        tail.secondsLeft -= unscaledDeltaTime;
    std::erase_if(m_tails, [](const Tail& t) { return t.secondsLeft <= 0; });

    std::vector<AudioSource::Voice> ended;
    // Advance may not change the list, but a copy keeps this loop safe from future changes.
    for (AudioSource* source : std::vector<AudioSource*>(m_sources))
    {
        source->Advance(deltaTime, m_outputOpen ? &ended : nullptr);
        for (AudioSource::Voice& v : ended)
        {
            if (!v.clip || v.clip->samples() == 0)
                continue;
            // The lower bound keeps the division finite for a pitch of 0 or less.
            const double pitch = std::max(0.01f, source->pitch());
            // Counted from where the device starts the voice, not from its game position, so it
            // covers the whole play. A 2 s clip started at 0.5 s with pitch 1.5 and no delay gives
            // 1 s, and 1.5 s with the margin.
            const double remaining = (v.clip->length() - v.startPosition) / pitch + v.startDelay;
            // The tail keeps the voice id, so the mixer continues the same cursor instead of
            // starting over. Gain and pitch stay as they are now.
            m_tails.push_back(
                {{v.id, std::move(v.clip), v.startPosition, v.startDelay, SourceGain(*source) * v.volumeScale,
                  std::max(0.0f, source->pitch()), false, false},
                 remaining + TAIL_MARGIN_SECONDS});
        }
        // Emptied for each source, since the tails take gain and pitch from the source that owned
        // the voice.
        ended.clear();
    }
    if (m_outputOpen)
        Publish();
}

void AudioSystem::Publish()
{
    // A new list every time: the mixing thread may still be reading the previous one, so that is
    // never modified.
    auto voices = std::make_shared<std::vector<PublishedVoice>>();
    auto add = [&](PublishedVoice voice)
    {
        // Decoding must finish before the list is swapped in, because the mixing thread reads the
        // samples without a lock. The first use of a clip pays for the file read here; later calls
        // return at once.
        voice.clip->Decode();
        voices->push_back(std::move(voice));
    };
    for (AudioSource* source : m_sources)
    {
        // isPlaying is false while paused, so paused sources are let through explicitly. Dropping
        // them would erase their cursors, and they would restart on UnPause.
        if (!source->isPlaying() && !source->paused())
            continue;
        const float gain = SourceGain(*source);
        auto addVoice = [&](const AudioSource::Voice& v)
        {
            if (!v.clip || v.clip->samples() == 0)
                return;
            add({v.id, v.clip, v.startPosition, v.startDelay, gain * v.volumeScale,
                 std::max(0.0f, source->pitch()), v.loop, source->paused()});
        };
        if (const AudioSource::Voice* main = source->mainVoice())
            addVoice(*main);
        for (const auto& v : source->oneShots())
            addVoice(v);
    }
    for (const Tail& tail : m_tails)
        add(tail.voice);
    std::lock_guard lock(m_publishMutex);
    m_published = std::move(voices);
}

void AudioSystem::MixInto(float* interleavedStereo, int frames, int sampleRate)
{
    // Voices are added onto the buffer, so it must start at zero; the early return below then
    // leaves plain silence.
    std::memset(interleavedStereo, 0, sizeof(float) * static_cast<size_t>(frames) * 2);
    std::shared_ptr<const std::vector<PublishedVoice>> voices;
    {
        std::lock_guard lock(m_publishMutex);
        // The copied pointer keeps the list and its clips alive for this whole mix, even if
        // Publish replaces the list meanwhile.
        voices = m_published;
    }
    ++m_mixCount;
    if (!voices || sampleRate <= 0)
    {
        m_cursors.clear();
        return;
    }
    for (const PublishedVoice& v : *voices)
    {
        auto [it, isNew] = m_cursors.try_emplace(v.id);
        Cursor& c = it->second;
        const AudioClip& clip = *v.clip;
        if (isNew)
        {
            // Position and delay are read only the first time an id is seen. The cursor counts
            // clip frames and the delay output frames: 0.5 s is 11025 in a 22050 Hz clip but 24000
            // at a 48000 Hz output.
            c.frame = v.position * clip.frequency();
            c.delay = v.delay * sampleRate;
        }
        // Stamped before the skip below, so paused and finished voices keep their cursors. A
        // finished one must stay, or its tail would start again from the beginning.
        c.seenInMix = m_mixCount;
        const int channels = clip.channels();
        const auto length = static_cast<double>(clip.samples());
        const float* data = clip.data().data();
        // A clip whose samples are not in memory is silent (it never is once published).
        if (v.paused || c.done || clip.data().size() != static_cast<size_t>(length) * channels)
            continue;
        // Pitch is the resampling rate: clip frames per output frame.
        const double step = static_cast<double>(clip.frequency()) * v.pitch / sampleRate;
        // A 22050 Hz clip at pitch 1 on a 48000 Hz output moves 0.459375 clip frames per output
        // frame.
        for (int f = 0; f < frames; ++f)
        {
            // The delay is used up one output frame at a time; a remainder below one frame is
            // dropped.
            if (c.delay >= 1)
            {
                c.delay -= 1;
                continue;
            }
            if (c.frame >= length)
            {
                if (!v.loop)
                {
                    c.done = true;
                    break;
                }
                c.frame = std::fmod(c.frame, length);
            }
            // Linear interpolation between neighbouring frames (the last one wraps when looping).
            const auto i0 = static_cast<size_t>(c.frame);
            // The fraction between two frames: at 2.25 the result is frame 2 plus a quarter of the
            // way to frame 3.
            const float t = static_cast<float>(c.frame - static_cast<double>(i0));
            size_t i1 = i0 + 1;
            if (i1 >= static_cast<size_t>(length))
                i1 = v.loop ? 0 : i0;
            float left = 0, right = 0;
            if (channels == 1)
            {
                left = right = data[i0] + (data[i1] - data[i0]) * t;
            }
            else
            {
                left = data[i0 * 2] + (data[i1 * 2] - data[i0 * 2]) * t;
                right = data[i0 * 2 + 1] + (data[i1 * 2 + 1] - data[i0 * 2 + 1]) * t;
            }
            interleavedStereo[f * 2] += left * v.gain;
            interleavedStereo[f * 2 + 1] += right * v.gain;
            c.frame += step;
        }
    }
    // Voices no longer published are over.
    for (auto it = m_cursors.begin(); it != m_cursors.end();)
        it = it->second.seenInMix == m_mixCount ? std::next(it) : m_cursors.erase(it);
    // Limiting has to follow the last voice, because only the sum shows whether the ceiling is
    // passed.
    Limit(interleavedStereo, frames, sampleRate);
}

void AudioSystem::Limit(float* interleavedStereo, int frames, int sampleRate)
{
    if (sampleRate != m_limiterRate)
    {
        m_limiterRate = sampleRate;
        // The factor by which the cut shrinks per frame; after LIMITER_RELEASE_SECONDS about 37%
        // of it is left. It depends on the rate, so a rate change recomputes it and drops the
        // current cut.
        m_limiterRelease = std::exp(-1.0 / (LIMITER_RELEASE_SECONDS * static_cast<double>(sampleRate)));
        m_limiterCut = 0;
    }
    for (int f = 0; f < frames; ++f)
    {
        float& left = interleavedStereo[f * 2];
        float& right = interleavedStereo[f * 2 + 1];
        // Both sides take the same gain, so the stereo image holds while limiting.
        const double peak = std::max(std::fabs(left), std::fabs(right));
        m_stats.peakBeforeLimiter = std::max(m_stats.peakBeforeLimiter, static_cast<float>(peak));
        // The cut fades away exponentially; a vanishing one ends, so a quiet mix passes untouched.
        m_limiterCut = m_limiterCut * m_limiterRelease < 1e-4 ? 0.0 : m_limiterCut * m_limiterRelease;
        // The cut grows within the same frame, and only if the fading one is too small. A peak at
        // twice the ceiling sets it to 0.5, which brings that peak exactly to the ceiling.
        if (peak * (1.0 - m_limiterCut) > LIMITER_CEILING)
            m_limiterCut = 1.0 - LIMITER_CEILING / peak;
        if (m_limiterCut > 0)
        {
            // The gain's rounding to float may leave a sample one step above the ceiling.
            const auto gain = static_cast<float>(1.0 - m_limiterCut);
            left = std::clamp(left * gain, -LIMITER_CEILING, LIMITER_CEILING);
            right = std::clamp(right * gain, -LIMITER_CEILING, LIMITER_CEILING);
            ++m_stats.framesLimited;
        }
        // Measured after the clamp, while peakBeforeLimiter is taken before any cut; the two
        // together show how much was limited.
        m_stats.peakOut = std::max(m_stats.peakOut, std::max(std::fabs(left), std::fabs(right)));
    }
    m_stats.framesMixed += static_cast<uint64_t>(std::max(0, frames));
}

}  // namespace engine
