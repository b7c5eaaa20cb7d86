// Routines: resumable tasks started on a component, written as C++20 coroutines.
//
//   engine::Routine Blink(Renderer* r) {
//       while (true) { r->SetEnabled(!r->enabled()); co_await engine::WaitForSeconds{0.5}; }
//   }
//   Coroutine c = StartRoutine(Blink(renderer));
//
// A `Routine` is lazy: nothing runs until a component starts it. Starting runs the first step
// inside the call; `co_await NextFrame{}` resumes in the routine phase of the next frame,
// `WaitForSeconds` after that much game time (scaled), `WaitForSecondsRealtime` after real time,
// never in the same frame. `co_await OtherRoutine()` runs another routine inline and continues
// when it finishes; `co_await coroutineHandle` waits for a routine started separately. A routine
// ends when it returns, when it is stopped, or when its component is destroyed or its object
// deactivated; code after its last suspension point then never runs. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>

#include "engine/compat/coroutine.h"

namespace engine
{
class World;
struct RoutineState;

// Resume in the routine phase of the next frame.
struct NextFrame
{
};
// Resume once `seconds` of game time (scaled by the time scale) have passed.
struct WaitForSeconds
{
    double seconds = 0;
};
// Resume once `seconds` of real time have passed, whatever the time scale.
struct WaitForSecondsRealtime
{
    double seconds = 0;
};
// Resume at the first routine phase at which the predicate holds (checked once per frame).
struct WaitUntil
{
    std::function<bool()> predicate;
};
// Resume at the first routine phase at which the predicate no longer holds.
struct WaitWhile
{
    std::function<bool()> predicate;
};

// Identity of a started routine; empty when starting failed. Awaitable from another routine.
class Coroutine
{
public:
    Coroutine() = default;
    explicit Coroutine(uint64_t id) : m_id(id) {}
    uint64_t id() const { return m_id; }
    explicit operator bool() const { return m_id != 0; }
    // True while the routine has neither finished nor been stopped.
    bool IsRunning() const;
    friend bool operator==(const Coroutine&, const Coroutine&) = default;

private:
    uint64_t m_id = 0;
};

// The return type of routine functions. Move-only; owns its coroutine frame until started.
class [[nodiscard]] Routine
{
public:
    struct promise_type;
    using Handle = compat::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : m_handle(h) {}
    Routine(Routine&& other) noexcept : m_handle(std::exchange(other.m_handle, {})) {}
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    bool IsValid() const { return static_cast<bool>(m_handle); }
    // Gives up ownership of the frame (the scheduler takes it).
    Handle Release() { return std::exchange(m_handle, {}); }

    // The frame (still owned by this object).
    Handle handle() const { return m_handle; }

    struct FinalAwaiter;
    struct SchedulerAwaiter;
    struct InlineAwaiter;
    struct JoinAwaiter;

private:
    Handle m_handle;
};

struct Routine::FinalAwaiter
{
    bool await_ready() noexcept { return false; }
    compat::coroutine_handle<> await_suspend(Handle h) noexcept;
    void await_resume() noexcept {}
};

// Awaiters used inside routine bodies (see await_transform).
struct Routine::SchedulerAwaiter
{
    int kind = 0;  // RoutineWait
    double seconds = 0;
    std::function<bool()> predicate;
    promise_type* promise = nullptr;
    bool await_ready() const noexcept;
    void await_suspend(compat::coroutine_handle<>) noexcept;
    void await_resume() const noexcept {}
};
struct Routine::InlineAwaiter
{
    Routine child;
    promise_type* parent = nullptr;
    bool await_ready() const noexcept { return !child.IsValid(); }
    compat::coroutine_handle<> await_suspend(compat::coroutine_handle<>) noexcept;
    void await_resume() const noexcept {}
};
struct Routine::JoinAwaiter
{
    Coroutine other;
    promise_type* promise = nullptr;
    bool await_ready() const noexcept { return !other.IsRunning(); }
    void await_suspend(compat::coroutine_handle<>) noexcept;
    void await_resume() const noexcept {}
};

struct Routine::promise_type
{
    RoutineState* root = nullptr;             // scheduler record of the running chain
    compat::coroutine_handle<> continuation;  // the routine that awaits this one inline

    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    compat::suspend_always initial_suspend() noexcept { return {}; }
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept;

    SchedulerAwaiter await_transform(NextFrame) { return {0, 0, {}, this}; }
    SchedulerAwaiter await_transform(WaitForSeconds w) { return {1, w.seconds, {}, this}; }
    SchedulerAwaiter await_transform(WaitForSecondsRealtime w) { return {2, w.seconds, {}, this}; }
    SchedulerAwaiter await_transform(WaitUntil w) { return {3, 0, std::move(w.predicate), this}; }
    SchedulerAwaiter await_transform(WaitWhile w)
    {
        auto p = std::move(w.predicate);
        return {3, 0, [p = std::move(p)] { return !p(); }, this};
    }
    InlineAwaiter await_transform(Routine&& child) { return {std::move(child), this}; }
    JoinAwaiter await_transform(Coroutine other) { return {other, this}; }
};

}  // namespace engine
