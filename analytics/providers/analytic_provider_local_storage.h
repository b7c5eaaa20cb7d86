#pragma once
// The local event store: records that could not be shipped, one JSON page each, kept in the save
// store's bucket "BUCKET_ANALYTICS_PROVIDER_LOCAL_STORAGE" ("item_count", "item_json" + page).
// Pages reach the disk with the save store's next save. The store keeps the newest MAX_PAGES
// pages and logs what it drops. Main thread only; works through Nexum::Core() (nothing is kept
// while no save store is registered, which is logged).

#include <cstdint>
#include <vector>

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

    // Reads the page count ("item_count", default 0) and remembers the delegate (not owned).
    void Initialise(IDelegate* delegate);
    // Appends every map as one page, oldest first, and stores the new count. A record that cannot
    // be encoded or stored is skipped (its page number is still used).
    void SaveEvents(const std::vector<VXCore::Utils::Value>& eventQueue);
    // Reads every page back (pages that are not non-empty JSON objects are skipped and counted in
    // the log), empties the store and hands the records to the delegate.
    void HandleGameSettingsUpdated();

    int32_t NumPages() const { return m_numPages; }

private:
    // Moves the newest pages down so that `incoming` more fit under MAX_PAGES.
    void MakeRoom(int32_t incoming);

    int32_t m_numPages = 0;
    IDelegate* m_delegate = nullptr;
};

}  // namespace VXAnalytics::Analytics
