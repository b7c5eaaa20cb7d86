// RecordPageIndex: linear probing over a power-of-two slot table, at most half used, ids compared
// against the arena.
#include "analytics/providers/detail/record_page_index.h"

#include <algorithm>
#include <functional>

namespace VXAnalytics::Analytics::Detail
{

void RecordPageIndex::Clear()
{
    m_arena.clear();
    m_deadBytes = 0;
    m_pageIds.clear();
    m_slots.clear();
    m_used = 0;
    m_live = 0;
}

// Doubles from 16 until the table has at least two slots per page, which keeps its size a power of
// two: 100 pages give 256 slots. A table already that large is left alone.
void RecordPageIndex::Reserve(std::size_t pages)
{
    m_pageIds.reserve(pages);
    m_arena.reserve(pages * 36);  // the size of a GUID
    std::size_t slots = 16;
    while (slots < pages * 2)
        slots *= 2;
    if (slots > m_slots.size())
        Rebuild(slots);
}

std::string_view RecordPageIndex::IdOf(int32_t page) const
{
    if (page < 0 || static_cast<std::size_t>(page) >= m_pageIds.size())
        return {};
    const Span span = m_pageIds[static_cast<std::size_t>(page)];
    // A page without an id keeps no place in the arena (its offset may be stale).
    return span.length == 0 ? std::string_view() : std::string_view(m_arena).substr(span.offset, span.length);
}

// Needs at least one EMPTY slot, or the search for an absent id would not end; Set's half-full
// limit keeps that true. A REMOVED slot does not stop the search, because the id may sit beyond
// it, but the first one is remembered for reuse.
std::size_t RecordPageIndex::Probe(std::string_view id, bool& outFound) const
{
    outFound = false;
    const std::size_t mask = m_slots.size() - 1;
    std::size_t slot = std::hash<std::string_view>{}(id)&mask;
    std::size_t firstRemoved = m_slots.size();
    while (true)
    {
        const int32_t entry = m_slots[slot];
        if (entry == EMPTY)
            return firstRemoved < m_slots.size() ? firstRemoved : slot;
        if (entry == REMOVED)
        {
            if (firstRemoved == m_slots.size())
                firstRemoved = slot;
        }
        else if (IdOf(entry - 1) == id)
        {
            outFound = true;
            return slot;
        }
        slot = (slot + 1) & mask;
    }
}

void RecordPageIndex::Rebuild(std::size_t slotCount)
{
    // The arena is packed again when mostly dead.
    if (m_deadBytes > m_arena.size() / 2)
    {
        std::string packed;
        packed.reserve(m_arena.size() - m_deadBytes);
        for (Span& span : m_pageIds)
        {
            if (span.length == 0)
                continue;
            const auto offset = static_cast<uint32_t>(packed.size());
            packed.append(m_arena, span.offset, span.length);
            span.offset = offset;
        }
        m_arena.swap(packed);
        m_deadBytes = 0;
    }
    // Ids land in new slots from here on, so each page's span.slot is rewritten below for
    // ErasePage. REMOVED marks vanish, and m_used becomes the live count again.
    m_slots.assign(slotCount, EMPTY);
    m_used = 0;
    for (std::size_t page = 0; page < m_pageIds.size(); ++page)
    {
        if (m_pageIds[page].length == 0)
            continue;
        bool found = false;
        const std::size_t slot = Probe(IdOf(static_cast<int32_t>(page)), found);
        m_slots[slot] = static_cast<int32_t>(page) + 1;
        m_pageIds[page].slot = static_cast<uint32_t>(slot);
        ++m_used;
    }
}

void RecordPageIndex::Set(std::string_view id, int32_t page)
{
    if (id.empty() || page < 0)
        return;
    // m_used counts REMOVED slots too, so replacing ids can trigger this without growth. With 8 of
    // 16 slots used, 9 * 2 > 16 rebuilds: 3 live ids keep 16 slots, while 8 live ids need 36 and
    // get 64.
    if ((m_used + 1) * 2 > m_slots.size())
    {
        // Removed slots are dropped by the rebuild; the table grows only for live ids.
        std::size_t slots = std::max<std::size_t>(16, m_slots.size());
        while ((m_live + 1) * 4 > slots)
            slots *= 2;
        Rebuild(slots);
    }
    // Both erasures come before the probe, so the id is absent by then and a slot just freed can
    // be taken again.
    if (const int32_t earlier = Find(id); earlier >= 0)
        ErasePage(earlier);
    ErasePage(page);
    const auto index = static_cast<std::size_t>(page);
    if (m_pageIds.size() <= index)
        m_pageIds.resize(index + 1);
    bool found = false;
    const std::size_t slot = Probe(id, found);
    if (m_slots[slot] == EMPTY)
        ++m_used;
    m_slots[slot] = page + 1;
    // The offset is the arena's size before the append below, so the two must stay in this order.
    m_pageIds[index] = Span{static_cast<uint32_t>(m_arena.size()), static_cast<uint32_t>(id.size()),
                            static_cast<uint32_t>(slot)};
    m_arena.append(id);
    ++m_live;
}

int32_t RecordPageIndex::Find(std::string_view id, int32_t hint) const
{
    // The m_live test also keeps Probe away from a table with no slots, where the mask would wrap.
    if (id.empty() || m_live == 0)
        return -1;
    if (hint >= 0 && IdOf(hint) == id)
        return hint;
    bool found = false;
    const std::size_t slot = Probe(id, found);
    return found ? m_slots[slot] - 1 : -1;
}

void RecordPageIndex::ErasePage(int32_t page)
{
    if (page < 0 || static_cast<std::size_t>(page) >= m_pageIds.size())
        return;
    Span& span = m_pageIds[static_cast<std::size_t>(page)];
    if (span.length == 0)
        return;
    // Marked REMOVED rather than EMPTY so that ids further along the same probe path stay
    // reachable. The text stays in the arena until Rebuild packs it.
    m_slots[span.slot] = REMOVED;
    m_deadBytes += span.length;
    span.length = 0;
    --m_live;
}

}  // namespace VXAnalytics::Analytics::Detail
