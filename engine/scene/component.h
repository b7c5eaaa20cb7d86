// Components: the behaviour attached to scene objects.
//
// Hooks are called by the world's frame loop (see engine/runtime/world.h for the order).
// A component is owned by its scene object; destroy it with engine::Destroy(component).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/routines/routine.h"
#include "engine/scene/fwd.h"
#include "engine/scene/object.h"

namespace engine
{
// The physics layer's collider, named here only for the trigger and collision hooks (the
// physics library sits above this one, so its fwd.h is not included).
class Collider;

namespace detail
{
struct ComponentHooks;
struct CastTable;
// A dense id per target type of a component lookup (GetComponent<T> and the like). Any thread.
uint32_t NextCastTarget();
// The (program-long) lookup table of one concrete component class. Any thread; takes a lock,
// so callers that know the class statically use CastTableOf<T>() instead.
const CastTable* CastTableFor(const std::type_info& type);
// The lookup table of class T, found once per class.
template <class T>
const CastTable* CastTableOf()
{
    static const CastTable* const table = CastTableFor(typeid(T));
    return table;
}
}  // namespace detail

// Bits of Component::triggerHooks(): which trigger hooks a component's class overrides.
enum TriggerHookBits : uint8_t
{
    TRIGGER_HOOK_ENTER = 1,
    TRIGGER_HOOK_STAY = 2,
    TRIGGER_HOOK_EXIT = 4,
    TRIGGER_HOOKS_ALL = 7
};

// Bits of Component::phaseHooks(): which per-frame phases a component's class overrides.
enum PhaseHookBits : uint8_t
{
    PHASE_HOOK_FIXED_UPDATE = 1,
    PHASE_HOOK_UPDATE = 2,
    PHASE_HOOK_LATE_UPDATE = 4,
    PHASE_HOOKS_ALL = 7
};

// Base class of every scene component. Main thread only.
class Component : public Object
{
public:
    Component() = default;
    ~Component() override;

    // The scene object this component is attached to.
    GameObject& gameObject() const { return *m_gameObject; }
    // The transform of that scene object.
    Transform& transform() const;
    // The object's name and tag (shorthands).
    const std::string& name() const;
    const std::string& tag() const;
    bool CompareTag(const std::string& tag) const;

    // A disabled component gets no updates; its routines keep running.
    bool enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    // Enabled, and its object active in the hierarchy.
    bool isActiveAndEnabled() const;
    // True once Start has run. Until then the component gets no fixed step, no trigger message
    // and no Update (see the frame order in engine/runtime/world.h).
    bool HasStarted() const { return m_started; }

    // Shorthands for the same calls on the scene object.
    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

    // Starts a routine owned by this component: its first step runs inside this call. Fails (empty
    // result, error logged) when the object is inactive.
    Coroutine StartRoutine(Routine routine);
    // Stops one routine of this component (nothing happens if it already ended).
    void StopRoutine(const Coroutine& routine);
    // Stops every routine of this component.
    void StopAllRoutines();

    // The registered type name of this component ("Transform", "Bodyguard"); empty when the type
    // is not registered.
    const std::string& GetTypeName() const;

    // ---- Hooks, in frame-loop terms ----
    // Once, when the component is created on an active object (or when its object first becomes active).
    virtual void Awake() {}
    // Every time the component becomes enabled and active.
    virtual void OnEnable() {}
    // Once, before the first Update.
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    // Every time the component stops being enabled and active.
    virtual void OnDisable() {}
    // Once, when the component is destroyed (only if Awake ran).
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnTriggerStay(Collider& /*other*/) {}
    virtual void OnTriggerExit(Collider& /*other*/) {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationQuit() {}

    // The trigger hooks this component's class overrides (TriggerHookBits). Known exactly for
    // components made by AddComponent<T> or by a registered type's factory; all bits for a
    // component attached any other way. The physics world skips hooks whose bit is clear.
    uint8_t triggerHooks() const { return m_triggerHooks; }
    // The frame phases (PhaseHookBits) this component's class overrides, known as exactly as
    // triggerHooks(). The world only calls a component in the phases whose bit is set.
    uint8_t phaseHooks() const { return m_phaseHooks; }

    // This component as a T (a base, the class itself or a cross-cast interface), or nullptr:
    // dynamic_cast's answer, remembered per concrete class so repeated lookups cost a table read.
    template <class T>
    T* As();
    template <class T>
    const T* As() const
    {
        return const_cast<Component*>(this)->As<T>();
    }

private:
    friend struct detail::ComponentHooks;
    friend class GameObject;
    friend class World;
    friend class Transform;
    GameObject* m_gameObject = nullptr;
    bool m_enabled = true;
    bool m_awakened = false;
    bool m_started = false;
    bool m_enableDelivered = false;  // OnEnable ran and OnDisable has not yet
    int m_updateIndex = -1;          // slot in the world's creation-ordered list
    int m_unstartedIndex = -1;       // slot in the world's list of components awaiting Start
    uint8_t m_triggerHooks = TRIGGER_HOOKS_ALL;
    uint8_t m_phaseHooks = PHASE_HOOKS_ALL;
    int m_phaseIndex[3] = {-1, -1, -1};              // slots in the world's per-phase lists
    const detail::CastTable* m_castTable = nullptr;  // of the concrete class, set on attach

    void* CastSlow(uint32_t target, void* (*cast)(Component*));
};

namespace detail
{
// A class keeps the base class's trigger hook when naming the member through it still yields
// Component's own function. A class that declares the hook itself (public or not, overloaded
// or not) fails the check and counts as overriding it.
template <class T>
concept KeepsTriggerEnter = requires
{
    requires std::is_same_v<decltype(&T::OnTriggerEnter), void (Component::*)(Collider&)>;
};
template <class T>
concept KeepsTriggerStay = requires
{
    requires std::is_same_v<decltype(&T::OnTriggerStay), void (Component::*)(Collider&)>;
};
template <class T>
concept KeepsTriggerExit = requires
{
    requires std::is_same_v<decltype(&T::OnTriggerExit), void (Component::*)(Collider&)>;
};

template <class T>
concept KeepsFixedUpdate = requires
{
    requires std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>;
};
template <class T>
concept KeepsUpdate = requires
{
    requires std::is_same_v<decltype(&T::Update), void (Component::*)()>;
};
template <class T>
concept KeepsLateUpdate = requires
{
    requires std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>;
};

// What a lookup of one target type found on one concrete class, by target id: the byte offset
// from the Component base to the target, NONE or UNKNOWN. Shared by every world and thread:
// entries live in chunks that are allocated once and never move, each entry is written at most
// with the one answer dynamic_cast gives, so readers need no lock.
struct CastTable
{
    static constexpr ptrdiff_t UNKNOWN = PTRDIFF_MIN;
    static constexpr ptrdiff_t NONE = PTRDIFF_MIN + 1;
    static constexpr uint32_t CHUNK = 64;
    static constexpr uint32_t CHUNKS = 64;  // targets beyond CHUNK * CHUNKS are never remembered

    CastTable() = default;
    CastTable(const CastTable&) = delete;
    CastTable& operator=(const CastTable&) = delete;
    ~CastTable();

    ptrdiff_t Get(uint32_t target) const
    {
        if (target >= CHUNK * CHUNKS)
            return UNKNOWN;
        const std::atomic<ptrdiff_t>* chunk = m_chunks[target / CHUNK].load(std::memory_order_acquire);
        return chunk ? chunk[target % CHUNK].load(std::memory_order_relaxed) : UNKNOWN;
    }
    void Set(uint32_t target, ptrdiff_t offset) const;

private:
    mutable std::atomic<std::atomic<ptrdiff_t>*> m_chunks[CHUNKS] = {};
};

struct ComponentHooks
{
    template <class T>
    static constexpr uint8_t TriggerHooksOf()
    {
        static_assert(std::is_base_of_v<Component, T>);
        return static_cast<uint8_t>((KeepsTriggerEnter<T> ? 0 : TRIGGER_HOOK_ENTER) |
                                    (KeepsTriggerStay<T> ? 0 : TRIGGER_HOOK_STAY) |
                                    (KeepsTriggerExit<T> ? 0 : TRIGGER_HOOK_EXIT));
    }
    template <class T>
    static constexpr uint8_t PhaseHooksOf()
    {
        static_assert(std::is_base_of_v<Component, T>);
        return static_cast<uint8_t>((KeepsFixedUpdate<T> ? 0 : PHASE_HOOK_FIXED_UPDATE) |
                                    (KeepsUpdate<T> ? 0 : PHASE_HOOK_UPDATE) |
                                    (KeepsLateUpdate<T> ? 0 : PHASE_HOOK_LATE_UPDATE));
    }
    // Records on a freshly made component of exactly class T which trigger and phase hooks T
    // overrides.
    template <class T>
    static void Stamp(T& component)
    {
        static_cast<Component&>(component).m_triggerHooks = TriggerHooksOf<T>();
        static_cast<Component&>(component).m_phaseHooks = PhaseHooksOf<T>();
        static_cast<Component&>(component).m_castTable = CastTableOf<T>();
    }
};
}  // namespace detail

template <class T>
T* Component::As()
{
    if constexpr (std::is_same_v<T, Component>)
        return this;
    else
    {
        static const uint32_t target = detail::NextCastTarget();
        if (m_castTable)
        {
            const ptrdiff_t offset = m_castTable->Get(target);
            if (offset == detail::CastTable::NONE)
                return nullptr;
            if (offset != detail::CastTable::UNKNOWN)
                return reinterpret_cast<T*>(reinterpret_cast<char*>(this) + offset);
        }
        return static_cast<T*>(CastSlow(target, [](Component* c) -> void* { return dynamic_cast<T*>(c); }));
    }
}

}  // namespace engine

// GameObject completes the template members above.
#include "engine/scene/game_object.h"
