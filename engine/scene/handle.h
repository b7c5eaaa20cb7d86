// Weak, generation-checked references to scene objects and components.
//
// A handle is an index into the owning world's object table plus the generation of the slot when
// the handle was made, plus the world's serial number. Once the object is destroyed (or its world
// is gone), the slot's generation moves on and the handle reads as empty, so "the target exists"
// is a plain test. A handle resolves through the calling thread's current world: one of another
// world reads as empty. Handles are cheap values; copy them freely. Same thread as their world.
#pragma once

#include <cstdint>
#include <type_traits>

#include "engine/debug/assert.h"
#include "engine/runtime/fwd.h"
#include "engine/scene/fwd.h"

namespace engine
{
namespace detail
{
// Resolves an (world, index, generation) triple to a live object, or nullptr.
Object* ResolveHandle(uint32_t worldSerial, uint32_t index, uint32_t generation);
}  // namespace detail

// Untyped handle: the identity of one live engine object.
struct ObjectId
{
    uint32_t world = 0;       // serial of the owning world; 0 means "none"
    uint32_t index = 0;       // slot in that world's object table
    uint32_t generation = 0;  // generation of the slot when the handle was made

    bool IsNone() const { return world == 0; }
    friend bool operator==(const ObjectId&, const ObjectId&) = default;
};

// Typed weak reference. `Get()` returns nullptr once the target is destroyed.
template <class T>
class Handle
{
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    // Makes a handle to a live object (nullptr gives an empty handle).
    Handle(T* object);
    // Conversion from a handle of a derived type.
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U> && !std::is_same_v<T, U>>>
    Handle(const Handle<U>& other) : m_id(other.Id())
    {
    }

    // The target, or nullptr when it has been destroyed or the handle is empty.
    T* Get() const
    {
        if (m_id.IsNone())
            return nullptr;
        return static_cast<T*>(detail::ResolveHandle(m_id.world, m_id.index, m_id.generation));
    }
    // Member access and dereference need a live target: test the handle first.
    T* operator->() const
    {
        T* target = Get();
        ENGINE_ASSERT(target != nullptr, "handle: dereferenced while its target is gone");
        return target;
    }
    T& operator*() const
    {
        T* target = Get();
        ENGINE_ASSERT(target != nullptr, "handle: dereferenced while its target is gone");
        return *target;
    }
    explicit operator bool() const { return Get() != nullptr; }
    bool IsAlive() const { return Get() != nullptr; }
    void Reset() { m_id = {}; }
    const ObjectId& Id() const { return m_id; }

    friend bool operator==(const Handle& a, const Handle& b) { return a.m_id == b.m_id; }
    friend bool operator==(const Handle& a, std::nullptr_t) { return !a.IsAlive(); }

private:
    ObjectId m_id;
};

}  // namespace engine
