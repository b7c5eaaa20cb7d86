#pragma once
// The local event store: records that could not be shipped, one JSON page each, kept in the save
// store's bucket "BUCKET_ANALYTICS_PROVIDER_LOCAL_STORAGE" ("item_count", "item_json" + page).
//
// Durability: every write of pages is an explicit save request (the pages are on disk when
// SaveEvents returns, unless the save failed, which the save store reports). Re-loading leaves
// the pages in place: a page is removed only when ForgetRecords says the stream has taken its
// record, so a crash or kill between re-loading and the stream's answer re-sends it at the next
// start instead of losing it. Every stored record carries a unique id (RECORD_ID_KEY) that
// survives storage and re-sending, so a consumer can drop a record it received twice, and the
// store never keeps two pages of one id (a second page of an id is a copy of the same record,
// removed when the store is re-loaded).
//
// Cost: SaveEvents and HandleGameSettingsUpdated are linear in the pages touched, ForgetRecords in
// the ids given plus one pass over the bucket (each plus the save of the bucket); none allocates
// or hashes a key text per record. The store keeps the newest MAX_PAGES pages and logs what it
// drops. Main thread only; works through Nexum::Core() (nothing is kept while no save
// store is registered, which is logged).

#include <cstdint>
#include <string>
#include <vector>

#include "analytics/providers/detail/record_page_index.h"
#include "core/utils/value.h"

namespace VXAnalytics::Analytics
{

class AnalyticProviderLocalStorage
{
public:
    // Receives records re-loaded from the store.
    class IDelegate
    {
    public:
        virtual ~IDelegate() = default;
        virtual void SendSavedEvents(std::vector<VXCore::Utils::Value> savedAnalytics) = 0;
    };

    // Most pages kept; older ones are dropped first.
    static constexpr int32_t MAX_PAGES = 10000;
    // The record field holding its unique id (a lower-case GUID).
    static constexpr const char* RECORD_ID_KEY = "event_info_id";

    // The record's id, or empty when it has none (or is not a map).
    static std::string RecordId(const VXCore::Utils::Value& record);
    // Gives the record a new unique id unless it has one; returns the id ("" for a non-map).
    static std::string EnsureRecordId(VXCore::Utils::Value& record);

    // Reads the page count ("item_count", default 0) and remembers the delegate (not owned).
    void Initialise(IDelegate* delegate);
    // Appends every map as one page, oldest first, stores the new count and saves. A record whose
    // id is already stored is not stored again; a record that cannot be encoded is skipped (its
    // page number is still used) and logged. True when the store is done with every record: on
    // disk, or dropped for good (unencodable, or pushed out by the bound); false when they could
    // not be kept (no save store, or the save failed: they may still reach the disk with a later
    // save).
    bool SaveEvents(const std::vector<VXCore::Utils::Value>& eventQueue);
    // Reads every page back (pages that are not non-empty JSON objects are removed and counted in
    // the log) and hands the records to the delegate. The pages stay stored until ForgetRecords.
    void HandleGameSettingsUpdated();
    // Removes the pages of the records with these ids (ids not stored are ignored) and saves; when
    // no page is left the store is empty again ("item_count" 0).
    void ForgetRecords(const std::vector<std::string>& ids);

    int32_t NumPages() const { return m_numPages; }
    // Records this run knows to be stored (written by it or re-loaded).
    std::size_t KnownRecordCount() const { return m_pages.Size(); }
    bool IsStored(const std::string& id) const { return m_pages.Find(id) >= 0; }

private:
    // Drops the oldest pages so that `incoming` more fit under MAX_PAGES, renumbering the rest.
    void MakeRoom(int32_t incoming);
    // Back to an empty store when every page is known and none is left.
    void ResetWhenEmpty();

    int32_t m_numPages = 0;
    IDelegate* m_delegate = nullptr;
    // Id <-> page of every stored record this run has seen.
    Detail::RecordPageIndex m_pages;
    // True when m_pages covers every stored page (after a re-load, or an empty start).
    bool m_indexComplete = false;
};

}  // namespace VXAnalytics::Analytics
