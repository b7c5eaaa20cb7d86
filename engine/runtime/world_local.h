// Class-wide state that belongs to a world: WorldLocal<T> and WorldEvent<Args...>.
//
//   class TouchArea : public engine::Component {
//       inline static engine::WorldEvent<PressType> Input;   // Input.Send(...), Input.Subscribe(...)
//       inline static engine::WorldLocal<bool> s_pressed;     // s_pressed = true; if (s_pressed) ...
//   };
//
// A WorldLocal is declared like a static and used like one, but every world has a value of its
// own: the calling thread's current world's, made (value-initialised) on its first use in that
// world and destroyed with the world, after every object and system of it is gone. So class-wide
// state starts afresh in each world (each test) and worlds on separate threads never share it.
// Without a current world the one process-wide fallback value is used (main-thread code, such as
// a test that has no world, and static destructors).
//
// Cost of an access: a thread-local read and an indexed load (the first use in a world allocates
// the value). Threading: as the world's (see world.h); the fallback is not synchronised.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "engine/events/event.h"
#include "engine/runtime/world.h"

namespace engine
{
namespace detail
{
// A process-unique number for a WorldLocal (from 0). Any thread.
uint32_t NextWorldLocalId();
}  // namespace detail

template <class T>
class WorldLocal
{
public:
    // Constant-initialisable when T is, so that a WorldLocal in static storage is usable before
    // main and after every dynamically initialised static is gone. Every value starts as T{}.
    constexpr WorldLocal() = default;
    // Every value (each world's and the fallback) starts as a copy of `initial` (a flag that
    // starts true).
    constexpr explicit WorldLocal(const T& initial) requires std::is_copy_constructible_v<T>
        : m_initial(initial), m_fallback(initial)
    {
    }
    WorldLocal(const WorldLocal&) = delete;
    WorldLocal& operator=(const WorldLocal&) = delete;

    // The current world's value (made on first use there), or the fallback without a world.
    T& get() const
    {
        World* world = World::Current();
        return world ? in(*world) : m_fallback;
    }
    // The value of `world` (made on first use there), whichever world is current.
    T& in(World& world) const
    {
        const uint32_t id = Id();
        if (void* value = world.FindLocal(id)) [[likely]]
            return *static_cast<T*>(value);
        return *static_cast<T*>(world.AddLocal(id, Make(), [](void* p) { delete static_cast<T*>(p); }));
    }

    T& operator*() const { return get(); }
    T* operator->() const { return &get(); }
    // Plain values read and write as the static they stand for.
    operator T&() const { return get(); }
    template <class U, class = std::enable_if_t<std::is_assignable_v<T&, U&&>>>
    WorldLocal& operator=(U&& value)
    {
        get() = std::forward<U>(value);
        return *this;
    }

private:
    uint32_t Id() const
    {
        uint32_t id = m_id.load(std::memory_order_acquire);
        if (id != 0) [[likely]]
            return id - 1;
        // First use anywhere: take a number; a racing thread may have taken one first.
        const uint32_t mine = detail::NextWorldLocalId() + 1;
        if (m_id.compare_exchange_strong(id, mine, std::memory_order_acq_rel, std::memory_order_acquire))
            return mine - 1;
        return id - 1;
    }

    T* Make() const
    {
        if constexpr (std::is_copy_constructible_v<T>)
            return new T(m_initial);
        else
            return new T{};
    }

    struct NoInitial
    {
    };
    mutable std::atomic<uint32_t> m_id{0};  // the number plus one; 0 until first use
    [[no_unique_address]] std::conditional_t<std::is_copy_constructible_v<T>, T, NoInitial> m_initial{};
    mutable T m_fallback{};
};

// A class-wide multicast event per world: engine::Event's interface, acting on the current
// world's event (see WorldLocal). A handler subscribed in one world is never called by a send in
// another.
template <typename... Args>
class WorldEvent
{
public:
    using Handler = typename Event<Args...>::Handler;

    constexpr WorldEvent() noexcept = default;
    WorldEvent(const WorldEvent&) = delete;
    WorldEvent& operator=(const WorldEvent&) = delete;

    // The current world's event.
    Event<Args...>& get() const { return m_event.get(); }
    // The event of `world`.
    Event<Args...>& in(World& world) const { return m_event.in(world); }

    void Subscribe(const Handler& handler) { get().Subscribe(handler); }
    template <typename T, typename Method>
    requires std::is_member_function_pointer_v<Method>
    void Subscribe(T* object, Method method) { get().Subscribe(object, method); }
    bool Unsubscribe(const Handler& handler) { return get().Unsubscribe(handler); }
    template <typename T, typename Method>
    requires std::is_member_function_pointer_v<Method>
    bool Unsubscribe(T* object, Method method) { return get().Unsubscribe(object, method); }
    WorldEvent& operator+=(const Handler& handler)
    {
        Subscribe(handler);
        return *this;
    }
    WorldEvent& operator-=(const Handler& handler)
    {
        Unsubscribe(handler);
        return *this;
    }
    void Send(Args... args) const { get().Send(args...); }
    void operator()(Args... args) const { Send(args...); }
    void Clear() { get().Clear(); }
    std::size_t Count() const { return get().Count(); }
    bool Empty() const { return get().Empty(); }

private:
    WorldLocal<Event<Args...>> m_event;
};

}  // namespace engine
