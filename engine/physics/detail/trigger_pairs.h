// Bookkeeping of trigger contacts inside PhysicsWorld: one proxy per enabled collider, the
// candidate pairs found in the query tree, and the receiver caches that let delivery skip
// objects whose components do not listen. Private to engine/physics; the functions that work on
// these records are PhysicsWorld members defined in detail/trigger_pairs.cpp.
#pragma once

#include <cstdint>

#include "engine/physics/bounds.h"

namespace engine
{
class Collider;
class GameObject;
class Rigidbody;

namespace detail
{
// A collider's pair search data, kept compact and apart from the component so that pair
// walks and trigger delivery over a large crowd stay in cache. Indexed by Collider::m_proxy;
// a free entry has collider == nullptr.
struct Proxy
{
    Bounds box;                       // around the synced shape
    const Rigidbody* body = nullptr;  // attached rigid body
    Collider* collider = nullptr;
    const GameObject* object = nullptr;  // the collider's object (for its live layer)
    uint32_t mark = 0;                   // pair search scratch: search token ...
    uint32_t markedPair = 0;             // ... and the pair slot it found
    bool trigger = false;
};

// Whether some component would hear a collider's trigger messages, and the component lists
// that answer was read from (see PhysicsWorld::HasTriggerReceivers). Indexed like the proxies.
struct Receivers
{
    const GameObject* object = nullptr;      // the collider's object
    const GameObject* bodyObject = nullptr;  // its body's object when that is another one
    int64_t objectLast = -1;                 // instance number of the last component of each
    int64_t bodyLast = -1;
    uint32_t objectCount = 0;  // and their component counts
    uint32_t bodyCount = 0;
    bool valid = false;
    bool any = false;
};

// A candidate trigger pair of proxies: their query tree leaves overlap, at least one is a
// trigger and at least one has a body (not the same). Pairs live in slots; a free slot has
// a == NO_PROXY.
inline constexpr uint32_t NO_PROXY = UINT32_MAX;

enum class ContactEvent : uint8_t
{
    None,
    Enter,
    Stay,
    Exit
};

// Between steps every pair is settled: `touching` equals `overlapping`. A pair whose sides did
// not move keeps its narrowphase result, so its next event follows from it (a Stay while it
// overlaps, else none) without the pair being visited before delivery.
struct TriggerPair
{
    uint32_t a = NO_PROXY;
    uint32_t b = NO_PROXY;
    uint32_t seen = 0;                        // token of the last pair search that found it
    uint32_t tested = 0;                      // number of the last narrowphase pass that visited it
    bool overlapping = false;                 // narrowphase result
    bool touching = false;                    // contact open (Enter delivered)
    ContactEvent event = ContactEvent::None;  // Enter or Exit found this step, not yet delivered
    // Of two round shapes: how much the two may move together before the narrowphase can give
    // another answer (0: test again), and their summed travel when it ran.
    float slack = 0;
    double travelAt = 0;
    uint64_t quiet = 0;  // listener generation in which neither side was heard (see delivery)
};

// An exit of a pair that a search dropped (its slot is gone by delivery time).
struct PendingEvent
{
    Collider* a;
    Collider* b;
    uint32_t proxyA;
    uint32_t proxyB;
    ContactEvent event;
};
}  // namespace detail
}  // namespace engine
