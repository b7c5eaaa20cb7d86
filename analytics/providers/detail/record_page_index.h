#pragma once
// The local event store's index of its pages: which record id is on which page, both ways,
// kept flat (one text arena, a table by page and an open-addressing table of slots) so that
// adding, finding and forgetting a record allocate nothing per record and touch little memory,
// however many pages the store holds. No stability promise: for the local store only.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace VXAnalytics::Analytics::Detail
{

class RecordPageIndex
{
public:
    // Forgets everything.
    void Clear();
    // Room for `pages` pages without regrowth.
    void Reserve(std::size_t pages);
    // Notes that `id` (not empty) is stored on `page` (0 or more); a page's earlier id, and an
    // earlier page of `id`, are forgotten.
    void Set(std::string_view id, int32_t page);
    // The page of `id`, or -1. `hint` is the page tried first (callers that forget records in the
    // order they were stored pass the page after the last one found); -1 for none.
    int32_t Find(std::string_view id, int32_t hint = -1) const;
    // Forgets the id stored on `page` (nothing when it has none).
    void ErasePage(int32_t page);
    // Ids known.
    std::size_t Size() const { return m_live; }

private:
    struct Span
    {
        uint32_t offset = 0;
        uint32_t length = 0;  // 0: no id on the page
        uint32_t slot = 0;    // the slot that names the page, so that forgetting it needs no probe
    };
    static constexpr int32_t EMPTY = 0;     // slot never used
    static constexpr int32_t REMOVED = -1;  // slot whose id was forgotten
    std::string_view IdOf(int32_t page) const;
    // The slot holding `id`, or the slot where it would go (first removed one on its probe path).
    std::size_t Probe(std::string_view id, bool& outFound) const;
    void Rebuild(std::size_t slotCount);

    std::string m_arena;           // the ids, back to back
    std::size_t m_deadBytes = 0;   // arena bytes of forgotten ids
    std::vector<Span> m_pageIds;   // page -> its id in the arena
    std::vector<int32_t> m_slots;  // open addressing by id hash: page + 1, EMPTY or REMOVED
    std::size_t m_used = 0;        // slots holding a page or REMOVED
    std::size_t m_live = 0;
};

}  // namespace VXAnalytics::Analytics::Detail
