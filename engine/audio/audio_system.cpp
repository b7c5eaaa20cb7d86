/*
 * Runs in two halves that meet at one shared list. On the main thread OnAnimate updates mixers,
 * advances sources and publishes a fresh list of voices; on the audio thread MixInto takes the
 * latest list and resamples each voice into the output. Cursors keyed by voice id carry the
 * playback position from one mix to the next, so published positions matter only when an id first
 * appears. The mutex guards just the list pointer, while m_cursors and m_mixCount belong to the
 * mixing thread.
 */
#include "engine/audio/audio_system.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"

namespace engine
{
AudioSystem::AudioSystem(World& world) : WorldSystem(world) {}
AudioSystem::~AudioSystem() = default;

void AudioSystem::Register(AudioSource* source)
{
    // A source listed twice would advance at double speed and sound twice.
    if (std::find(m_sources.begin(), m_sources.end(), source) == m_sources.end())
        m_sources.push_back(source);
}

void AudioSystem::Unregister(AudioSource* source)
{
    m_sources.erase(std::remove(m_sources.begin(), m_sources.end(), source), m_sources.end());
}

void AudioSystem::TrackMixer(std::shared_ptr<AudioMixer> mixer)
{
    // Tracking a mixer twice would run its transition at double speed.
    for (const auto& m : m_mixers)
        if (m.lock() == mixer)
            return;
    m_mixers.push_back(mixer);
}

void AudioSystem::OnAnimate(double deltaTime, double unscaledDeltaTime)
{
    // Mixers go first so that the gains published below already include this frame's fade.
    // Unscaled time lets a fade continue while the time scale is 0.
    for (auto& weak : m_mixers)
        if (auto mixer = weak.lock())
            mixer->Update(unscaledDeltaTime);
    m_mixers.erase(std::remove_if(m_mixers.begin(), m_mixers.end(),
                                  [](const std::weak_ptr<AudioMixer>& w)
                                  {
                                      // Finished mixers are dropped along with destroyed ones, so
                                      // each new transition has to be tracked again.
                                      auto m = w.lock();
                                      return !m || !m->isTransitioning();
                                  }),
                   m_mixers.end());
    // Advance may not change the list, but a copy keeps this loop safe from future changes.
    for (AudioSource* source : std::vector<AudioSource*>(m_sources))
        source->Advance(deltaTime);
    Publish();
}

void AudioSystem::Publish()
{
    auto voices = std::make_shared<std::vector<PublishedVoice>>();
    const float listener = AudioListener::volume();
    for (AudioSource* source : m_sources)
    {
        // isPlaying is false during a pause, so paused sources are let through separately. Their
        // voices stay published and the mixing thread keeps their cursors.
        if (!source->isPlaying() && !source->paused())
            continue;
        // Muting sets the gain to 0 instead of skipping the source, so its cursors keep moving and
        // unmuting resumes in step.
        float gain = source->mute() ? 0.0f : source->volume() * listener;
        if (const auto& group = source->outputAudioMixerGroup())
            gain *= group->audioMixer().GroupGain(group->index());
        auto add = [&](const AudioSource::Voice& v)
        {
            // MixInto relies on this check: it reads the clip unchecked and wraps loops by a
            // length that must not be 0.
            if (!v.clip || v.clip->samples() == 0)
                return;
            voices->push_back({v.id, v.clip, v.position, v.delay, gain * v.volumeScale,
                               std::max(0.0f, source->pitch()), v.loop, source->paused()});
        };
        if (const AudioSource::Voice* main = source->mainVoice())
            add(*main);
        for (const auto& v : source->oneShots())
            add(v);
    }
    std::lock_guard lock(m_publishMutex);
    m_published = std::move(voices);
}

void AudioSystem::MixInto(float* interleavedStereo, int frames, int sampleRate)
{
    // Voices are added on top of each other below, so the buffer has to start as silence.
    std::memset(interleavedStereo, 0, sizeof(float) * static_cast<size_t>(frames) * 2);
    std::shared_ptr<const std::vector<PublishedVoice>> voices;
    {
        std::lock_guard lock(m_publishMutex);
        // The copied pointer keeps the list and its clips alive for the whole mix, even if the
        // main thread publishes again meanwhile.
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
            c.frame = v.position * clip.frequency();
            // Counted in output frames: 0.5 s at 48000 Hz is 24000 frames.
            c.delay = v.delay * sampleRate;
        }
        // Marked before the skip below, so paused and finished voices keep their cursors. A
        // finished voice that lost its cursor while still published would be taken for new and
        // sound again.
        c.seenInMix = m_mixCount;
        if (v.paused || c.done)
            continue;
        const int channels = clip.channels();
        const auto length = static_cast<double>(clip.samples());
        const float* data = clip.data().data();
        // Pitch is the resampling rate: clip frames per output frame.
        const double step = static_cast<double>(clip.frequency()) * v.pitch / sampleRate;
        for (int f = 0; f < frames; ++f)
        {
            // A fraction below one frame is ignored: a delay of 2.5 gives two silent frames, then
            // the clip starts.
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
            // At frame 10.25, t is 0.25, so samples 0.0 and 0.4 at frames 10 and 11 give 0.1.
            const float t = static_cast<float>(c.frame - static_cast<double>(i0));
            size_t i1 = i0 + 1;
            // The last frame has no right neighbour: a loop blends into frame 0, otherwise the
            // frame is blended with itself.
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
}

}  // namespace engine
