/*
 * Keeps the dense entry list and the slot-to-index table in step as colliders come and go, and
 * caches the version slots that Pass compares.
 */
#include "engine/physics/detail/transform_sync.h"

namespace engine::detail
{
void TransformSync::Add(uint32_t slot, const Transform& transform)
{
    if (slot >= m_indexOf.size())
        m_indexOf.resize(slot + 1, ABSENT);
    ENGINE_ASSERT(m_indexOf[slot] == ABSENT, "collider slot is already synced");
    m_indexOf[slot] = static_cast<uint32_t>(m_entries.size());
    m_entries.push_back({&transform, 0, slot});
    // Pass rereads chains only when the parent epoch moves, so a new entry needs its slots now.
    ReadChain(m_entries.back());
    m_forcePass = true;
}

void TransformSync::Remove(uint32_t slot)
{
    // The last entry takes the gap: unloading a level removes every collider.
    const uint32_t index = IndexOf(slot);
    m_entries[index] = m_entries.back();
    m_indexOf[m_entries[index].slot] = index;
    m_entries.pop_back();
    // Must come last: when the removed entry is itself the last one, the re-indexing above writes
    // this same element.
    m_indexOf[slot] = ABSENT;
}

void TransformSync::ReadChain(Entry& entry)
{
    const Transform* t = entry.transform;
    entry.versionSlot = t->versionSlot();
    const Transform* parent = t->parent();
    entry.parentSlot = !parent ? ROOT_CHAIN : parent->parent() ? LONG_CHAIN : parent->versionSlot();
}
}  // namespace engine::detail
