/*
 * Plays the states of a controller on a game object, with one LayerRuntime per controller layer.
 * Play and the CrossFade calls only store a request; Update applies it, advances time, checks exit
 * transitions, blends the clips into m_pose and writes it. Events found while advancing gather in
 * m_events and go out last, because a receiver may change or destroy the animator. The layer list
 * must match the controller's layer count, so Submit and Update rebuild it when the two differ.
 */
#include "engine/animation/animator.h"

#include <algorithm>
#include <cmath>

#include "engine/animation/animation_system.h"
#include "engine/platform/log.h"
#include "engine/runtime/world.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"

namespace engine
{
namespace
{
// More passes than this in one step are not sent one by one (a clip of a few microseconds).
constexpr long long MAX_EVENT_PASSES_PER_STEP = 1000;
}  // namespace

bool AnimatorStateInfo::IsName(std::string_view name) const
{
    // Only hashes are compared, so either the short name or the full path of the state matches.
    int h = Animator::StringToHash(name);
    return h == shortNameHash || h == fullPathHash;
}

Animator::Animator() = default;
Animator::~Animator() = default;

void Animator::Reflect(TypeBuilder<Animator>& b)
{
    b.Field("controller", &Animator::m_controller)
        .Field("speed", &Animator::m_speed)
        .Field("updateMode", &Animator::m_updateMode)
        .Field("keepAnimatorStateOnDisable", &Animator::m_keepStateOnDisable);
}

int Animator::StringToHash(std::string_view name)
{
    // This is 32-bit FNV-1a. The cast to uint8_t keeps bytes above 127 from being sign-extended,
    // which would change the hash on platforms where char is signed. The result is returned as int
    // and may be negative, so a negative hash is not an error value.
    uint32_t h = 2166136261u;
    for (char c : name)
    {
        h ^= static_cast<uint8_t>(c);
        h *= 16777619u;
    }
    return static_cast<int>(h);
}

void Animator::SetRuntimeAnimatorController(std::shared_ptr<AnimatorController> controller)
{
    m_controller = std::move(controller);
    // Makes the next Update reset the pose against the object's transform. The layers restart at
    // once, which also drops running fades and requests not yet applied.
    m_bound = false;
    ResetLayers();
}

bool Animator::isInitialized() const
{
    if (!m_controller)
        return false;
    // One layer with a state is enough; a controller with only empty layers does not count as
    // initialised.
    for (const auto& l : m_controller->layers())
        if (!l.states.empty())
            return true;
    return false;
}

void Animator::ResetLayers()
{
    m_layers.clear();
    if (!m_controller)
        return;
    m_layers.resize(m_controller->layers().size());
    for (size_t i = 0; i < m_layers.size(); ++i)
    {
        const auto& layer = m_controller->layers()[i];
        // State -1 marks a layer with nothing to play. Update skips it, and the info getters
        // return defaults for it.
        m_layers[i].current.state = layer.states.empty() ? -1 : layer.defaultState;
    }
}

void Animator::Rebind()
{
    m_pose.Reset(&transform());
    // Spares the next Update from resetting the pose a second time.
    m_bound = true;
    ResetLayers();
}

void Animator::Awake()
{
    // Play may have been called before Awake, in which case Submit has already built the layers
    // and stored a request. Resetting them here would lose it.
    if (m_layers.empty())
        ResetLayers();
}

void Animator::OnEnable()
{
    if (!m_registered)
    {
        GetWorld().GetSystem<AnimationSystem>().Register(this);
        m_registered = true;
    }
}

void Animator::OnDisable()
{
    if (m_registered)
    {
        if (auto* system = GetWorld().FindSystem<AnimationSystem>())
            system->Unregister(this);
        m_registered = false;
    }
    // Unless the state is kept, the animator starts again from the default states when it is next
    // enabled, and a pending request is gone.
    if (!m_keepStateOnDisable)
        ResetLayers();
}

void Animator::OnDestroy()
{
    // Does nothing when OnDisable has already unregistered; otherwise the system would be left
    // with a pointer to a destroyed animator.
    if (m_registered)
    {
        if (auto* system = GetWorld().FindSystem<AnimationSystem>())
            system->Unregister(this);
        m_registered = false;
    }
}

bool Animator::FindStateLayer(int hash, int& layer, int& state) const
{
    if (!m_controller)
        return false;
    const auto& layers = m_controller->layers();
    // The layer argument goes both ways. Zero or more restricts the search to that layer; a
    // negative value searches them in order and receives the index of the first match. On failure
    // it keeps the value passed in, which Submit uses for its warning.
    if (layer >= 0)
    {
        if (layer >= static_cast<int>(layers.size()))
            return false;
        state = layers[static_cast<size_t>(layer)].FindState(hash);
        return state >= 0;
    }
    for (size_t i = 0; i < layers.size(); ++i)
        if ((state = layers[i].FindState(hash)) >= 0)
        {
            layer = static_cast<int>(i);
            return true;
        }
    return false;
}

void Animator::Submit(int hash, int layer, const Request& request, const char* what)
{
    // Requests on an inactive object are dropped without a warning, not held back until it becomes
    // active.
    if (!gameObject().activeInHierarchy())
        return;
    int state = -1;
    if (!FindStateLayer(hash, layer, state))
    {
        Log::Warning(std::string("Animator.") + what + " on '" + name() + "': no state with hash " +
                     std::to_string(hash) +
                     (layer >= 0 ? " on layer " + std::to_string(layer) : std::string()));
        return;
    }
    // Has to come before the request is stored, since ResetLayers would wipe it. It also makes the
    // layer index valid when Play is called before the layers exist.
    if (m_layers.size() != m_controller->layers().size())
        ResetLayers();
    Request r = request;
    r.state = state;
    // There is one request slot per layer, so of several calls between two updates the last one
    // wins.
    m_layers[static_cast<size_t>(layer)].request = r;
}

void Animator::Play(std::string_view stateName, int layer, float normalizedTime)
{
    Play(StringToHash(stateName), layer, normalizedTime);
}

void Animator::Play(int stateNameHash, int layer, float normalizedTime)
{
    Request r;
    r.kind = RequestKind::PLAY;
    r.normalizedTime = normalizedTime;
    Submit(stateNameHash, layer, r, "Play");
}

void Animator::CrossFade(std::string_view stateName, float normalizedTransitionDuration, int layer,
                         float normalizedTimeOffset)
{
    CrossFade(StringToHash(stateName), normalizedTransitionDuration, layer, normalizedTimeOffset);
}

void Animator::CrossFade(int stateNameHash, float normalizedTransitionDuration, int layer,
                         float normalizedTimeOffset)
{
    Request r;
    r.kind = RequestKind::FADE;
    // An offset that is infinite or not a number becomes 0, so it cannot reach the playback time.
    r.normalizedTime = std::isfinite(normalizedTimeOffset) ? normalizedTimeOffset : 0.0f;
    // Negative: a fraction of the target's length, resolved when the request is applied.
    r.fadeSeconds = -static_cast<double>(std::max(0.0f, normalizedTransitionDuration)) - 1.0;
    Submit(stateNameHash, layer, r, "CrossFade");
}

void Animator::CrossFadeInFixedTime(std::string_view stateName, float durationSeconds, int layer,
                                    float fixedTimeOffset)
{
    CrossFadeInFixedTime(StringToHash(stateName), durationSeconds, layer, fixedTimeOffset);
}

void Animator::CrossFadeInFixedTime(int stateNameHash, float durationSeconds, int layer,
                                    float fixedTimeOffset)
{
    Request r;
    r.kind = RequestKind::FADE;
    // Clamping to 0 or more matters beyond the range itself: ApplyRequest takes a negative
    // fadeSeconds for an encoded fraction. In the same way an offset of 0 or more tells it to use
    // seconds instead of the normalised time.
    r.fadeSeconds = std::max(0.0f, durationSeconds);
    r.offsetSeconds = std::max(0.0f, fixedTimeOffset);
    Submit(stateNameHash, layer, r, "CrossFadeInFixedTime");
}

void Animator::StartTransition(LayerRuntime& rt, int target, double durationSeconds, double startSeconds)
{
    // A fade without duration becomes an immediate switch. This also guarantees that
    // transitionDuration is above 0 whenever inTransition is set, which the weight divisions in
    // Update and GetCurrentAnimatorClipInfo rely on.
    if (durationSeconds <= 0)
    {
        rt.current = Playback{target, startSeconds, true};
        rt.inTransition = false;
        rt.next = Playback{};
        return;
    }
    // The source stays in rt.current and keeps running; Update moves the target over once the fade
    // has elapsed. The true marks the playback as fresh, so that events exactly at its start time
    // are still sent.
    rt.next = Playback{target, startSeconds, true};
    rt.inTransition = true;
    rt.transitionElapsed = 0;
    rt.transitionDuration = durationSeconds;
}

void Animator::ApplyRequest(int layerIndex)
{
    LayerRuntime& rt = m_layers[static_cast<size_t>(layerIndex)];
    Request r = rt.request;
    // Cleared before the checks, so that a request is consumed once even when it is rejected.
    rt.request = Request{};
    const auto& layer = m_controller->layers()[static_cast<size_t>(layerIndex)];
    if (r.state < 0 || r.state >= static_cast<int>(layer.states.size()))
        return;
    const double length = layer.states[static_cast<size_t>(r.state)].ClipLength();
    if (r.kind == RequestKind::PLAY)
    {
        // Negative infinity as the time means "do not restart": a state that is already current
        // keeps its time, and another state starts at 0. Even when the state is kept, a running
        // fade is cancelled first.
        const bool keep = !std::isfinite(r.normalizedTime) && r.normalizedTime < 0;
        rt.inTransition = false;
        rt.next = Playback{};
        if (keep && rt.current.state == r.state)
            return;
        // The normalised time is scaled to seconds, so 0.5 of a 2 s clip starts at 1 s.
        rt.current = Playback{r.state, keep ? 0.0 : static_cast<double>(r.normalizedTime) * length, true};
        return;
    }
    // Undoes the encoding from CrossFade. A fraction of 0.25 was stored as -1.25, which gives 0.25
    // again, and with a 2 s target a fade of 0.5 s. The extra 1 keeps a fraction of 0 negative and
    // so distinct from 0 seconds. A target of length 0 is switched to at once.
    double seconds = r.fadeSeconds >= 0 ? r.fadeSeconds : (-r.fadeSeconds - 1.0) * length;
    double start = r.offsetSeconds >= 0 ? r.offsetSeconds : static_cast<double>(r.normalizedTime) * length;
    // A fade started during a fade continues from the source state; the old target is dropped.
    StartTransition(rt, r.state, length > 0 ? seconds : 0.0, start);
}

float Animator::NormalizedTime(const AnimatorControllerLayer& layer, const Playback& p) const
{
    // The result is not wrapped: 5 s into a 2 s clip is 2.5, meaning two full loops and a half. A
    // state without length reports 1, as if it had finished.
    if (p.state < 0)
        return 0;
    double length = layer.states[static_cast<size_t>(p.state)].ClipLength();
    if (length <= 0)
        return 1;
    return static_cast<float>(p.time / length);
}

float Animator::ClipTime(const AnimatorControllerState& state, double time) const
{
    double length = state.ClipLength();
    if (length <= 0)
        return 0;
    // Playback time grows without bound, so it is mapped into the clip here. At 5 s a looping 2 s
    // clip is sampled at 1 s, while one that does not loop holds its end at 2 s.
    if (state.IsLooping())
        return static_cast<float>(std::fmod(time, length));
    return static_cast<float>(std::min(time, length));
}

void Animator::CollectEvents(const AnimatorControllerState& state, double from, double to,
                             bool inclusiveStart)
{
    if (!state.clip || state.clip->events().empty() || to < from)
        return;
    const auto& events = state.clip->events();
    const double length = state.clip->length();
    // The range excludes its start and includes its end, so an event exactly on the border of two
    // steps is sent once. The start counts only for fresh playback; otherwise an event at time 0
    // would never be sent.
    auto inRange = [&](double t) { return (t > from || (inclusiveStart && t >= from)) && t <= to; };
    if (!state.IsLooping() || length <= 0)
    {
        // The stored pointer leads into the clip's own event list, so that list must not change
        // until SendEvents is done with it.
        for (const ClipEvent& e : events)
            if (inRange(e.time))
                m_events.push_back({&e, state.clip});
        return;
    }
    // Each event is tested once per loop the step touches, shifted by whole lengths. With length
    // 1, an event at 0.25 and a step from 0.9 to 2.3, passes 0 to 2 give 0.25, 1.25 and 2.25, and
    // the last two are sent.
    auto firstPass = static_cast<long long>(std::floor(from / length));
    auto lastPass = static_cast<long long>(std::floor(to / length));
    lastPass = std::min(lastPass, firstPass + MAX_EVENT_PASSES_PER_STEP);
    for (long long pass = firstPass; pass <= lastPass; ++pass)
        for (const ClipEvent& e : events)
            if (inRange(static_cast<double>(e.time) + static_cast<double>(pass) * length))
                m_events.push_back({&e, state.clip});
}

void Animator::AdvancePlayback(const AnimatorControllerLayer& layer, Playback& p, double scaledDelta)
{
    if (p.state < 0)
        return;
    const auto& state = layer.states[static_cast<size_t>(p.state)];
    double from = p.time;
    // A negative state speed counts as 0, so time never runs backwards and CollectEvents gets an
    // ordered range.
    p.time += scaledDelta * std::max(0.0, static_cast<double>(state.speed));
    CollectEvents(state, from, p.time, p.fresh);
    p.fresh = false;
}

void Animator::CheckExitTransitions(int layerIndex, double previousNormalized, bool entered)
{
    LayerRuntime& rt = m_layers[static_cast<size_t>(layerIndex)];
    const auto& layer = m_controller->layers()[static_cast<size_t>(layerIndex)];
    if (rt.inTransition || rt.current.state < 0)
        return;
    const double now = NormalizedTime(layer, rt.current);
    // The normalised time of a state without length is constantly 1, so no crossing can be seen.
    // Its transitions are taken in the step that enters it, whatever their exit time.
    const bool zeroLength = layer.states[static_cast<size_t>(rt.current.state)].ClipLength() <= 0;
    for (const auto& t : layer.transitions)
    {
        // A fromState of -1 stands for any state. The next test keeps such a transition from
        // restarting its own target over and over.
        if (t.fromState != -1 && t.fromState != rt.current.state)
            continue;
        if (t.fromState == -1 && t.toState == rt.current.state)
            continue;
        // An exit time of 1 or more is met once, not per loop: 2 is crossed going from 1.9 to 2.1
        // and not again on later loops. On entry the old time itself counts as crossed too.
        const double exit = t.exitTime;
        bool crossed;
        if (zeroLength)
            crossed = entered;
        else if (exit < 1)
        {
            // Exit times below 1 recur every loop: find the first exit + k after the old time.
            double k =
                entered ? std::ceil(previousNormalized - exit) : std::floor(previousNormalized - exit) + 1;
            // With exit 0.75, a step from 1.8 to 2.8 gives k = floor(1.05) + 1 = 2, and 2.75 has
            // been reached. From exactly 1.75 k is also 2, so the same crossing is not taken
            // twice; on entry at 1.75 ceil gives 1 and it counts at once.
            crossed = exit + std::max(0.0, k) <= now;
        }
        else
            crossed = (entered ? previousNormalized <= exit : previousNormalized < exit) && now >= exit;
        if (!crossed)
            continue;
        // The index is used unchecked, so a transition's toState must name a state of the same
        // layer.
        const auto& target = layer.states[static_cast<size_t>(t.toState)];
        // A relative duration is measured on the target, not the source: 0.25 with a 2 s target is
        // 0.5 s. The offset is a fraction of the target in both cases. The first crossed
        // transition in list order wins.
        double duration = t.fixedDuration ? t.duration : t.duration * target.ClipLength();
        StartTransition(rt, t.toState, duration, t.offset * target.ClipLength());
        return;
    }
}

void Animator::Update(float deltaTime)
{
    if (!m_controller || !gameObject().activeInHierarchy())
        return;
    if (m_layers.size() != m_controller->layers().size())
        ResetLayers();
    if (!m_bound)
    {
        m_pose.Reset(&transform());
        m_bound = true;
    }
    // A negative speed acts as 0, which freezes playback instead of reversing it.
    const double scaled = static_cast<double>(deltaTime) * std::max(0.0f, m_speed);
    const auto& layers = m_controller->layers();
    m_pose.Begin();
    for (size_t i = 0; i < layers.size(); ++i)
    {
        const auto& layer = layers[i];
        LayerRuntime& rt = m_layers[i];
        // Applied before advancing, so a requested state already moves and sends its first events
        // in this update.
        if (rt.request.kind != RequestKind::NONE)
            ApplyRequest(static_cast<int>(i));
        if (rt.current.state < 0)
            continue;
        // Both values must be read before AdvancePlayback, which clears the fresh flag and moves
        // the time on.
        const bool entered = rt.current.fresh;
        const double previous = NormalizedTime(layer, rt.current);
        AdvancePlayback(layer, rt.current, scaled);
        if (rt.inTransition)
        {
            // Both sides advance during a fade, so both can send events. Exit transitions are not
            // checked then, nor in the step in which the fade ends.
            AdvancePlayback(layer, rt.next, scaled);
            rt.transitionElapsed += scaled;
            if (rt.transitionElapsed >= rt.transitionDuration)
            {
                // The target takes over with the time it gained while fading in, so its motion
                // continues without a jump.
                rt.current = rt.next;
                rt.next = Playback{};
                rt.inTransition = false;
            }
        }
        else
            CheckExitTransitions(static_cast<int>(i), previous, entered);

        // Later layers override earlier ones: each layer's pose is written before the next.
        auto add = [&](const Playback& p, float weight)
        {
            const auto& st = layer.states[static_cast<size_t>(p.state)];
            if (st.clip)
                m_pose.Add(*st.clip, ClipTime(st, p.time), weight);
        };
        if (rt.inTransition)
        {
            // After 0.1 s of a 0.4 s fade w is 0.25, so the source is added with 0.75 and the
            // target with 0.25.
            float w = static_cast<float>(std::clamp(rt.transitionElapsed / rt.transitionDuration, 0.0, 1.0));
            add(rt.current, 1.0f - w);
            add(rt.next, w);
        }
        else
            add(rt.current, 1.0f);
        // A single layer needs only the Write after the loop. With several layers, that last Write
        // finds a pose to which nothing has been added since Begin.
        if (layers.size() > 1)
        {
            m_pose.Write();
            m_pose.Begin();
        }
    }
    m_pose.Write();
    SendEvents();
}

void Animator::SendEvents()
{
    if (m_events.empty())
        return;
    std::vector<FiredEvent> events;
    // Taking the list out first lets a receiver trigger another update of this animator without
    // disturbing the loop, and the local copy outlives the animator if a receiver destroys it.
    events.swap(m_events);
    Handle<Animator> self(this);
    for (const FiredEvent& fired : events)
    {
        // Checked before each event, because gameObject() must not be called once an earlier
        // receiver has destroyed the animator.
        if (!self)
            return;
        // Receivers may add or remove components, so walk a snapshot of handles.
        std::vector<Handle<Component>> receivers;
        for (const auto& c : gameObject().components())
            receivers.emplace_back(c.get());
        bool handled = false;
        // A component removed by an earlier receiver yields null here and is skipped. The others
        // are each offered the event, even after one has handled it.
        for (const auto& r : receivers)
            if (Component* c = r.Get())
                handled |=
                    TypeRegistry::Instance().Invoke(*c, fired.event->functionName, fired.event->argument);
        // The list of reported names belongs to the animator, so self is tested again after the
        // calls. A function name is reported once per animator, not on every loop of the clip.
        if (!handled && self &&
            std::find(m_unhandledReported.begin(), m_unhandledReported.end(), fired.event->functionName) ==
                m_unhandledReported.end())
        {
            m_unhandledReported.push_back(fired.event->functionName);
            Log::Warning("animation event '" + fired.event->functionName + "' of clip '" +
                         fired.clip->path() + "' on '" + name() + "' has no receiver");
        }
    }
}

AnimatorStateInfo Animator::MakeInfo(int layer, const Playback& p) const
{
    AnimatorStateInfo info;
    if (!m_controller || p.state < 0)
        return info;
    const auto& l = m_controller->layers()[static_cast<size_t>(layer)];
    const auto& st = l.states[static_cast<size_t>(p.state)];
    info.shortNameHash = st.nameHash;
    info.fullPathHash = st.fullPathHash;
    info.normalizedTime = NormalizedTime(l, p);
    info.length = st.ClipLength();
    info.speed = st.speed;
    info.speedMultiplier = m_speed;
    info.loop = st.IsLooping();
    return info;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const
{
    // Checked against the runtime layers, which may not be built yet; the caller then gets a
    // default info rather than an error.
    if (layer < 0 || layer >= static_cast<int>(m_layers.size()))
        return {};
    return MakeInfo(layer, m_layers[static_cast<size_t>(layer)].current);
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) const
{
    if (layer < 0 || layer >= static_cast<int>(m_layers.size()) ||
        !m_layers[static_cast<size_t>(layer)].inTransition)
        return {};
    return MakeInfo(layer, m_layers[static_cast<size_t>(layer)].next);
}

std::vector<AnimatorClipInfo> Animator::GetCurrentAnimatorClipInfo(int layer) const
{
    std::vector<AnimatorClipInfo> out;
    if (layer < 0 || layer >= static_cast<int>(m_layers.size()))
        return out;
    const LayerRuntime& rt = m_layers[static_cast<size_t>(layer)];
    if (rt.current.state < 0)
        return out;
    const auto& st =
        m_controller->layers()[static_cast<size_t>(layer)].states[static_cast<size_t>(rt.current.state)];
    if (st.clip)
    {
        // Only the source state's clip is listed, even during a fade. Its weight matches the one
        // Update blends with, for example 0.75 after 0.1 s of a 0.4 s fade.
        float w = 1;
        if (rt.inTransition)
            w = 1.0f - static_cast<float>(std::clamp(rt.transitionElapsed / rt.transitionDuration, 0.0, 1.0));
        out.push_back({st.clip, w});
    }
    return out;
}

bool Animator::IsInTransition(int layer) const
{
    return layer >= 0 && layer < static_cast<int>(m_layers.size()) &&
           m_layers[static_cast<size_t>(layer)].inTransition;
}

bool Animator::HasState(int layer, int stateNameHash) const
{
    // Asks the controller directly, so it works before the layers are built. Unlike in Play, a
    // negative layer does not mean a search through the layers; it returns false.
    if (!m_controller || layer < 0 || layer >= static_cast<int>(m_controller->layers().size()))
        return false;
    return m_controller->layers()[static_cast<size_t>(layer)].FindState(stateNameHash) >= 0;
}

int Animator::layerCount() const
{
    return m_controller ? static_cast<int>(m_controller->layers().size()) : 0;
}

std::string Animator::GetLayerName(int layer) const
{
    if (!m_controller || layer < 0 || layer >= layerCount())
        return {};
    return m_controller->layers()[static_cast<size_t>(layer)].name;
}

}  // namespace engine
