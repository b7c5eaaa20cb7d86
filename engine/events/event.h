#pragma once

// engine::Event<Args...>: a multicast event, the engine's form of a class-wide event.
//
// The handlers live in an immutable list behind an atomic shared pointer. Subscribe and
// Unsubscribe build a new list and install it with compare-and-swap, retrying when another
// thread got there first, so concurrent changes are never lost; Send loads the list once and
// calls that snapshot. Consequences a caller can rely on:
//   - handlers run in subscription order; a delegate subscribed twice runs twice;
//   - Unsubscribe removes the last matching occurrence only;
//   - a handler added or removed during a Send does not change that Send (a handler removed
//     by an earlier handler of the same Send still runs once more);
//   - an exception thrown by a handler propagates and skips the handlers after it.
//
// Static storage: the constructor is constexpr and the empty list is a null pointer, so an
// Event at namespace scope or as a static member is constant-initialised. It is then usable
// before main and is destroyed after every dynamically initialised static object, which may
// therefore still unsubscribe from it in their destructors.
//
// Threading: every member may be called from any thread at any time. Changing the list costs
// one allocation and a copy of the list; sending costs one snapshot read (libstdc++ guards the
// pointer with a short spin lock, not a mutex) plus one indirect call per handler (two for a
// bound method). The event does not own the handlers' targets: a Send already under way on
// another thread may still call a handler just unsubscribed, so an object unsubscribing from
// an event sent on other threads must not be destroyed until those sends are over.

#include <atomic>
#include <cstddef>
#include <memory>
#include <type_traits>
#include <vector>

#include "engine/compat/atomic_shared_ptr.h"
#include "engine/events/delegate.h"

namespace engine
{

// A multicast event whose handlers take Args... and return nothing.
template <typename... Args>
class Event
{
public:
    // The handler type stored by this event.
    using Handler = Delegate<void(Args...)>;
    // The immutable handler list that one Send walks.
    using List = std::vector<Handler>;

    // An event without handlers; no allocation, constant-initialisable.
    constexpr Event() noexcept = default;

    // Subscribers hold the event's address through their delegates; copies make no sense.
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    // Appends handler; an empty delegate is ignored. Cost: copies the list.
    void Subscribe(const Handler& handler)
    {
        if (!handler)
        {
            return;
        }
        std::shared_ptr<const List> current = Load();
        for (;;)
        {
            auto next = std::make_shared<List>();
            next->reserve((current ? current->size() : 0) + 1);
            if (current)
            {
                next->insert(next->end(), current->begin(), current->end());
            }
            next->push_back(handler);
            // On failure `current` is refreshed to the list another thread installed; rebuild on it.
            if (m_handlers.compare_exchange_weak(current, std::move(next), std::memory_order_seq_cst,
                                                 std::memory_order_seq_cst))
            {
                return;
            }
        }
    }

    // Binds method to object and appends it.
    template <typename T, typename Method>
    requires std::is_member_function_pointer_v<Method>
    void Subscribe(T* object, Method method) { Subscribe(Handler::FromMethod(object, method)); }

    // Removes the last occurrence of handler. Returns false when it was not subscribed.
    bool Unsubscribe(const Handler& handler)
    {
        std::shared_ptr<const List> current = Load();
        for (;;)
        {
            if (!current)
            {
                return false;
            }
            std::size_t index = current->size();
            while (index > 0 && !((*current)[index - 1] == handler))
            {
                --index;
            }
            if (index == 0)
            {
                return false;
            }
            std::shared_ptr<const List> next;
            // The last handler leaves a null list, so an emptied event holds no memory.
            if (current->size() > 1)
            {
                auto rebuilt = std::make_shared<List>();
                rebuilt->reserve(current->size() - 1);
                rebuilt->insert(rebuilt->end(), current->begin(),
                                current->begin() + static_cast<std::ptrdiff_t>(index - 1));
                rebuilt->insert(rebuilt->end(), current->begin() + static_cast<std::ptrdiff_t>(index),
                                current->end());
                next = std::move(rebuilt);
            }
            if (m_handlers.compare_exchange_weak(current, std::move(next), std::memory_order_seq_cst,
                                                 std::memory_order_seq_cst))
            {
                return true;
            }
        }
    }

    // Removes the last occurrence of object's method. Returns false when it was not subscribed.
    template <typename T, typename Method>
    requires std::is_member_function_pointer_v<Method>
    bool Unsubscribe(T* object, Method method) { return Unsubscribe(Handler::FromMethod(object, method)); }

    // Subscribe, in the C# spelling.
    Event& operator+=(const Handler& handler)
    {
        Subscribe(handler);
        return *this;
    }

    // Unsubscribe, in the C# spelling.
    Event& operator-=(const Handler& handler)
    {
        Unsubscribe(handler);
        return *this;
    }

    // Calls every handler of the current list in order; nothing when there are none.
    // Arguments are passed to each handler as lvalues, so none is moved from.
    void Send(Args... args) const
    {
        // Holding the snapshot keeps it alive even if a handler or another thread replaces it.
        const std::shared_ptr<const List> handlers = Load();
        if (!handlers)
        {
            return;
        }
        for (const Handler& handler : *handlers)
        {
            handler(args...);
        }
    }

    // Send, in the C# spelling.
    void operator()(Args... args) const { Send(args...); }

    // Removes every handler.
    void Clear() noexcept { m_handlers.store(nullptr, std::memory_order_seq_cst); }

    // The number of handlers at this instant (a delegate subscribed twice counts twice).
    std::size_t Count() const noexcept
    {
        const std::shared_ptr<const List> handlers = Load();
        return handlers ? handlers->size() : 0;
    }

    // True when there are no handlers at this instant.
    bool Empty() const noexcept { return Count() == 0; }

private:
    // Reads the current list. libstdc++ 12's atomic<shared_ptr>::load(), and a failed
    // compare-exchange whose failure order is weaker than seq_cst, drop the internal lock bit
    // with relaxed (or acquire) order, which leaves the read of the stored pointer unordered
    // with the next writer: a formal data race, and the thread sanitizer reports it. A
    // compare-exchange with seq_cst on both paths unlocks with release; comparing against null
    // makes it a read (an empty list is "replaced" by null). Same cost as load(): two atomic
    // read-modify-writes on the event's word.
    std::shared_ptr<const List> Load() const noexcept
    {
        std::shared_ptr<const List> expected;
        m_handlers.compare_exchange_strong(expected, nullptr, std::memory_order_seq_cst,
                                           std::memory_order_seq_cst);
        return expected;
    }

    // Mutable for Load(), whose compare-exchange never changes the stored value.
    mutable compat::atomic<std::shared_ptr<const List>> m_handlers;
};

}  // namespace engine
