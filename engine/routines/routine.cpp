/*
 * Runs routines as chains of coroutine frames, each chain tracked by one RoutineState. Start takes
 * over the frame, registers the state and runs the first step; at a co_await the awaiter files the
 * state through Suspend or Join, and RunPhase later resumes whatever is due. Routines awaited
 * inline share their parent's state, whose `current` names the innermost frame to resume. Queue
 * entries hold an id and a wait serial instead of a pointer, so stopping or refiling a routine
 * turns its old entries stale without a search. Destroy is the one place where a state leaves
 * m_states.
 */
#include "engine/routines/routine.h"

#include <algorithm>
#include <functional>

#include "engine/platform/log.h"
#include "engine/routines/routine_scheduler.h"
#include "engine/runtime/world.h"

namespace engine
{
// ---- Routine ----

Routine& Routine::operator=(Routine&& other) noexcept
{
    // Without this check a self-move would destroy the frame and then keep a handle to it.
    if (this != &other)
    {
        if (m_handle)
            m_handle.destroy();
        m_handle = std::exchange(other.m_handle, {});
    }
    return *this;
}

Routine::~Routine()
{
    // Destroying a suspended frame also destroys its locals and awaiters, so a child routine held
    // by an InlineAwaiter goes with its parent.
    if (m_handle)
        m_handle.destroy();
}

compat::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) noexcept
{
    promise_type& p = h.promise();
    if (p.continuation)
    {
        // Back to the routine that awaited this one inline; it becomes the innermost frame.
        if (p.root)
            p.root->current = p.continuation;
        return p.continuation;
    }
    // The outermost routine only marks its state here. The noop handle returns control to Resume,
    // which sees the flag and cleans up; the frame stays suspended until then and must not free
    // itself.
    if (p.root)
        p.root->finished = true;
    return compat::noop_coroutine();
}

void Routine::promise_type::unhandled_exception() noexcept
{
    Log::Error("routine: an exception escaped a routine; the routine ends");
    // The state is shared by the whole chain, so an exception in an inline child ends the routines
    // awaiting it as well.
    if (root)
        root->finished = true;
}

bool Routine::SchedulerAwaiter::await_ready() const noexcept
{
    // Suspending even for a zero wait is what keeps WaitForSeconds{0} from continuing within the
    // same step.
    return false;
}

void Routine::SchedulerAwaiter::await_suspend(compat::coroutine_handle<> h) noexcept
{
    // Null once Destroy has detached the running routine: the frame then just suspends, unqueued,
    // and waits for FlushDetached.
    RoutineState* state = promise->root;
    if (!state)
        return;
    state->current = h;
    RoutineWait wait = RoutineWait::NextFrame;
    // The numbers match those passed by promise_type::await_transform; 0 falls to the default and
    // stays NextFrame. WaitWhile arrives as 3 with its predicate negated.
    switch (kind)
    {
        case 1:
            wait = RoutineWait::GameTime;
            break;
        case 2:
            wait = RoutineWait::RealTime;
            break;
        case 3:
            wait = RoutineWait::Predicate;
            break;
        default:
            break;
    }
    state->world->routines().Suspend(*state, wait, seconds, std::move(predicate));
}

compat::coroutine_handle<> Routine::InlineAwaiter::await_suspend(compat::coroutine_handle<> h) noexcept
{
    // The child frame stays owned by this awaiter (inside the parent's frame); it only learns
    // where to continue and which chain it belongs to.
    Routine::Handle frame = this->child.handle();
    frame.promise().continuation = h;
    frame.promise().root = parent->root;
    if (parent->root)
        parent->root->current = frame;
    // Returning the handle runs the child at once, within the parent's step. If A awaits B,
    // `current` is B until B's FinalAwaiter sets it back to A.
    return frame;
}

void Routine::JoinAwaiter::await_suspend(compat::coroutine_handle<> h) noexcept
{
    RoutineState* state = promise->root;
    if (!state)
        return;
    state->current = h;
    state->world->routines().Join(*state, other.id());
}

bool Coroutine::IsRunning() const
{
    World* w = World::Current();
    // With no current world this is false, and a co_await on the handle then continues without
    // suspending.
    return m_id != 0 && w && w->routines().IsRunning(m_id);
}

// ---- RoutineScheduler ----

RoutineScheduler::RoutineScheduler(World& world) : m_world(world) {}

RoutineScheduler::~RoutineScheduler()
{
    Clear();
}

Coroutine RoutineScheduler::Start(Component& owner, Routine routine)
{
    if (!routine.IsValid())
        return {};
    auto state = std::make_unique<RoutineState>();
    state->id = m_nextId++;
    state->owner = owner.GetObjectId();
    state->ownerPtr = &owner;
    state->world = &m_world;
    state->top = routine.Release();
    state->top.promise().root = state.get();
    state->current = state->top;
    RoutineState& s = *state;
    uint64_t id = s.id;
    // Registration must precede Resume, because the first step may already suspend, stop itself or
    // start other routines on the same owner.
    m_states.emplace(id, std::move(state));
    m_byOwner[&owner].push_back(id);
    Resume(s);
    // The id is returned even if the routine finished in its first step; IsRunning then reports
    // false.
    return Coroutine(id);
}

void RoutineScheduler::Resume(RoutineState& state)
{
    uint64_t id = state.id;
    state.wait = RoutineWait::None;
    // While this is set, Destroy detaches the state instead of destroying a frame that is still
    // executing.
    state.running = true;
    state.current.resume();
    // The step may have removed its own state, so it is looked up again by id before being
    // touched.
    auto it = m_states.find(id);
    if (it == m_states.end())
        return;  // stopped from inside its own step
    RoutineState& s = *it->second;
    s.running = false;
    if (s.finished)
        Finish(s);
}

void RoutineScheduler::Finish(RoutineState& state)
{
    state.finished = true;
    // Taken before Destroy, which would otherwise queue the joiners for a later phase as it does
    // when a routine is stopped.
    std::vector<uint64_t> joiners = std::move(state.joiners);
    Destroy(state.id);
    // Routines that waited for this one continue at once, in the order they started waiting.
    for (uint64_t j : joiners)
    {
        // Looked up afresh for each joiner, since one resumed earlier may have stopped a later
        // one.
        auto it = m_states.find(j);
        if (it != m_states.end() && it->second->wait == RoutineWait::Join && !it->second->running)
            Resume(*it->second);
    }
}

void RoutineScheduler::Destroy(uint64_t id)
{
    auto it = m_states.find(id);
    if (it == m_states.end())
        return;
    std::unique_ptr<RoutineState> state = std::move(it->second);
    m_states.erase(it);
    auto owner = m_byOwner.find(state->ownerPtr);
    if (owner != m_byOwner.end())
    {
        auto& ids = owner->second;
        ids.erase(std::remove(ids.begin(), ids.end(), id), ids.end());
        if (ids.empty())
            m_byOwner.erase(owner);
    }
    std::vector<uint64_t> joiners = std::move(state->joiners);
    if (state->running)
    {
        // Stopped from inside its own step: the frame is still executing, so it is destroyed
        // once the step returns to the scheduler (the step ends at its next suspension).
        state->top.promise().root = nullptr;
        state->ownerPtr = nullptr;
        m_detached.push_back(std::move(state));
    }
    else if (state->top)
    {
        state->top.destroy();
    }
    for (uint64_t j : joiners)
    {
        auto jt = m_states.find(j);
        if (jt != m_states.end() && jt->second->wait == RoutineWait::Join)
        {
            jt->second->wait = RoutineWait::NextFrame;
            // A wait frame of -1 passes the "began this frame" test, so if a routine is stopped in
            // frame 7 before the phase, its joiners resume in frame 7 and not 8.
            jt->second->waitFrame = -1;
            Queue(*jt->second);
        }
    }
}

void RoutineScheduler::Stop(uint64_t id)
{
    Destroy(id);
}

void RoutineScheduler::StopAllOf(const Component& owner)
{
    auto it = m_byOwner.find(&owner);
    if (it == m_byOwner.end())
        return;
    // A copy is needed because Destroy removes ids from this list and erases the map entry with
    // the last one.
    std::vector<uint64_t> ids = it->second;
    for (uint64_t id : ids)
        Destroy(id);
}

bool RoutineScheduler::IsRunning(uint64_t id) const
{
    return m_states.count(id) != 0;
}

void RoutineScheduler::Suspend(RoutineState& state, RoutineWait wait, double seconds,
                               std::function<bool()> predicate)
{
    state.wait = wait;
    state.waitFrame = m_world.clock().frameCount;
    state.predicate = std::move(predicate);
    // The deadline is absolute on the chosen clock: a 0.5 second wait begun at time 10 is due at
    // 10.5.
    if (wait == RoutineWait::GameTime)
        state.resumeAt = m_world.clock().time + seconds;
    else if (wait == RoutineWait::RealTime)
        state.resumeAt = m_world.clock().unscaledTime + seconds;
    Queue(state);
}

void RoutineScheduler::Queue(RoutineState& state)
{
    // Each new wait gets a new serial, so an entry left from an earlier wait no longer matches in
    // RunPhase.
    const uint64_t serial = ++state.waitSerial;
    switch (state.wait)
    {
        case RoutineWait::NextFrame:
            m_nextFrame.push_back({state.id, serial});
            break;
        case RoutineWait::GameTime:
            m_gameTime.push_back({state.resumeAt, state.id, serial});
            // std::greater makes this a min-heap, with the earliest deadline at the front.
            std::push_heap(m_gameTime.begin(), m_gameTime.end(), std::greater<Timed>());
            break;
        case RoutineWait::RealTime:
            m_realTime.push_back({state.resumeAt, state.id, serial});
            std::push_heap(m_realTime.begin(), m_realTime.end(), std::greater<Timed>());
            break;
        case RoutineWait::Predicate:
            m_predicates.push_back({state.id, serial});
            break;
        default:
            break;
    }
}

void RoutineScheduler::Join(RoutineState& state, uint64_t other)
{
    auto it = m_states.find(other);
    // The other routine has already ended, so nothing would wake this one; it waits for the next
    // frame instead.
    if (it == m_states.end())
    {
        Suspend(state, RoutineWait::NextFrame, 0, {});
        return;
    }
    ++state.waitSerial;
    state.wait = RoutineWait::Join;
    state.joined = other;
    it->second->joiners.push_back(state.id);
}

void RoutineScheduler::RunPhase()
{
    const int frame = m_world.clock().frameCount;
    // Tolerance for time comparisons: waits are accumulated in double precision, and a wait of
    // exactly n frames' worth of time must not slip a frame through rounding.
    constexpr double EPS = 1e-9;
    auto live = [&](uint64_t id, uint64_t serial) -> RoutineState*
    {
        auto it = m_states.find(id);
        if (it == m_states.end() || it->second->waitSerial != serial || it->second->running)
            return nullptr;
        return it->second.get();
    };
    auto resumeInOrder = [&](std::vector<Queued>& due)
    {
        // Ids are handed out in rising order, so sorting by id gives start order. Each entry is
        // checked again just before resuming: if routine 3 stops routine 5, the entry for 5 is
        // skipped.
        std::sort(due.begin(), due.end(), [](const Queued& a, const Queued& b) { return a.id < b.id; });
        for (const Queued& q : due)
            if (RoutineState* s = live(q.id, q.serial))
                Resume(*s);
    };

    // Next-frame waiters first. Those that began waiting in this very frame stay queued.
    {
        std::vector<Queued> waiting;
        // Swapping first lets routines resumed below file new waits in m_nextFrame without
        // disturbing the list being walked.
        waiting.swap(m_nextFrame);
        std::vector<Queued> due;
        for (const Queued& q : waiting)
        {
            RoutineState* s = live(q.id, q.serial);
            if (!s)
                continue;
            if (s->waitFrame >= frame)
                m_nextFrame.push_back(q);
            else
                due.push_back(q);
        }
        resumeInOrder(due);
    }

    // Then every wait that has elapsed, in start order.
    std::vector<Queued> due;
    std::vector<Timed> notYet;
    auto drain = [&](std::vector<Timed>& heap, double now)
    {
        // Ten steps of 0.1 add up to 0.9999999999999999 in doubles; the tolerance still lets a one
        // second wait end on that frame.
        while (!heap.empty() && heap.front().at <= now + EPS)
        {
            std::pop_heap(heap.begin(), heap.end(), std::greater<Timed>());
            Timed t = heap.back();
            heap.pop_back();
            RoutineState* s = live(t.id, t.serial);
            if (!s)
                continue;
            if (s->waitFrame >= frame)
                notYet.push_back(t);  // never in the frame the wait began
            else
                due.push_back({t.id, t.serial});
        }
    };
    drain(m_gameTime, m_world.clock().time);
    for (const Timed& t : notYet)
    {
        m_gameTime.push_back(t);
        std::push_heap(m_gameTime.begin(), m_gameTime.end(), std::greater<Timed>());
    }
    // The list serves both clocks, so leftover game-time entries would otherwise end up in the
    // real-time heap.
    notYet.clear();
    drain(m_realTime, m_world.clock().unscaledTime);
    for (const Timed& t : notYet)
    {
        m_realTime.push_back(t);
        std::push_heap(m_realTime.begin(), m_realTime.end(), std::greater<Timed>());
    }
    {
        std::vector<Queued> predicates;
        predicates.swap(m_predicates);
        for (const Queued& q : predicates)
        {
            RoutineState* s = live(q.id, q.serial);
            if (!s)
                continue;
            // The frame test comes first, so a predicate isn't called in the frame its wait began.
            // An empty predicate counts as true.
            if (s->waitFrame < frame && (!s->predicate || s->predicate()))
                due.push_back(q);
            else
                m_predicates.push_back(q);
        }
    }
    // All time and predicate waits are judged before any of them resumes, so a condition made true
    // by one of these routines is noticed in a later phase.
    resumeInOrder(due);
    FlushDetached();
}

void RoutineScheduler::FlushDetached()
{
    for (auto& state : m_detached)
        if (state->top)
            state->top.destroy();
    m_detached.clear();
}

void RoutineScheduler::Clear()
{
    std::vector<uint64_t> ids;
    ids.reserve(m_states.size());
    for (auto& [id, s] : m_states)
        ids.push_back(id);
    for (uint64_t id : ids)
        Destroy(id);
    // Emptied after the Destroy calls, because those may queue joiners of the routines they stop.
    m_nextFrame.clear();
    m_gameTime.clear();
    m_realTime.clear();
    m_predicates.clear();
    FlushDetached();
}

}  // namespace engine
