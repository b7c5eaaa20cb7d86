// Trigger contacts of a PhysicsWorld: the candidate pairs of registered colliders found in the
// query tree, their narrowphase, and the delivery of enter, stay and exit messages to the
// components that listen. Private to engine/physics.
//
// A pair counts when at least one collider is a trigger and at least one has an attached rigid
// body, not the same one. Pairs are kept while the two leaves' fat volumes overlap; a collider
// whose leaf moved is searched again at the next step, and a pair with a moved side runs the
// narrowphase again. Pairs whose sides did not move are settled: they keep their last answer and
// are not visited before delivery. Delivery order: first the exits of pairs the searches
// dropped, then the pairs' own messages in the order of their slots (a freed slot goes to the
// next pair made); a collider's new pairs are made in the order of their partners' collider
// slots. None of it depends on how the query tree is shaped or laid out in memory.
//
// The per-collider data is kept in arrays indexed by the collider's slot (see ColliderTable),
// compact and apart from the components, so that pair walks and delivery over a large crowd stay
// in cache. Main thread only; not copyable.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/physics/bounds.h"
#include "engine/physics/collider_id.h"
#include "engine/physics/detail/shape_overlap.h"

namespace engine
{
class Collider;
class GameObject;
class Rigidbody;
class World;

namespace detail
{
class BulletBodies;
class ColliderTable;
class QueryTree;

class TriggerContacts
{
public:
    TriggerContacts(World& world, const ColliderTable& colliders, QueryTree& tree, BulletBodies& bullet);
    TriggerContacts(const TriggerContacts&) = delete;
    TriggerContacts& operator=(const TriggerContacts&) = delete;

    // ---- Colliders ----
    // Starts the bookkeeping of a collider just registered in `slot` (no body, no pairs yet).
    void Add(uint32_t slot, Collider& collider, bool trigger);
    // Puts the collider's leaf in the query tree around its box (after its first sync) and
    // queues its search.
    void Insert(uint32_t slot);
    // Ends it: the collider's contacts end silently and its leaf leaves the tree.
    void Remove(uint32_t slot);
    // The collider's trigger flag changed: its contacts end silently, overlaps that still count
    // start again with an Enter.
    void SetTrigger(uint32_t slot, bool trigger);
    // The collider's attached body changed (which of its pairs count depends on it).
    void SetBody(uint32_t slot, const Rigidbody* body);
    // The collider was synced from shape `from` (ignored at its first sync) to `to`: its travel
    // grows by how far it moved, its box and leaf follow, and its pairs are searched again (the
    // leaf outgrew its volume) or tested again.
    void Moved(uint32_t slot, const WorldShape& from, const WorldShape& to);
    // Searches the collider's pairs at the next step (when it is in the tree).
    void QueueSearch(uint32_t slot);
    // The box last given for `slot` (the synced shape's).
    const Bounds& box(uint32_t slot) const { return m_proxies[slot].box; }

    // ---- The step ----
    // Searches the queued colliders for pairs and runs the narrowphase of the pairs with a
    // moved side.
    void Find();
    // Sends this step's messages. Handlers may change anything, colliders included.
    void Deliver();
    // Contacts open now.
    size_t openCount() const;

private:
    static constexpr uint32_t NONE = UINT32_MAX;

    // A collider's pair search data. A free entry has collider == nullptr.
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
    // that answer was read from (see HasReceivers).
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

    enum class Event : uint8_t
    {
        None,
        Enter,
        Stay,
        Exit
    };

    // A candidate pair of collider slots. Between steps every pair is settled: `touching`
    // equals `overlapping`. A free pair slot has a == NONE.
    struct Pair
    {
        uint32_t a = NONE;
        uint32_t b = NONE;
        uint32_t seen = 0;          // token of the last pair search that found it
        uint32_t tested = 0;        // number of the last narrowphase pass that visited it
        bool overlapping = false;   // narrowphase result
        bool touching = false;      // contact open (Enter delivered)
        Event event = Event::None;  // Enter or Exit found this step, not yet delivered
        // How much the two may move together before the narrowphase can give another answer
        // (0: test again), and their summed travel when it ran.
        float slack = 0;
        double travelAt = 0;
        uint64_t quiet = 0;  // listener generation in which neither side was heard (see Deliver)
    };

    // An exit of a pair that a search dropped (its slot is gone by delivery time).
    struct PendingExit
    {
        ColliderId a;
        ColliderId b;
    };

    void RemovePair(uint32_t pair);
    void DropPairs(uint32_t slot);
    void UnqueueSearch(uint32_t slot);
    void Search(uint32_t slot);
    void CompactPairs();
    bool Narrowphase(uint32_t a, uint32_t b, float& outSlack);
    void DeliverPair(uint32_t pair);
    void Send(uint32_t self, uint32_t other, Event event);
    bool HasReceivers(uint32_t slot);
    void ForgetReceivers(uint32_t slot);

    World& m_world;
    const ColliderTable& m_colliders;
    QueryTree& m_tree;
    BulletBodies& m_bullet;

    // ---- By collider slot ----
    std::vector<Proxy> m_proxies;
    std::vector<Receivers> m_receivers;
    // The hierarchy epoch in which a collider's receivers were last confirmed, shifted left by
    // one, with whether any listens in the low bit; 0 = unknown.
    std::vector<uint64_t> m_listening;
    std::vector<RoundCore> m_cores;  // the synced shapes' cores
    // An upper bound of how far a collider's points moved in all (see RoundCoreMove, BoxMove),
    // summed over its syncs.
    std::vector<double> m_travel;
    std::vector<std::vector<uint32_t>> m_pairLists;  // the pairs naming each collider
    std::vector<uint32_t> m_searchIndex;             // place in m_searches, or NONE

    // ---- Pairs ----
    std::vector<Pair> m_pairs;
    std::vector<uint32_t> m_freePairs;
    std::vector<uint32_t> m_dirtyPairs;  // pairs made dirty since the last narrowphase
    std::vector<uint32_t> m_searches;    // collider slots to search at the next step
    std::vector<PendingExit> m_exits;    // exits of pairs dropped by this step's searches
    uint32_t m_searchToken = 0;
    uint32_t m_narrowphasePass = 0;

    // ---- Delivery ----
    // Listener generation of the pairs' quiet marks (see Deliver), and the hierarchy epoch it
    // was last moved for.
    uint64_t m_quietGeneration = 1;
    uint64_t m_quietEpoch = 0;
    std::vector<uint32_t> m_eventPairs;   // pairs given an Enter or Exit by this step's narrowphase
    std::vector<uint32_t> m_loudPairs;    // open contacts the last delivery walk delivered, by slot
    uint64_t m_loudGeneration = 0;        // generation of that walk ...
    bool m_loudValid = false;             // ... which held throughout it
    std::vector<uint32_t> m_visit;        // scratch: the pairs a listed walk visits
    std::vector<uint32_t> m_dropped;      // scratch: the pairs a search removes ...
    std::vector<uint32_t> m_newPartners;  // ... and the slots it makes new pairs with
};
}  // namespace detail
}  // namespace engine
