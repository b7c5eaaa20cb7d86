// Trigger contacts of PhysicsWorld: candidate pairs from the query tree, the narrowphase of pairs
// with a moved side, and delivery of enter, stay and exit messages to the listening components.
#include "engine/physics/detail/trigger_pairs.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>

#include "engine/physics/collider.h"
#include "engine/physics/detail/bullet_context.h"
#include "engine/physics/detail/shape_overlap.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/runtime/world.h"
#include "engine/scene/game_object.h"

namespace engine
{
using namespace detail;

namespace
{
template <class P>
bool PairCounts(const P& a, const P& b)
{
    return (a.trigger || b.trigger) && (a.body || b.body) && a.body != b.body;
}
}  // namespace

void PhysicsWorld::QueuePairSearch(Collider& c)
{
    if (c.m_pendingSlot != UINT32_MAX || c.m_physics != this || !c.m_inTree)
        return;
    c.m_pendingSlot = static_cast<uint32_t>(m_pairSearches.size());
    m_pairSearches.push_back(&c);
}

void PhysicsWorld::UnqueuePairSearch(Collider& c)
{
    if (c.m_pendingSlot == UINT32_MAX)
        return;
    Collider* last = m_pairSearches.back();
    m_pairSearches[c.m_pendingSlot] = last;
    last->m_pendingSlot = c.m_pendingSlot;
    m_pairSearches.pop_back();
    c.m_pendingSlot = UINT32_MAX;
}

void PhysicsWorld::RemovePair(uint32_t slot)
{
    TriggerPair& pair = m_pairs[slot];
    for (uint32_t side : {pair.a, pair.b})
    {
        auto& list = m_pairLists[side];
        auto it = std::find(list.begin(), list.end(), slot);
        *it = list.back();
        list.pop_back();
    }
    pair = TriggerPair{};
    m_freePairs.push_back(slot);
}

void PhysicsWorld::CompactPairs()
{
    // Renumbers the live pairs densely (the lists of their colliders are rebuilt in the new
    // numbering), so that the per-step walk does not keep crossing slots freed by an unload.
    std::vector<uint32_t> renumbered(m_pairs.size(), NO_PROXY);
    std::vector<TriggerPair> live;
    live.reserve(m_pairs.size() - m_freePairs.size());
    for (uint32_t slot = 0; slot < m_pairs.size(); ++slot)
    {
        const TriggerPair& p = m_pairs[slot];
        if (p.a == NO_PROXY)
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
        if (renumbered[slot] != NO_PROXY)
            m_dirtyPairs[kept++] = renumbered[slot];
    m_dirtyPairs.resize(kept);
}

void PhysicsWorld::MarkPairDirty(uint32_t slot)
{
    // Not read here: the narrowphase pass passes over repeats and freed slots.
    m_dirtyPairs.push_back(slot);
}

void PhysicsWorld::DropPairs(Collider& c)
{
    const std::vector<uint32_t>& list = m_pairLists[c.m_proxy];
    while (!list.empty())
        RemovePair(list.back());
}

void PhysicsWorld::SearchPairs(Collider& c)
{
    // Marks the current partners with this search's token so that the tree walk recognises
    // them without a pair lookup; partners the walk does not find again are dropped after it.
    const uint32_t token = ++m_searchToken;
    const uint32_t self = c.m_proxy;
    const std::vector<uint32_t>& own = m_pairLists[self];
    // The pairs and the partners are scattered: both are fetched some entries ahead.
    constexpr size_t PAIR_AHEAD = 8;
    const size_t pairCount = own.size();
    for (size_t i = 0; i < pairCount && i < PAIR_AHEAD; ++i)
        __builtin_prefetch(&m_pairs[own[i]]);
    for (size_t i = 0; i < pairCount; ++i)
    {
        if (i + PAIR_AHEAD < pairCount)
            __builtin_prefetch(&m_pairs[own[i + PAIR_AHEAD]]);
        if (i + PAIR_AHEAD / 2 < pairCount)
        {
            const TriggerPair& ahead = m_pairs[own[i + PAIR_AHEAD / 2]];
            __builtin_prefetch(&m_proxies[ahead.a == self ? ahead.b : ahead.a].mark);
        }
        const uint32_t slot = own[i];
        const TriggerPair& pair = m_pairs[slot];
        Proxy& other = m_proxies[pair.a == self ? pair.b : pair.a];
        other.mark = token;
        other.markedPair = slot;
    }
    const auto fetchProxy = [this](uint32_t index)
    {
        const Proxy& p = m_proxies[index];
        __builtin_prefetch(&p.body);
        __builtin_prefetch(&p.trigger);
    };
    // The walk only marks the pairs found again and lists the new partners. The pairs not
    // found again are removed before the new ones are made, so that those take the slots just
    // freed: a collider's pairs stay together in memory while it moves. New pairs are made in
    // the order of the partners' proxies, not in the tree's: slots decide the order of delivery,
    // which must not depend on the tree's shape.
    m_newPartners.clear();
    m_bullet->tree.Query(
        self,
        [&](uint32_t otherIndex)
        {
            Proxy& other = m_proxies[otherIndex];
            if (otherIndex == self || !PairCounts(m_proxies[self], other))
                return;
            if (other.mark == token)
            {
                m_pairs[other.markedPair].seen = token;
                MarkPairDirty(other.markedPair);
                return;
            }
            m_newPartners.push_back(otherIndex);
        },
        fetchProxy);
    // Backwards: RemovePair moves the last entry into the freed place, which is then already
    // checked; so the pairs not found again go in the order of the list. Removing one reads its
    // partner's pair list, far apart for each: the partners' list headers, then their lists,
    // are all fetched before the first removal.
    m_dropped.clear();
    for (size_t i = own.size(); i-- > 0;)
    {
        const uint32_t slot = own[i];
        const TriggerPair& pair = m_pairs[slot];
        if (pair.seen == token)
            continue;
        m_dropped.push_back(slot);
        __builtin_prefetch(&m_pairLists[pair.a == self ? pair.b : pair.a]);
    }
    for (const uint32_t slot : m_dropped)
    {
        const TriggerPair& pair = m_pairs[slot];
        __builtin_prefetch(m_pairLists[pair.a == self ? pair.b : pair.a].data());
    }
    for (const uint32_t slot : m_dropped)
    {
        const TriggerPair& pair = m_pairs[slot];
        // The boxes parted or the pair stopped counting: an open contact exits.
        if (pair.touching)
            m_events.push_back(
                {m_proxies[pair.a].collider, m_proxies[pair.b].collider, pair.a, pair.b, ContactEvent::Exit});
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
        TriggerPair& pair = m_pairs[slot];
        pair.a = self;
        pair.b = otherIndex;
        pair.seen = token;
        m_dirtyPairs.push_back(slot);  // new pairs start dirty
        m_pairLists[self].push_back(slot);
        m_pairLists[otherIndex].push_back(slot);
    }
}

bool PhysicsWorld::Narrowphase(Collider& a, Collider& b)
{
    if (const std::optional<bool> overlap = ShapesOverlap(a.m_worldShape, b.m_worldShape))
        return *overlap;
    OverlapCallback result;
    m_bullet->world.contactPairTest(a.m_object.get(), b.m_object.get(), result);
    return result.overlapping;
}

void PhysicsWorld::FindTriggerContacts()
{
    m_events.clear();  // keeps its capacity from step to step
    if (m_freePairs.size() > 1024 && m_freePairs.size() * 2 > m_pairs.size())
        CompactPairs();
    // Leaves inserted one by one (a level loading) make a poor tree, and leaves moving far
    // spread its nodes over memory: it is rebuilt once the inserts since the last rebuild are a
    // good part of it, or the moves twice its size. Searches find the same leaves in any tree,
    // and make their new pairs in an order of their own.
    QueryTree& tree = m_bullet->tree;
    if ((tree.insertsSinceRebuild() > 64 && tree.insertsSinceRebuild() * 4 > tree.leafCount()) ||
        (tree.changesSinceRebuild() > 64 && tree.changesSinceRebuild() > tree.leafCount() * 2))
        tree.Rebuild();
    // Colliders are searched in the order they were queued; the list does not change meanwhile
    // (a search only touches pairs).
    for (Collider* c : m_pairSearches)
    {
        c->m_pendingSlot = UINT32_MAX;
        SearchPairs(*c);
    }
    m_pairSearches.clear();
    // Only pairs with a moved side run the narrowphase, and only they are visited: the others
    // are settled (see TriggerPair). The list may name a slot more than once or a slot freed
    // since; the pass number and the free mark pass over those.
    const uint32_t pass = ++m_narrowphasePass;
    // The slots are scattered: the pairs some entries ahead, and the travel of the pairs a few
    // entries ahead, are fetched early.
    constexpr size_t PAIR_AHEAD = 16, TRAVEL_AHEAD = 8;
    const size_t dirtyCount = m_dirtyPairs.size();
    for (size_t i = 0; i < dirtyCount; ++i)
    {
        if (i + PAIR_AHEAD < dirtyCount)
            __builtin_prefetch(&m_pairs[m_dirtyPairs[i + PAIR_AHEAD]]);
        if (i + TRAVEL_AHEAD < dirtyCount)
        {
            const TriggerPair& ahead = m_pairs[m_dirtyPairs[i + TRAVEL_AHEAD]];
            if (ahead.a != NO_PROXY)
            {
                __builtin_prefetch(&m_travel[ahead.a]);
                __builtin_prefetch(&m_travel[ahead.b]);
                __builtin_prefetch(&m_cores[ahead.a]);
                __builtin_prefetch(&m_cores[ahead.b]);
                __builtin_prefetch(&m_proxies[ahead.a].box);
                __builtin_prefetch(&m_proxies[ahead.b].box);
            }
        }
        const uint32_t slot = m_dirtyPairs[i];
        TriggerPair& p = m_pairs[slot];
        if (p.a == NO_PROXY || p.tested == pass)
            continue;
        // Two round shapes that moved less than their slack since the last test keep its answer
        // (the pair is settled, so no event either).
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
            if (round)
            {
                // The boxes' gap: each box moves at most as far as its shape's points.
                const Vector3 lo = a.box.min() - b.box.max(), hi = b.box.min() - a.box.max();
                const float gap = std::max({lo.x, lo.y, lo.z, hi.x, hi.y, hi.z});
                p.slack = RoundPairSlack(coreA, coreB, gap, coreA.radius + coreB.radius);
            }
        }
        else if (round)
        {
            const float reach = coreA.radius + coreB.radius;
            const float distanceSqr = RoundCoresDistanceSqr(coreA, coreB);
            p.overlapping = distanceSqr <= reach * reach;
            p.slack = RoundPairSlack(coreA, coreB, std::sqrt(distanceSqr) - reach, reach);
        }
        else
            p.overlapping = Narrowphase(*a.collider, *b.collider);
        p.event = ContactEvent::None;
        if (p.overlapping != p.touching)
        {
            p.event = p.overlapping ? ContactEvent::Enter : ContactEvent::Exit;
            p.touching = p.overlapping;
            m_eventPairs.push_back(slot);
        }
    }
    m_dirtyPairs.clear();
}

void PhysicsWorld::DeliverTriggerContacts()
{
    // First the exits of pairs that the searches dropped (they have no slot any more). Handlers
    // may disable, destroy or move colliders; such changes reach m_pairs at once but not this
    // list, so each of its events re-checks that both sides are still in the world.
    std::vector<PendingEvent> events;
    events.swap(m_events);
    // Raw pointers are safe while no collider has left the world since the events were
    // gathered (a collider leaves before it is freed). After a removal, the rest of the list is
    // checked against the registered set first.
    const uint64_t removalsBefore = m_removals;
    std::vector<const Collider*> alive;
    const auto registered = [&](const Collider* c)
    {
        if (m_removals == removalsBefore)
            return true;
        if (alive.empty())
        {
            alive.assign(m_colliders.begin(), m_colliders.end());
            std::sort(alive.begin(), alive.end());
        }
        return std::binary_search(alive.begin(), alive.end(), c);
    };
    uint64_t seenRemovals = removalsBefore;
    for (const PendingEvent& e : events)
    {
        if (m_removals != seenRemovals)
        {
            alive.clear();  // rebuilt on demand after each new removal
            seenRemovals = m_removals;
        }
        if (!registered(e.a) || !registered(e.b))
            continue;
        // After a removal a collider may have come back under another proxy.
        Deliver(*e.a, m_removals == removalsBefore ? e.proxyA : e.a->m_proxy, *e.b, e.event);
        if (m_removals != seenRemovals)
        {
            alive.clear();
            seenRemovals = m_removals;
            if (!registered(e.a) || !registered(e.b))
                continue;
        }
        Deliver(*e.b, m_removals == removalsBefore ? e.proxyB : e.b->m_proxy, *e.a, e.event);
    }
    events.clear();
    m_events.swap(events);  // keep the capacity for the next step
    // Then the pairs' own events, in slot order. A pair stays in its slot until it is removed
    // (pairs are only made and compacted by FindTriggerContacts), and a removed pair's collider
    // has left the world: its contact ends without the rest of its messages.
    // Every open contact not entered in this step stays. A pair neither of whose colliders is
    // known to be heard is passed over here without reading the colliders, and is marked with
    // the listener generation so that the next steps pass it over from the pair alone. The
    // generation moves with the hierarchy epoch and whenever a collider's receivers are
    // forgotten; it is read again after each delivery (handlers move it).
    const auto generation = [this]
    {
        const uint64_t epoch = Transform::hierarchyEpoch();
        if (epoch != m_quietEpoch)
        {
            m_quietEpoch = epoch;
            ++m_quietGeneration;
        }
        return m_quietGeneration;
    };
    uint64_t quiet = generation();
    const auto unheard = [&](uint32_t proxy)
    {
        const uint64_t stamp = m_listening[proxy];
        return (stamp >> 1) == m_quietEpoch && (stamp & 1) == 0;
    };
    // Returns whether the pair was delivered and still stays open.
    const auto visit = [&](uint32_t slot)
    {
        TriggerPair& pair = m_pairs[slot];
        if (pair.event == ContactEvent::None && !pair.touching)
            return false;
        if (pair.quiet == quiet)
        {
            pair.event = ContactEvent::None;
            return false;
        }
        if (unheard(pair.a) && unheard(pair.b))
        {
            pair.event = ContactEvent::None;
            pair.quiet = quiet;
            return false;
        }
        if (pair.event == ContactEvent::None)
            pair.event = ContactEvent::Stay;
        DeliverPair(slot);
        quiet = generation();
        return pair.a != NO_PROXY && pair.touching;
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

void PhysicsWorld::DeliverPair(uint32_t slot)
{
    const ContactEvent event = m_pairs[slot].event;
    m_pairs[slot].event = ContactEvent::None;
    // Re-read after each handler: it may have removed the pair (or added colliders, which moves
    // the proxy list).
    const uint32_t a = m_pairs[slot].a, b = m_pairs[slot].b;
    Deliver(*m_proxies[a].collider, a, *m_proxies[b].collider, event);
    if (m_pairs[slot].a != a)
        return;
    Deliver(*m_proxies[b].collider, b, *m_proxies[a].collider, event);
}

namespace
{
using TriggerHook = void (Component::*)(Collider&);

bool HasHooks(const Component& c)
{
    return c.triggerHooks() != 0;
}
int64_t LastInstance(const GameObject& object)
{
    const auto& components = object.components();
    return components.empty() ? -1 : components.back()->GetInstanceID();
}
}  // namespace

bool PhysicsWorld::HasTriggerReceivers(Collider& self, uint32_t proxy)
{
    // No component added or released and no parent changed anywhere since the answer was
    // confirmed: the same answer, read from one word per collider (a crowd's colliders and
    // objects are spread over memory; this array is not).
    const uint64_t epoch = Transform::hierarchyEpoch();
    uint64_t& stamp = m_listening[proxy];
    if ((stamp >> 1) == epoch)
        return (stamp & 1) != 0;
    Receivers& cache = m_receivers[proxy];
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
    const GameObject& object = self.gameObject();
    const Rigidbody* body = self.m_body;
    const GameObject* bodyObject =
        body && body->m_physics == this && &body->gameObject() != &object ? &body->gameObject() : nullptr;
    const auto scan = [](const GameObject& o)
    {
        const auto& components = o.components();
        for (size_t i = 1; i < components.size(); ++i)
            if (!components[i]->IsDestroyed() && HasHooks(*components[i]))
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

void PhysicsWorld::ForgetReceivers(uint32_t proxy)
{
    m_receivers[proxy].valid = false;
    m_listening[proxy] = 0;
    ++m_quietGeneration;  // pairs marked unheard may name this collider
}

void PhysicsWorld::Deliver(Collider& self, uint32_t selfProxy, Collider& other, ContactEvent event)
{
    // Nobody listening is the common case and is answered without reading the collider.
    if (!HasTriggerReceivers(self, selfProxy))
        return;
    // A contact with an object destroyed this frame ends silently: no message to either side.
    World& world = self.GetWorld();
    if (world.IsGoingAway(self) || world.IsGoingAway(other))
        return;
    const TriggerHook hook = event == ContactEvent::Enter  ? &Component::OnTriggerEnter
                             : event == ContactEvent::Stay ? &Component::OnTriggerStay
                                                           : &Component::OnTriggerExit;
    const uint8_t bit = event == ContactEvent::Enter  ? TRIGGER_HOOK_ENTER
                        : event == ContactEvent::Stay ? TRIGGER_HOOK_STAY
                                                      : TRIGGER_HOOK_EXIT;
    auto send = [&](GameObject& object)
    {
        const auto& components = object.components();
        // Indexes, not iterators: a handler may add components. Index 0 is the transform,
        // which has no trigger hooks. A component before its Start (made during this frame's
        // fixed steps or by a handler, or disabled before it ever started) hears nothing yet.
        for (size_t i = 1; i < components.size(); ++i)
        {
            Component* c = components[i].get();
            if (!c->IsDestroyed() && c->HasStarted() && (c->triggerHooks() & bit))
            {
                (c->*hook)(other);
            }
        }
    };
    GameObject& object = self.gameObject();
    Rigidbody* body = self.m_body;
    send(object);
    if (body && body->m_physics == this && &body->gameObject() != &object)
        send(body->gameObject());
}

}  // namespace engine
