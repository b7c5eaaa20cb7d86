// The per-world scheduler behind routines (see routine.h). Internal to the engine.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/compat/coroutine.h"
#include "engine/routines/routine.h"
#include "engine/scene/handle.h"

namespace engine
{
class World;
class Component;

enum class RoutineWait
{
    None,
    NextFrame,
    GameTime,
    RealTime,
    Predicate,
    Join
};

// Record of one started routine chain. The outermost frame owns the chain: nested routines
// awaited inline live inside their parent's frame.
struct RoutineState
{
    uint64_t id = 0;
    ObjectId owner;
    Component* ownerPtr = nullptr;
    Routine::Handle top;                 // outermost frame
    compat::coroutine_handle<> current;  // innermost suspended frame: what to resume
    RoutineWait wait = RoutineWait::None;
    double resumeAt = 0;
    int waitFrame = 0;  // frame at which the wait began
    std::function<bool()> predicate;
    uint64_t joined = 0;            // routine awaited by a join
    std::vector<uint64_t> joiners;  // routines waiting for this one to end
    uint64_t waitSerial = 0;        // bumped on every suspension; stale queue entries carry old ones
    bool finished = false;
    bool running = false;  // inside a resume right now
    World* world = nullptr;
};

class RoutineScheduler
{
public:
    explicit RoutineScheduler(World& world);
    ~RoutineScheduler();

    // Starts `routine` owned by `owner` and runs its first step.
    Coroutine Start(Component& owner, Routine routine);
    void Stop(uint64_t id);
    // Stops every routine of a component (destruction, deactivation, StopAllRoutines).
    void StopAllOf(const Component& owner);
    bool IsRunning(uint64_t id) const;
    // Phase 6: next-frame waiters, then elapsed waits.
    void RunPhase();
    size_t Count() const { return m_states.size(); }
    // Stops everything (world teardown).
    void Clear();

    // Used by the awaiters.
    void Suspend(RoutineState& state, RoutineWait wait, double seconds, std::function<bool()> predicate);
    void Join(RoutineState& state, uint64_t other);
    World& world() const { return m_world; }

private:
    void Resume(RoutineState& state);
    void Finish(RoutineState& state);
    void Destroy(uint64_t id);
    void FlushDetached();
    World& m_world;
    std::vector<std::unique_ptr<RoutineState>> m_detached;  // stopped during their own step
    uint64_t m_nextId = 1;
    struct Timed
    {
        double at;
        uint64_t id;
        uint64_t serial;
        bool operator>(const Timed& o) const { return at > o.at || (at == o.at && id > o.id); }
    };
    struct Queued
    {
        uint64_t id;
        uint64_t serial;
    };
    void Queue(RoutineState& state);
    std::unordered_map<uint64_t, std::unique_ptr<RoutineState>> m_states;
    // Waiters by kind. Routine ids grow with start order, so sorting the due ones by id resumes
    // them in start order; entries whose serial no longer matches are stale and skipped.
    std::vector<Queued> m_nextFrame;
    std::vector<Timed> m_gameTime;  // min-heaps on the resume time
    std::vector<Timed> m_realTime;
    std::vector<Queued> m_predicates;
    std::unordered_map<const Component*, std::vector<uint64_t>> m_byOwner;
};

}  // namespace engine
