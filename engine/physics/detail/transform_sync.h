// Which registered colliders' transforms changed since they were last pushed to physics.
// Private to engine/physics.
//
// One compact entry per collider, in a dense list (removal moves the last entry into the gap):
// its transform, the change number last pushed (0: push at the next pass, whatever the
// transform says) and, for a transform with at most a parent, the slots of both in Transform's
// version table, so that the per-step check of an unmoved collider reads neither the collider nor
// its transform. Whole passes are skipped while the world's transform change counter stands
// still. Reads the numbering of its own world, whichever world is current. Same thread as the
// world; not copyable.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/debug/assert.h"
#include "engine/scene/transform.h"

namespace engine::detail
{
class TransformSync
{
public:
    explicit TransformSync(const TransformChanges& changes) : m_changes(changes) {}
    TransformSync(const TransformSync&) = delete;
    TransformSync& operator=(const TransformSync&) = delete;

    // Lists the collider of `slot` with its transform, to be pushed at the next pass.
    void Add(uint32_t slot, const Transform& transform);
    void Remove(uint32_t slot);
    // The change number last pushed for `slot`, and its update.
    uint64_t synced(uint32_t slot) const { return m_entries[IndexOf(slot)].synced; }
    void SetSynced(uint32_t slot, uint64_t version) { m_entries[IndexOf(slot)].synced = version; }
    // Makes the next pass push `slot` (its shape changed).
    void MarkStale(uint32_t slot) { m_entries[IndexOf(slot)].synced = 0; }
    // Makes the next NeedsPass() true (colliders were added).
    void ForcePass() { m_forcePass = true; }
    // False while no transform anywhere changed since the end of the last pass, and no pass was
    // forced: then a pass would find nothing. One counter read.
    bool NeedsPass() const { return m_forcePass || m_changes.changeCounter() != m_counterAtPass; }

    // Calls sync(slot, version) for every collider whose transform's change number differs from
    // the one last pushed, in list order; `sync` must record the new number (SetSynced). It may
    // create transforms but must not add or remove colliders.
    template <class Sync>
    void Pass(Sync&& sync);

private:
    struct Entry
    {
        const Transform* transform;
        uint64_t synced;
        uint32_t slot;             // the collider's slot
        uint32_t versionSlot = 0;  // the transform's slot in the world's version table
        uint32_t parentSlot = 0;   // its parent's, or ROOT_CHAIN, or LONG_CHAIN: read version()
    };
    static constexpr uint32_t ROOT_CHAIN = UINT32_MAX;
    static constexpr uint32_t LONG_CHAIN = UINT32_MAX - 1;
    static constexpr uint32_t ABSENT = UINT32_MAX;

    uint32_t IndexOf(uint32_t slot) const
    {
        ENGINE_ASSERT(slot < m_indexOf.size() && m_indexOf[slot] != ABSENT, "collider slot is not synced");
        return m_indexOf[slot];
    }
    static void ReadChain(Entry& entry);

    const TransformChanges& m_changes;  // the world's transform numbering
    std::vector<Entry> m_entries;
    std::vector<uint32_t> m_indexOf;  // by collider slot: place in m_entries, or ABSENT
    uint64_t m_chainEpoch = 0;        // the parent epoch the entries' slots were read in
    uint64_t m_counterAtPass = 0;     // the change counter at the end of the last pass
    bool m_forcePass = true;
};

template <class Sync>
void TransformSync::Pass(Sync&& sync)
{
    // This loop visits every collider; the unchanged case reads one compact entry and the change
    // numbers of the collider's transform and parent from the transforms' version table (longer
    // chains read the transforms).
    const size_t count = m_entries.size();
    if (m_chainEpoch != m_changes.parentEpoch())
    {
        for (Entry& e : m_entries)
            ReadChain(e);
        m_chainEpoch = m_changes.parentEpoch();
    }
    const uint64_t* versions = m_changes.versionTable();
    for (size_t i = 0; i < count; ++i)
    {
        const Entry& e = m_entries[i];
        uint64_t version = 0;
        if (e.parentSlot == LONG_CHAIN)
            version = e.transform->version();
        else
            version =
                std::max(versions[e.versionSlot], e.parentSlot == ROOT_CHAIN ? 0 : versions[e.parentSlot]);
        if (version != e.synced)
        {
            sync(e.slot, version);
            versions = m_changes.versionTable();  // in case the sync made a transform
        }
    }
    m_forcePass = false;
    m_counterAtPass = m_changes.changeCounter();
}
}  // namespace engine::detail
