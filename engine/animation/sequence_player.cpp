/*
 * Reads timeline sequences from JSON and plays them on the objects below a component. Playback is
 * driven by Advance, which first sends what the time step passed (animator states and events,
 * through SendPassed), then stores the new time and lets Evaluate write what depends on the time
 * alone (poses and activation). Both paths find their objects through Target, which caches one
 * lookup and one pose per track in m_tracks, parallel to the tracks of the sequence. Playback runs
 * only while the component is registered with the AnimationSystem, but Play and Evaluate also
 * write a pose directly.
 */
#include "engine/animation/sequence_player.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/animation/animation_system.h"
#include "engine/animation/animator.h"
#include "engine/content/asset_database.h"
#include "engine/platform/log.h"
#include "engine/runtime/world.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"

namespace engine
{
// ---- Sequence ----

double Sequence::ComputeContentDuration() const
{
    // Starting from 0 gives an empty sequence a duration of 0. A clip at 2 lasting 1.5 ends at
    // 3.5, so an event at 3.75 sets the duration to 3.75.
    double end = 0;
    for (const auto& t : tracks)
    {
        for (const auto& c : t.clips)
            end = std::max(end, c.start + c.duration);
        for (const auto& e : t.events)
            end = std::max(end, static_cast<double>(e.time));
    }
    return end;
}

// Reads leniently: a track, clip or event that fails a check is reported and dropped, and the rest
// is kept.
std::shared_ptr<Sequence> Sequence::FromJson(const Json& json, const std::string& fileName,
                                             AssetDatabase* assets)
{
    auto sequence = std::make_shared<Sequence>();
    detail::AssetFileContext ctx(fileName);
    ctx.object = "sequence";
    if (!json.is_object())
    {
        ctx.Error("a sequence is a JSON object");
        return sequence;
    }
    static const std::pair<const char*, SequenceTrackKind> KINDS[] = {
        {"animation", SequenceTrackKind::ANIMATION},
        {"animator", SequenceTrackKind::ANIMATOR},
        {"activation", SequenceTrackKind::ACTIVATION},
        {"events", SequenceTrackKind::EVENTS},
    };
    int index = 0;
    for (const Json& t : json.value("tracks", Json::array()))
    {
        // The number counts dropped tracks too, so it matches the position in the file and can be
        // higher than the index in the finished track list.
        ctx.object = "track " + std::to_string(index++);
        if (!t.is_object())
        {
            ctx.Error("a track is a JSON object");
            continue;
        }
        SequenceTrack track;
        std::string type = t.value("type", std::string("animation"));
        bool known = false;
        for (const auto& [n, k] : KINDS)
            if (type == n)
            {
                track.kind = k;
                known = true;
            }
        if (!known)
        {
            ctx.Error("unknown track type '" + type + "' (animation, animator, activation or events)");
            continue;
        }
        track.target = t.value("target", std::string());
        for (const Json& c : t.value("clips", Json::array()))
        {
            SequenceClip clip;
            clip.start = c.value("start", 0.0);
            clip.clipIn = c.value("clipIn", 0.0);
            clip.speed = c.value("speed", 1.0);
            clip.state = c.value("state", std::string());
            if (auto a = c.find("clip"); a != c.end())
            {
                // An object is an inline clip and a string is a path to load. The path case needs
                // a database; without one the clip stays null and is reported.
                if (a->is_object())
                    clip.clip = AnimationClip::FromJson(*a, fileName);
                else if (a->is_string())
                {
                    std::string error;
                    if (assets)
                        clip.clip = std::dynamic_pointer_cast<AnimationClip>(
                            assets->LoadQuiet(typeid(AnimationClip), a->get<std::string>(), &error));
                    if (!clip.clip)
                        ctx.Error("clip '" + a->get<std::string>() + "' cannot be loaded" +
                                  (error.empty() ? std::string() : ": " + error));
                }
            }
            // Time the clip takes at its speed: 3 seconds of animation at speed 2 fill 1.5
            // seconds. A speed of 0 or below, or a missing clip, gives 0, so such an entry lasts
            // only as long as its own "duration" says.
            double natural = clip.clip && clip.speed > 0 ? clip.clip->length() / clip.speed : 0.0;
            clip.duration = c.value("duration", natural);
            // Evaluate dereferences the clip of an animation track without a null check and relies
            // on this test.
            if (track.kind == SequenceTrackKind::ANIMATION && !clip.clip)
            {
                ctx.Error("an animation clip entry needs a 'clip'");
                continue;
            }
            if (track.kind == SequenceTrackKind::ANIMATOR && clip.state.empty())
            {
                ctx.Error("an animator clip entry needs a 'state'");
                continue;
            }
            track.clips.push_back(std::move(clip));
        }
        for (const Json& e : t.value("events", Json::array()))
        {
            if (!e.is_object() || !e.value("function", Json()).is_string())
            {
                ctx.Error("an event needs a 'function' name");
                continue;
            }
            track.events.push_back(
                {e.value("time", 0.0f), e["function"].get<std::string>(), detail::ReadEventArgument(e)});
        }
        // SendPassed walks the list in order, so sorting makes the events of one track fire by
        // time. The sort is not stable: events with equal times may come out in either order.
        std::sort(track.events.begin(), track.events.end(),
                  [](const ClipEvent& a, const ClipEvent& b) { return a.time < b.time; });
        sequence->tracks.push_back(std::move(track));
    }
    // Must follow the track loop, since the fallback measures the finished tracks. An explicit
    // number wins even when the content is longer: with a duration of 4, a clip reaching to 5 is
    // cut at 4.
    if (auto d = json.find("duration"); d != json.end() && d->is_number())
        sequence->duration = d->get<double>();
    else
        sequence->duration = sequence->ComputeContentDuration();
    return sequence;
}

// ---- SequencePlayer ----

SequencePlayer::SequencePlayer() = default;
SequencePlayer::~SequencePlayer() = default;

void SequencePlayer::Reflect(TypeBuilder<SequencePlayer>& b)
{
    b.Field("sequence", &SequencePlayer::m_sequence)
        .Field("playOnAwake", &SequencePlayer::m_playOnAwake)
        .Field("wrapMode", &SequencePlayer::m_wrapMode)
        .Field("initialTime", &SequencePlayer::m_initialTime)
        .Binding("Play", &SequencePlayer::Play)
        .Binding("Pause", &SequencePlayer::Pause)
        .Binding("Resume", &SequencePlayer::Resume)
        .Binding("Stop", &SequencePlayer::Stop);
}

void SequencePlayer::SetSequence(std::shared_ptr<Sequence> sequence)
{
    Stop();
    m_sequence = std::move(sequence);
    // Cached targets and poses belong to the old tracks. Target rebuilds the cache only when the
    // number of tracks differs, so without this a new sequence with as many tracks would reuse the
    // old objects.
    m_tracks.clear();
}

double SequencePlayer::duration() const
{
    return m_sequence ? m_sequence->duration : 0.0;
}

void SequencePlayer::Awake()
{
    // Play writes the first pose at once, without waiting for an Advance.
    if (m_playOnAwake && m_sequence)
        Play();
}

void SequencePlayer::OnEnable()
{
    if (!m_registered)
    {
        GetWorld().GetSystem<AnimationSystem>().Register(this);
        m_registered = true;
    }
}

// Called on both disable and destroy; the flag turns the second call into a no-op. The system is
// looked up in a way that may give null, so its absence is tolerated here.
void SequencePlayer::Unregister()
{
    if (!m_registered)
        return;
    if (auto* system = GetWorld().FindSystem<AnimationSystem>())
        system->Unregister(this);
    m_registered = false;
}

void SequencePlayer::OnDisable()
{
    Unregister();
}

void SequencePlayer::OnDestroy()
{
    Unregister();
}

void SequencePlayer::Play()
{
    if (!m_sequence)
        return;
    // Only a start from STOPPED rewinds, which also replaces a time set while stopped. The flag
    // makes the next Advance include its own start, otherwise an event exactly at the initial time
    // would never be sent. From PAUSED the time is kept.
    if (m_state == SequencePlayState::STOPPED)
    {
        m_time = m_initialTime;
        m_justStarted = true;
    }
    m_state = SequencePlayState::PLAYING;
    Evaluate();
}

void SequencePlayer::Pause()
{
    if (m_state == SequencePlayState::PLAYING)
        m_state = SequencePlayState::PAUSED;
}

void SequencePlayer::Resume()
{
    if (m_state == SequencePlayState::PAUSED)
        m_state = SequencePlayState::PLAYING;
    else if (m_state == SequencePlayState::STOPPED)
        Play();
}

void SequencePlayer::Stop()
{
    m_state = SequencePlayState::STOPPED;
    m_time = m_initialTime;
}

// Returns the object a track acts on, or null when its path leads nowhere. Needs a sequence to be
// set, as it is read without a check.
GameObject* SequencePlayer::Target(size_t track)
{
    if (m_tracks.size() != m_sequence->tracks.size())
        m_tracks = std::vector<TrackRuntime>(m_sequence->tracks.size());
    TrackRuntime& rt = m_tracks[track];
    // An empty handle triggers a new lookup, so an object destroyed and recreated under the same
    // path is found again. The pose is reset along with it because its bindings belong to the old
    // root.
    if (!rt.resolved || !rt.target)
    {
        rt.resolved = true;
        Transform* t = transform().Find(m_sequence->tracks[track].target);
        rt.target = Handle<GameObject>(t ? &t->gameObject() : nullptr);
        rt.pose.Reset(t);
        if (!t)
            Log::Warning("sequence '" + m_sequence->path() + "' on '" + name() + "': no object at '" +
                         m_sequence->tracks[track].target + "'");
    }
    return rt.target.Get();
}

// Depends on the time alone and ignores the play state, so it also works while paused or stopped.
// Animator and event tracks are skipped because they act when a time is passed, not while it
// lasts.
void SequencePlayer::Evaluate()
{
    if (!m_sequence)
        return;
    const double t = m_time;
    const bool atEnd = t >= m_sequence->duration;
    for (size_t i = 0; i < m_sequence->tracks.size(); ++i)
    {
        const SequenceTrack& track = m_sequence->tracks[i];
        if (track.kind != SequenceTrackKind::ANIMATION && track.kind != SequenceTrackKind::ACTIVATION)
            continue;
        GameObject* target = Target(i);
        if (!target)
            continue;
        // Clips end exclusively, except at the very end of the sequence (the held last frame).
        auto inside = [&](const SequenceClip& c)
        { return t >= c.start && (t < c.start + c.duration || (atEnd && t <= c.start + c.duration + 1e-9)); };
        if (track.kind == SequenceTrackKind::ACTIVATION)
        {
            // Overlapping or adjoining clips count as one span. A clip at 1 lasting 2 keeps the
            // object active from 1 up to but not including 3, or including 3 if the sequence ends
            // there. SetActive is called only on a change.
            bool on = std::any_of(track.clips.begin(), track.clips.end(), inside);
            if (on != target->activeSelf())
                target->SetActive(on);
            continue;
        }
        // Where clips overlap, the last one in file order wins; they are not blended. In a gap
        // nothing is written and the target keeps its values.
        const SequenceClip* active = nullptr;
        for (const SequenceClip& c : track.clips)
            if (inside(c))
                active = &c;
        if (!active)
            continue;
        // Maps sequence time to clip time. With start 2, clipIn 0.5 and speed 2, time 3 gives 0.5
        // + 1 * 2 = 2.5. The min keeps the small tolerance at the sequence end from reaching past
        // the clip.
        double local =
            active->clipIn + (std::min(t, active->start + active->duration) - active->start) * active->speed;
        // A clip time of 2.5 in a clip 2 seconds long becomes 0.5 if it loops and 2 if not. A
        // length of 0 is left alone, as fmod by zero gives NaN.
        const double length = active->clip->length();
        if (length > 0)
            local = active->clip->isLooping() ? std::fmod(local, length) : std::min(local, length);
        TrackRuntime& rt = m_tracks[i];
        rt.pose.Begin();
        rt.pose.Add(*active->clip, static_cast<float>(local), 1.0f);
        rt.pose.Write();
    }
}

// Sends what lies after `from` up to and including `to`. The open start keeps successive steps
// from repeating an event: with steps 0 to 0.5 and 0.5 to 1, an event at 0.5 goes out in the first
// only. Tracks are handled one after another, so time order holds within an event track but not
// between tracks.
void SequencePlayer::SendPassed(double from, double to, bool inclusiveStart)
{
    auto inRange = [&](double x) { return (x > from || (inclusiveStart && x >= from)) && x <= to; };
    Handle<SequencePlayer> self(this);
    for (size_t i = 0; i < m_sequence->tracks.size() && self; ++i)
    {
        const SequenceTrack& track = m_sequence->tracks[i];
        if (track.kind == SequenceTrackKind::ANIMATOR)
        {
            // Only the start of an animator clip matters here; its duration has no effect on the
            // state. A target without an Animator is passed over silently.
            for (const SequenceClip& c : track.clips)
                if (inRange(c.start))
                    if (GameObject* target = Target(i))
                        if (auto* animator = target->GetComponent<Animator>())
                            animator->Play(c.state, -1, static_cast<float>(c.clipIn));
        }
        else if (track.kind == SequenceTrackKind::EVENTS)
        {
            for (const ClipEvent& e : track.events)
            {
                if (!self || !inRange(e.time))
                    continue;
                GameObject* target = Target(i);
                if (!target)
                    continue;
                // Invoked code may add or remove components, which would upset a loop over the
                // live list. Handles are collected first, and one whose component is gone yields
                // null and is skipped.
                std::vector<Handle<Component>> receivers;
                for (const auto& c : target->components())
                    receivers.emplace_back(c.get());
                bool handled = false;
                // The |= operator does not short-circuit, so every component gets the event even
                // after one has handled it.
                for (const auto& r : receivers)
                    if (Component* c = r.Get())
                        handled |= TypeRegistry::Instance().Invoke(*c, e.functionName, e.argument);
                if (!handled)
                    Log::Warning("sequence event '" + e.functionName + "' on '" + target->name() +
                                 "' has no receiver");
            }
        }
    }
}

// While events are being sent, time() still returns the time before this step, because m_time is
// stored afterwards.
void SequencePlayer::Advance(double deltaTime)
{
    if (!m_sequence || m_state != SequencePlayState::PLAYING)
        return;
    const double length = m_sequence->duration;
    const double from = m_time;
    const bool inclusive = m_justStarted;
    m_justStarted = false;
    // A negative speed counts as 0, so playback never runs backwards.
    double to = from + deltaTime * std::max(0.0, m_speed);
    Handle<SequencePlayer> self(this);
    // With length 4, a step of 5 from 3.5 gives 8.5: it sends 3.5 to 4, then a full pass 0 to 4,
    // then 0 to 0.5, and ends at 0.5. A sequence of length 0 is kept out because subtracting it
    // would make no progress.
    if (m_wrapMode == SequenceWrapMode::LOOP && length > 0 && to >= length)
    {
        // Each pass sends its events once, also when one step covers several passes.
        double start = from;
        bool first = inclusive;
        int passes = 0;
        while (to >= length && passes++ < 1000 && self)
        {
            SendPassed(start, length, first);
            to -= length;
            start = 0;
            first = true;
        }
        if (!self)
            return;
        // The pass now under way starts at 0, so its events at 0 are due too.
        SendPassed(0, to, true);
        m_time = to;
        Evaluate();
        return;
    }
    // Once held at the end, later steps run from the end to the end. That range is empty, so the
    // last events are not sent again.
    if (to >= length)
        to = length;
    SendPassed(from, to, inclusive);
    // A receiver may have destroyed this player, so m_time is written only after the handle shows
    // it still exists.
    if (!self)
        return;
    m_time = to;
    Evaluate();
    // Stopping comes after Evaluate so that the last frame is written before the time is rewound.
    if (to >= length && m_wrapMode == SequenceWrapMode::NONE)
        Stop();
}

}  // namespace engine
