// The table of a PhysicsWorld's registered colliders: one slot per collider, addressed by
// ColliderId, holding what every part of the world reads about it. The parts keep their own data
// in arrays indexed by the same slot. Private to engine/physics.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/debug/assert.h"
#include "engine/physics/collider_id.h"
#include "engine/physics/detail/world_shape.h"

namespace engine
{
class Collider;
class GameObject;
class Rigidbody;
class Transform;

namespace detail
{
struct ColliderRecord
{
    Collider* collider = nullptr;           // nullptr: a free slot
    const GameObject* object = nullptr;     // the collider's object (for its live layer)
    Rigidbody* body = nullptr;              // attached rigid body
    bool trigger = false;                   // the collider's trigger flag
    const Transform* lastParent = nullptr;  // parent at the last attachment check
    WorldShape shape;                       // as last pushed to physics (what queries see)
    bool shapeDirty = true;                 // dimensions changed since the last push
};

// Slots are handed out most recently freed first, so a level that unloads and reloads reuses the
// same slots in the same order (slot numbers decide the order of new trigger pairs). Main thread
// only; not copyable.
class ColliderTable
{
public:
    ColliderTable() = default;
    ColliderTable(const ColliderTable&) = delete;
    ColliderTable& operator=(const ColliderTable&) = delete;

    // Takes a slot for `collider` and returns its id. O(1) amortised.
    ColliderId Add(Collider& collider)
    {
        uint32_t slot = 0;
        if (!m_free.empty())
        {
            slot = m_free.back();
            m_free.pop_back();
        }
        else
        {
            slot = static_cast<uint32_t>(m_records.size());
            m_records.emplace_back();
            m_generations.push_back(1);
        }
        m_records[slot] = ColliderRecord{};
        m_records[slot].collider = &collider;
        ++m_count;
        return {slot + 1, m_generations[slot]};
    }
    // Frees the slot of `id`, which must be current; ids of it read as stale from then on.
    void Remove(ColliderId id)
    {
        ENGINE_ASSERT(IsCurrent(id), "removing a collider id that is not registered");
        const uint32_t slot = id.slot();
        m_records[slot] = ColliderRecord{};
        ++m_generations[slot];
        m_free.push_back(slot);
        --m_count;
    }
    // True when `id` names a registered collider (not null, not freed since).
    bool IsCurrent(ColliderId id) const
    {
        return !id.IsNull() && id.slot() < m_records.size() && m_generations[id.slot()] == id.generation &&
               m_records[id.slot()].collider;
    }
    ColliderRecord& operator[](ColliderId id)
    {
        ENGINE_ASSERT(IsCurrent(id), "collider id is null or stale");
        return m_records[id.slot()];
    }
    const ColliderRecord& operator[](ColliderId id) const
    {
        ENGINE_ASSERT(IsCurrent(id), "collider id is null or stale");
        return m_records[id.slot()];
    }
    // The record of a slot that holds a collider (for loops over slots).
    ColliderRecord& at(uint32_t slot)
    {
        ENGINE_ASSERT(slot < m_records.size() && m_records[slot].collider,
                      "collider slot is free or out of range");
        return m_records[slot];
    }
    const ColliderRecord& at(uint32_t slot) const
    {
        ENGINE_ASSERT(slot < m_records.size() && m_records[slot].collider,
                      "collider slot is free or out of range");
        return m_records[slot];
    }
    // The id of the collider in `slot`.
    ColliderId IdOf(uint32_t slot) const { return {slot + 1, m_generations[slot]}; }
    // Slots ever used (parallel arrays of the parts have at least this many entries).
    uint32_t slotCount() const { return static_cast<uint32_t>(m_records.size()); }
    // Colliders registered now.
    size_t size() const { return m_count; }

private:
    std::vector<ColliderRecord> m_records;
    std::vector<uint32_t> m_generations;
    std::vector<uint32_t> m_free;
    size_t m_count = 0;
};
}  // namespace detail
}  // namespace engine
