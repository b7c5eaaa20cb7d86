// Trigger contacts:
//
//   1. Colliders: bookkeeping, moves, search queue
//   2. Pairs: search, removal, compaction
//   3. Narrowphase
//   4. Delivery and the receiver caches
#include "engine/physics/detail/trigger_contacts.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>

#include "engine/debug/assert.h"
#include "engine/physics/collider.h"
#include "engine/physics/detail/bullet_bodies.h"
#include "engine/physics/detail/collider_table.h"
#include "engine/physics/detail/prefetch.h"
#include "engine/physics/detail/query_tree.h"
#include "engine/physics/rigidbody.h"
#include "engine/runtime/world.h"
#include "engine/scene/game_object.h"

namespace engine::detail
{
namespace
{
template <class P>
bool PairCounts(const P& a, const P& b)
{
    return (a.trigger || b.trigger) && (a.body || b.body) && a.body != b.body;
}
}  // namespace

TriggerContacts::TriggerContacts(World& world, const ColliderTable& colliders, QueryTree& tree,
                                 BulletBodies& bullet)
    : m_world(world), m_colliders(colliders), m_tree(tree), m_bullet(bullet)
{
}

size_t TriggerContacts::openCount() const
{
    return static_cast<size_t>(std::count_if(m_pairs.begin(), m_pairs.end(),
                                             [](const Pair& p) { return p.a != NONE && p.touching; }));
}

// ---- 1. Colliders ----

void TriggerContacts::Add(uint32_t slot, Collider& collider, bool trigger)
{
    if (slot >= m_proxies.size())
    {
        const size_t size = slot + 1;
        m_proxies.resize(size);
        m_receivers.resize(size);
        m_listening.resize(size);
        m_cores.resize(size);
        m_travel.resize(size);
        m_pairLists.resize(size);
        m_searchIndex.resize(size, NONE);
    }
    ENGINE_ASSERT(!m_proxies[slot].collider && m_pairLists[slot].empty(), "collider slot is still in use");
    m_proxies[slot] = Proxy{};
    m_receivers[slot] = Receivers{};
    m_listening[slot] = 0;
    m_cores[slot] = RoundCore{};
    m_travel[slot] = 0;
    m_proxies[slot].collider = &collider;
    m_proxies[slot].object = &collider.gameObject();
    m_proxies[slot].trigger = trigger;
}

void TriggerContacts::Insert(uint32_t slot)
{
    m_tree.Insert(slot, m_proxies[slot].box);
    QueueSearch(slot);
}

void TriggerContacts::Remove(uint32_t slot)
{
    DropPairs(slot);
    UnqueueSearch(slot);
    if (m_tree.Contains(slot))
        m_tree.Remove(slot);
    m_proxies[slot] = Proxy{};
    m_receivers[slot] = Receivers{};
    m_listening[slot] = 0;
}

void TriggerContacts::SetTrigger(uint32_t slot, bool trigger)
{
    DropPairs(slot);
    m_proxies[slot].trigger = trigger;
    QueueSearch(slot);
}

void TriggerContacts::SetBody(uint32_t slot, const Rigidbody* body)
{
    m_proxies[slot].body = body;
    ForgetReceivers(slot);
    QueueSearch(slot);
}

void TriggerContacts::Moved(uint32_t slot, const WorldShape& from, const WorldShape& to)
{
    const RoundCore core = RoundCoreOf(to);
    RoundCore& synced = m_cores[slot];
    // A collider's shape kind never changes: a synced core is of the same kind.
    if (synced.synced)
        m_travel[slot] += core.round ? RoundCoreMove(synced, core) : BoxMove(from, to);
    synced = core;
    Proxy& proxy = m_proxies[slot];
    proxy.box = to.Box();
    if (!m_tree.Contains(slot))
        return;
    // Pairs are kept while the fat volumes overlap, so only a leaf that outgrew its volume
    // needs a new search; otherwise its pairs just need the narrowphase again (the pass passes
    // over repeats).
    if (m_tree.Update(slot, proxy.box))
        QueueSearch(slot);
    else
        m_dirtyPairs.insert(m_dirtyPairs.end(), m_pairLists[slot].begin(), m_pairLists[slot].end());
}

void TriggerContacts::QueueSearch(uint32_t slot)
{
    if (m_searchIndex[slot] != NONE || !m_tree.Contains(slot))
        return;
    m_searchIndex[slot] = static_cast<uint32_t>(m_searches.size());
    m_searches.push_back(slot);
}

void TriggerContacts::UnqueueSearch(uint32_t slot)
{
    const uint32_t index = m_searchIndex[slot];
    if (index == NONE)
        return;
    const uint32_t last = m_searches.back();
    m_searches[index] = last;
    m_searchIndex[last] = index;
    m_searches.pop_back();
    m_searchIndex[slot] = NONE;
}

// ---- 2. Pairs ----

void TriggerContacts::RemovePair(uint32_t pairSlot)
{
    Pair& pair = m_pairs[pairSlot];
    for (const uint32_t side : {pair.a, pair.b})
    {
        std::vector<uint32_t>& list = m_pairLists[side];
        const auto it = std::find(list.begin(), list.end(), pairSlot);
        ENGINE_ASSERT(it != list.end(), "a pair is missing from its collider's pair list");
        *it = list.back();
        list.pop_back();
    }
    pair = Pair{};
    m_freePairs.push_back(pairSlot);
}

void TriggerContacts::DropPairs(uint32_t slot)
{
    const std::vector<uint32_t>& list = m_pairLists[slot];
    while (!list.empty())
        RemovePair(list.back());
}

void TriggerContacts::CompactPairs()
{
    // Renumbers the live pairs densely (the lists of their colliders are rebuilt in the new
    // numbering), so that the per-step walk does not keep crossing slots freed by an unload.
    std::vector<uint32_t> renumbered(m_pairs.size(), NONE);
    std::vector<Pair> live;
    live.reserve(m_pairs.size() - m_freePairs.size());
    for (uint32_t slot = 0; slot < m_pairs.size(); ++slot)
    {
        const Pair& p = m_pairs[slot];
        if (p.a == NONE)
            continue;
        m_pairLists[p.a].clear();
        m_pairLists[p.b].clear();
        renumbered[slot] = static_cast<uint32_t>(live.size());
        live.push_back(p);
    }
    for (uint32_t slot = 0; slot < live.size(); ++slot)
    {
        m_pairLists[live[slot].a].push_back(slot);
        m_pairLists[live[slot].b].push_back(slot);
    }
    m_pairs.swap(live);
    m_freePairs.clear();
    m_loudValid = false;  // the delivery lists name old slots
    m_eventPairs.clear();
    // The pairs waiting for the narrowphase, in the new numbering (freed ones left out).
    size_t kept = 0;
    for (const uint32_t slot : m_dirtyPairs)
        if (renumbered[slot] != NONE)
            m_dirtyPairs[kept++] = renumbered[slot];
    m_dirtyPairs.resize(kept);
}

void TriggerContacts::Search(uint32_t self)
{
    // Marks the current partners with this search's token so that the tree walk recognises
    // them without a pair lookup; partners the walk does not find again are dropped after it.
    const uint32_t token = ++m_searchToken;
    const std::vector<uint32_t>& own = m_pairLists[self];
    for (const uint32_t slot : own)
    {
        const Pair& pair = m_pairs[slot];
        Proxy& other = m_proxies[pair.a == self ? pair.b : pair.a];
        other.mark = token;
        other.markedPair = slot;
    }
    // The walk only marks the pairs found again and lists the new partners. The pairs not
    // found again are removed before the new ones are made, so that those take the slots just
    // freed: a collider's pairs stay together in memory while it moves. New pairs are made in
    // the order of the partners' slots, not in the tree's: slots decide the order of delivery,
    // which must not depend on the tree's shape.
    m_newPartners.clear();
    m_tree.Query(self,
                 [&](uint32_t otherIndex)
                 {
                     Proxy& other = m_proxies[otherIndex];
                     if (otherIndex == self || !PairCounts(m_proxies[self], other))
                         return;
                     if (other.mark == token)
                     {
                         m_pairs[other.markedPair].seen = token;
                         m_dirtyPairs.push_back(other.markedPair);
                         return;
                     }
                     m_newPartners.push_back(otherIndex);
                 });
    // Backwards: RemovePair moves the last entry into the freed place, which is then already
    // checked; so the pairs not found again go in the order of the list.
    m_dropped.clear();
    for (size_t i = own.size(); i-- > 0;)
        if (m_pairs[own[i]].seen != token)
            m_dropped.push_back(own[i]);
    for (const uint32_t slot : m_dropped)
    {
        const Pair& pair = m_pairs[slot];
        // The boxes parted or the pair stopped counting: an open contact exits.
        if (pair.touching)
            m_exits.push_back({m_colliders.IdOf(pair.a), m_colliders.IdOf(pair.b)});
        RemovePair(slot);
    }
    std::sort(m_newPartners.begin(), m_newPartners.end());
    for (const uint32_t otherIndex : m_newPartners)
    {
        uint32_t slot = 0;
        if (!m_freePairs.empty())
        {
            slot = m_freePairs.back();
            m_freePairs.pop_back();
        }
        else
        {
            slot = static_cast<uint32_t>(m_pairs.size());
            m_pairs.emplace_back();
        }
        Pair& pair = m_pairs[slot];
        pair.a = self;
        pair.b = otherIndex;
        pair.seen = token;
        m_dirtyPairs.push_back(slot);  // new pairs start dirty
        m_pairLists[self].push_back(slot);
        m_pairLists[otherIndex].push_back(slot);
    }
}

// ---- 3. Narrowphase ----

bool TriggerContacts::Narrowphase(uint32_t a, uint32_t b, float& outSlack)
{
    if (const std::optional<bool> overlap =
            ShapesOverlap(m_colliders.at(a).shape, m_colliders.at(b).shape, outSlack))
        return *overlap;
    outSlack = 0;
    return m_bullet.ContactTest(a, b);
}

void TriggerContacts::Find()
{
    m_exits.clear();  // keeps its capacity from step to step
    if (m_freePairs.size() > 1024 && m_freePairs.size() * 2 > m_pairs.size())
        CompactPairs();
    // Leaves inserted one by one (a level loading) make a poor tree, and leaves moving far
    // spread its nodes over memory: it is rebuilt once the inserts since the last rebuild are a
    // good part of it, or the moves twice its size. Searches find the same leaves in any tree,
    // and make their new pairs in an order of their own.
    if ((m_tree.insertsSinceRebuild() > 64 && m_tree.insertsSinceRebuild() * 4 > m_tree.leafCount()) ||
        (m_tree.changesSinceRebuild() > 64 && m_tree.changesSinceRebuild() > m_tree.leafCount() * 2))
        m_tree.Rebuild();
    // Colliders are searched in the order they were queued; the list does not change meanwhile
    // (a search only touches pairs).
    for (const uint32_t slot : m_searches)
    {
        m_searchIndex[slot] = NONE;
        Search(slot);
    }
    m_searches.clear();
    // Only pairs with a moved side run the narrowphase, and only they are visited: the others
    // are settled (see Pair). The list may name a pair more than once or a pair freed since;
    // the pass number and the free mark pass over those.
    const uint32_t pass = ++m_narrowphasePass;
    // The pairs are scattered: the pairs some entries ahead, and the travel of the pairs a few
    // entries ahead, are fetched early (this loop is the one where a crowd of tens of thousands
    // of colliders gains from it; see detail/prefetch.h).
    constexpr size_t PAIR_AHEAD = 16, TRAVEL_AHEAD = 8;
    const size_t dirtyCount = m_dirtyPairs.size();
    for (size_t i = 0; i < dirtyCount; ++i)
    {
        if (i + PAIR_AHEAD < dirtyCount)
            PHYSICS_PREFETCH(&m_pairs[m_dirtyPairs[i + PAIR_AHEAD]]);
        if (i + TRAVEL_AHEAD < dirtyCount)
        {
            const Pair& ahead = m_pairs[m_dirtyPairs[i + TRAVEL_AHEAD]];
            if (ahead.a != NONE)
            {
                PHYSICS_PREFETCH(&m_travel[ahead.a]);
                PHYSICS_PREFETCH(&m_travel[ahead.b]);
                PHYSICS_PREFETCH(&m_cores[ahead.a]);
                PHYSICS_PREFETCH(&m_cores[ahead.b]);
                PHYSICS_PREFETCH(&m_proxies[ahead.a].box);
                PHYSICS_PREFETCH(&m_proxies[ahead.b].box);
            }
        }
        const uint32_t slot = m_dirtyPairs[i];
        Pair& p = m_pairs[slot];
        if (p.a == NONE || p.tested == pass)
            continue;
        // Two shapes that moved less than their slack since the last test keep its answer (the
        // pair is settled, so no event either).
        const double travel = m_travel[p.a] + m_travel[p.b];
        p.tested = pass;
        if (travel - p.travelAt < static_cast<double>(p.slack))
            continue;
        p.slack = 0;
        p.travelAt = travel;
        const Proxy& a = m_proxies[p.a];
        const Proxy& b = m_proxies[p.b];
        // Spheres and capsules (a crowd) are answered from the cores kept per collider.
        const RoundCore& coreA = m_cores[p.a];
        const RoundCore& coreB = m_cores[p.b];
        const bool round = coreA.round && coreB.round;
        if (!a.box.Intersects(b.box))
        {
            p.overlapping = false;
            // The boxes' gap: each box moves at most as far as its shape's points.
            const Vector3 lo = a.box.min() - b.box.max(), hi = b.box.min() - a.box.max();
            const float gap = std::max({lo.x, lo.y, lo.z, hi.x, hi.y, hi.z});
            p.slack = round ? RoundPairSlack(coreA, coreB, gap, coreA.radius + coreB.radius)
                            : BoxGapSlack(a.box, b.box, gap);
        }
        else if (round)
        {
            const float reach = coreA.radius + coreB.radius;
            const float distanceSqr = RoundCoresDistanceSqr(coreA, coreB);
            p.overlapping = distanceSqr <= reach * reach;
            p.slack = RoundPairSlack(coreA, coreB, std::sqrt(distanceSqr) - reach, reach);
        }
        else
            p.overlapping = Narrowphase(p.a, p.b, p.slack);
        p.event = Event::None;
        if (p.overlapping != p.touching)
        {
            p.event = p.overlapping ? Event::Enter : Event::Exit;
            p.touching = p.overlapping;
            m_eventPairs.push_back(slot);
        }
    }
    m_dirtyPairs.clear();
}

// ---- 4. Delivery ----

void TriggerContacts::Deliver()
{
    // First the exits of pairs that the searches dropped (they have no slot any more). Handlers
    // may disable, destroy or move colliders; such changes reach the pairs at once but not this
    // list, so each of its exits checks that both sides are still registered as they were.
    std::vector<PendingExit> exits;
    exits.swap(m_exits);
    for (const PendingExit& e : exits)
    {
        if (!m_colliders.IsCurrent(e.a) || !m_colliders.IsCurrent(e.b))
            continue;
        Send(e.a.slot(), e.b.slot(), Event::Exit);
        if (!m_colliders.IsCurrent(e.a) || !m_colliders.IsCurrent(e.b))
            continue;
        Send(e.b.slot(), e.a.slot(), Event::Exit);
    }
    exits.clear();
    m_exits.swap(exits);  // keep the capacity for the next step
    // Then the pairs' own events, in slot order. A pair stays in its slot until it is removed
    // (pairs are only made and compacted by Find), and a removed pair's collider has left the
    // world: its contact ends without the rest of its messages.
    // Every open contact not entered in this step stays. A pair neither of whose colliders is
    // known to be heard is passed over here without reading the colliders, and is marked with
    // the listener generation so that the next steps pass it over from the pair alone. The
    // generation moves with the hierarchy epoch and whenever a collider's receivers are
    // forgotten; it is read again after each delivery (handlers move it).
    const auto generation = [this]
    {
        const uint64_t epoch = m_world.transformChanges().hierarchyEpoch();
        if (epoch != m_quietEpoch)
        {
            m_quietEpoch = epoch;
            ++m_quietGeneration;
        }
        return m_quietGeneration;
    };
    uint64_t quiet = generation();
    const auto unheard = [&](uint32_t slot)
    {
        const uint64_t stamp = m_listening[slot];
        return (stamp >> 1) == m_quietEpoch && (stamp & 1) == 0;
    };
    // Returns whether the pair was delivered and still stays open.
    const auto visit = [&](uint32_t slot)
    {
        Pair& pair = m_pairs[slot];
        if (pair.event == Event::None && !pair.touching)
            return false;
        if (pair.quiet == quiet)
        {
            pair.event = Event::None;
            return false;
        }
        if (unheard(pair.a) && unheard(pair.b))
        {
            pair.event = Event::None;
            pair.quiet = quiet;
            return false;
        }
        if (pair.event == Event::None)
            pair.event = Event::Stay;
        DeliverPair(slot);
        quiet = generation();
        return pair.a != NONE && pair.touching;
    };
    // While the generation holds, the open contacts that are not quiet are the ones delivered
    // in the last walk that stayed open, and every other pair with something to say has an
    // event of this step: those, in slot order, are all that a walk over every pair would
    // deliver. Otherwise (a new generation, or one that moved during the last walk) every pair
    // is visited.
    const uint64_t startGeneration = quiet;
    const bool listed = m_loudValid && quiet == m_loudGeneration;
    std::vector<uint32_t> loud;
    loud.swap(m_loudPairs);
    if (listed)
    {
        std::sort(m_eventPairs.begin(), m_eventPairs.end());
        m_visit.clear();
        std::merge(loud.begin(), loud.end(), m_eventPairs.begin(), m_eventPairs.end(),
                   std::back_inserter(m_visit));
        m_visit.erase(std::unique(m_visit.begin(), m_visit.end()), m_visit.end());
        for (const uint32_t slot : m_visit)
            if (visit(slot))
                m_loudPairs.push_back(slot);
    }
    else
        for (uint32_t slot = 0; slot < m_pairs.size(); ++slot)
            if (visit(slot))
                m_loudPairs.push_back(slot);
    m_eventPairs.clear();
    m_loudGeneration = startGeneration;
    m_loudValid = quiet == startGeneration;
}

void TriggerContacts::DeliverPair(uint32_t pairSlot)
{
    const Event event = m_pairs[pairSlot].event;
    m_pairs[pairSlot].event = Event::None;
    // Re-read after each handler: it may have removed the pair.
    const uint32_t a = m_pairs[pairSlot].a, b = m_pairs[pairSlot].b;
    Send(a, b, event);
    if (m_pairs[pairSlot].a != a)
        return;
    Send(b, a, event);
}

namespace
{
int64_t LastInstance(const GameObject& object)
{
    const auto& components = object.components();
    return components.empty() ? -1 : components.back()->GetInstanceID();
}

// The object of the body a collider belongs to, when that is not the collider's own object.
const GameObject* BodyObject(const Rigidbody* body, const GameObject& object)
{
    return body && &body->gameObject() != &object ? &body->gameObject() : nullptr;
}
}  // namespace

bool TriggerContacts::HasReceivers(uint32_t slot)
{
    // No component added or released and no parent changed anywhere since the answer was
    // confirmed: the same answer, read from one word per collider (a crowd's colliders and
    // objects are spread over memory; this array is not).
    const uint64_t epoch = m_world.transformChanges().hierarchyEpoch();
    uint64_t& stamp = m_listening[slot];
    if ((stamp >> 1) == epoch)
        return (stamp & 1) != 0;
    Receivers& cache = m_receivers[slot];
    const auto confirm = [&](bool any)
    {
        stamp = (epoch << 1) | (any ? 1u : 0u);
        return any;
    };
    // Components are only ever appended to an object's list or erased from it, and instance
    // numbers are never reused: while a list keeps its length and its last component, it holds
    // the same components. That check reads each object's list and its last component instead
    // of every component; the objects are remembered so that the collider and its body are not
    // read at all while nothing changed.
    if (cache.valid)
    {
        const auto same = [](const GameObject* o, uint32_t count, int64_t last)
        { return !o || (o->components().size() == count && LastInstance(*o) == last); };
        if (same(cache.object, cache.objectCount, cache.objectLast) &&
            same(cache.bodyObject, cache.bodyCount, cache.bodyLast))
            return confirm(cache.any);
    }
    const Proxy& proxy = m_proxies[slot];
    const GameObject& object = *proxy.object;
    const GameObject* bodyObject = BodyObject(proxy.body, object);
    const auto scan = [](const GameObject& o)
    {
        const auto& components = o.components();
        for (size_t i = 1; i < components.size(); ++i)
            if (!components[i]->IsDestroyed() && components[i]->triggerHooks() != 0)
                return true;
        return false;
    };
    cache.valid = true;
    cache.object = &object;
    cache.objectCount = static_cast<uint32_t>(object.components().size());
    cache.objectLast = LastInstance(object);
    cache.bodyObject = bodyObject;
    cache.bodyCount = bodyObject ? static_cast<uint32_t>(bodyObject->components().size()) : 0;
    cache.bodyLast = bodyObject ? LastInstance(*bodyObject) : -1;
    cache.any = scan(object) || (bodyObject && scan(*bodyObject));
    return confirm(cache.any);
}

void TriggerContacts::ForgetReceivers(uint32_t slot)
{
    m_receivers[slot].valid = false;
    m_listening[slot] = 0;
    ++m_quietGeneration;  // pairs marked unheard may name this collider
}

void TriggerContacts::Send(uint32_t self, uint32_t other, Event event)
{
    // Nobody listening is the common case and is answered without reading the collider.
    if (!HasReceivers(self))
        return;
    Collider& selfCollider = *m_proxies[self].collider;
    Collider& otherCollider = *m_proxies[other].collider;
    // A contact with an object destroyed this frame ends silently: no message to either side.
    if (m_world.IsGoingAway(selfCollider) || m_world.IsGoingAway(otherCollider))
        return;
    using TriggerHook = void (Component::*)(Collider&);
    const TriggerHook hook = event == Event::Enter  ? &Component::OnTriggerEnter
                             : event == Event::Stay ? &Component::OnTriggerStay
                                                    : &Component::OnTriggerExit;
    const uint8_t bit = event == Event::Enter  ? TRIGGER_HOOK_ENTER
                        : event == Event::Stay ? TRIGGER_HOOK_STAY
                                               : TRIGGER_HOOK_EXIT;
    const auto send = [&](GameObject& object)
    {
        const auto& components = object.components();
        // Indexes, not iterators: a handler may add components. Index 0 is the transform,
        // which has no trigger hooks. A component before its Start (made during this frame's
        // fixed steps or by a handler, or disabled before it ever started) hears nothing yet.
        for (size_t i = 1; i < components.size(); ++i)
        {
            Component* c = components[i].get();
            if (!c->IsDestroyed() && c->HasStarted() && (c->triggerHooks() & bit))
                (c->*hook)(otherCollider);
        }
    };
    // Both read before the first handler runs, as the collider may be gone after it.
    GameObject& object = selfCollider.gameObject();
    Rigidbody* body = selfCollider.attachedRigidbody();
    send(object);
    if (body && m_bullet.Holds(*body) && &body->gameObject() != &object)
        send(body->gameObject());
}
}  // namespace engine::detail
