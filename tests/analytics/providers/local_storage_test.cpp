// The local event store: page layout, durability (stored means on disk, pages stay until the
// stream took them), record ids, re-loading with damaged pages, and its bound.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analytics/common/analytics_test_support.h"
#include "analytics/providers/analytic_provider_local_storage.h"
#include "core/save_data/builtin_buckets.h"

namespace
{
using VXAnalytics::Analytics::AnalyticProviderLocalStorage;
using VXCore::Utils::Value;
using Bucket = VXCore::SaveData::BucketAnalyticsProviderLocalStorage;

// Drives a page-based event store through saves, simulated kills and re-loads, checking both what
// its delegate is handed and what stays in save data. A test initialises a store, fills it through
// SaveEvents or by writing raw pages, and asks for a hand-over with HandleGameSettingsUpdated.
// Receiver collects the records handed over, and ForgetRecords then removes the ones named by id.
// Between two stores, Kill rebuilds the world, so the second store can know only what the first
// had written to disk.
class Receiver : public AnalyticProviderLocalStorage::IDelegate
{
public:
    void SendSavedEvents(std::vector<Value> savedAnalytics) override
    {
        ++calls;
        // The reference must stay non-const: moving from a const element would silently copy it.
        for (auto& record : savedAnalytics)
            received.push_back(std::move(record));
    }
    int calls = 0;
    std::vector<Value> received;
};

// No id is set, so a record built here counts as new to the store, while one handed back by it
// carries an id.
Value Record(int n)
{
    Value record = Value::MakeMap();
    record["n"] = n;
    return record;
}

class LocalStorageTest : public AnalyticsTest::AnalyticsWorldTest
{
protected:
    // A kill: nothing more is saved; a new world and store start from what is on disk.
    void Kill()
    {
        // Tests fetch Nexum::Core() again after a kill instead of keeping an earlier pointer.
        VXCore::Nexum::Reset();
        store.reset();
        Reset();
        StartStore();
    }
    // Ids come out in record order, so comparing two results checks order as well as identity.
    static std::vector<std::string> Ids(const std::vector<Value>& records)
    {
        std::vector<std::string> ids;
        for (const Value& record : records)
            ids.push_back(AnalyticProviderLocalStorage::RecordId(record));
        return ids;
    }
};

TEST_F(LocalStorageTest, ReloadSkipsDamagedPagesAndKeepsTheRestUntilTheStreamTookThem)
{
    VXCore::CoreAccess* core = VXCore::Nexum::Core();
    // Only indexes 0 and 5 are objects with content. The others are broken JSON, an array, an
    // empty object, empty text and a bare string.
    const std::vector<std::string> pages = {R"({"n": 0})", "{not json", "[1, 2]", "{}", "",
                                            R"({"n": 5})", "\"text\""};
    for (std::size_t i = 0; i < pages.size(); ++i)
        core->SetString(Bucket::ITEM_JSON, pages[i], std::to_string(i));
    core->SetInt(Bucket::ITEM_COUNT, static_cast<int>(pages.size()));
    Receiver receiver;
    AnalyticProviderLocalStorage storage;
    storage.Initialise(&receiver);
    // Damaged pages still count after Initialise: all 7 are there, and the skipping shows only in
    // the hand-over, where 2 arrive.
    EXPECT_EQ(storage.NumPages(), 7);
    storage.HandleGameSettingsUpdated();
    ASSERT_EQ(receiver.calls, 1);
    ASSERT_EQ(receiver.received.size(), 2u);
    EXPECT_EQ(receiver.received[0].Find("n")->AsInt(), 0);
    EXPECT_EQ(receiver.received[1].Find("n")->AsInt(), 5);
    const std::vector<std::string> ids = Ids(receiver.received);
    EXPECT_EQ(ids[0].size(), 36u) << "pages without an id get one";
    EXPECT_NE(ids[0], ids[1]);

    // A kill before the stream answered: the next start re-loads the same records, same ids.
    Kill();
    Receiver again;
    AnalyticProviderLocalStorage next;
    next.Initialise(&again);
    next.HandleGameSettingsUpdated();
    ASSERT_EQ(again.received.size(), 2u);
    // The pages had no ids at first, so equality here needs the generated ids to have been written
    // back to disk.
    EXPECT_EQ(Ids(again.received), ids);

    // Only what the stream took leaves the store, on disk at once; the last one empties it.
    next.ForgetRecords({ids[0], "not-stored"});
    Kill();
    Receiver third;
    AnalyticProviderLocalStorage after;
    after.Initialise(&third);
    after.HandleGameSettingsUpdated();
    ASSERT_EQ(third.received.size(), 1u);
    EXPECT_EQ(Ids(third.received), std::vector<std::string>{ids[1]});
    after.ForgetRecords({ids[1]});
    EXPECT_EQ(after.NumPages(), 0);
    // The default of -1 tells a stored zero from a missing key.
    EXPECT_EQ(VXCore::Nexum::Core()->GetInt(Bucket::ITEM_COUNT, -1), 0);
    after.HandleGameSettingsUpdated();
    EXPECT_EQ(third.calls, 1) << "an empty store hands over nothing";
}

TEST_F(LocalStorageTest, StoredRecordsAreOnDiskAtOnceAndNeverStoredTwice)
{
    AnalyticProviderLocalStorage storage;
    storage.Initialise(nullptr);
    std::vector<Value> batch = {Record(1), Record(2)};
    storage.SaveEvents(batch);
    Kill();  // no pause, no quit

    Receiver receiver;
    AnalyticProviderLocalStorage next;
    next.Initialise(&receiver);
    EXPECT_EQ(next.NumPages(), 2);
    next.HandleGameSettingsUpdated();
    ASSERT_EQ(receiver.received.size(), 2u);
    // A re-send that failed hands the records back: they keep their pages, no copies are made.
    next.SaveEvents(receiver.received);
    // The two returned records add no page and this one has no id yet, so the total is 2 + 0 + 1 =
    // 3.
    next.SaveEvents({Record(3)});
    EXPECT_EQ(next.NumPages(), 3);
    EXPECT_EQ(next.KnownRecordCount(), 3u);
}

// Ids are made once per record, so a page repeating an earlier page's id is a second copy (a
// record stored again by a run killed before it could note that): it is removed, not sent.
TEST_F(LocalStorageTest, ASecondPageOfAnIdIsACopyAndIsRemoved)
{
    VXCore::CoreAccess* core = VXCore::Nexum::Core();
    const std::vector<std::string> pages = {R"({"n": 0, "event_info_id": "a"})",
                                            R"({"n": 1, "event_info_id": "b"})",
                                            R"({"n": 0, "event_info_id": "a"})"};
    for (std::size_t i = 0; i < pages.size(); ++i)
        core->SetString(Bucket::ITEM_JSON, pages[i], std::to_string(i));
    core->SetInt(Bucket::ITEM_COUNT, 3);
    Receiver receiver;
    AnalyticProviderLocalStorage storage;
    storage.Initialise(&receiver);
    storage.HandleGameSettingsUpdated();
    EXPECT_EQ(Ids(receiver.received), (std::vector<std::string>{"a", "b"}));
    Kill();
    EXPECT_EQ(VXCore::Nexum::Core()->GetString(Bucket::ITEM_JSON, "gone", "2"), "gone") << "removed on disk";
    EXPECT_EQ(VXCore::Nexum::Core()->GetString(Bucket::ITEM_JSON, "", "0"), pages[0]);
}

TEST_F(LocalStorageTest, SaysWhetherItKeptTheRecords)
{
    AnalyticProviderLocalStorage storage;
    storage.Initialise(nullptr);
    EXPECT_TRUE(storage.SaveEvents({Record(1)}));
    EXPECT_TRUE(storage.SaveEvents({})) << "nothing to keep";
    VXCore::Nexum::Reset();
    EXPECT_FALSE(storage.SaveEvents({Record(2)})) << "no save store: the caller must keep them";
}

TEST_F(LocalStorageTest, ADamagedCountNeverWalksPastTheBound)
{
    // No page is written here, so NumPages comes from the stored count cut down to the bound, not
    // from pages found.
    VXCore::Nexum::Core()->SetInt(Bucket::ITEM_COUNT, 2000000000);
    AnalyticProviderLocalStorage storage;
    storage.Initialise(nullptr);
    EXPECT_EQ(storage.NumPages(), AnalyticProviderLocalStorage::MAX_PAGES);
}

TEST_F(LocalStorageTest, KeepsTheNewestPagesWhenFull)
{
    const int max = AnalyticProviderLocalStorage::MAX_PAGES;
    std::vector<Value> batch;
    // One batch overshoots the bound by 5 and the next adds 2 to a full store, so n = 0 to 6 are
    // dropped and 7 to max + 6 remain.
    for (int i = 0; i < max + 5; ++i)
        batch.push_back(Record(i));
    Receiver receiver;
    AnalyticProviderLocalStorage storage;
    storage.Initialise(&receiver);
    storage.SaveEvents(batch);
    EXPECT_EQ(storage.NumPages(), max);
    storage.SaveEvents({Record(max + 5), Record(max + 6)});
    EXPECT_EQ(storage.NumPages(), max);
    EXPECT_EQ(VXCore::Nexum::Core()->GetInt(Bucket::ITEM_COUNT, 0), max);
    storage.HandleGameSettingsUpdated();
    ASSERT_EQ(receiver.received.size(), static_cast<std::size_t>(max));
    // The 7 oldest are gone; order is kept.
    EXPECT_EQ(receiver.received.front().Find("n")->AsInt(), 7);
    EXPECT_EQ(receiver.received.back().Find("n")->AsInt(), max + 6);
}

TEST_F(LocalStorageTest, NonFiniteNumbersAreStoredAsNull)
{
    Value bad = Record(2);
    // JSON has no text for infinity. The bad record sits between two good ones to show that
    // neither is lost with it.
    bad["x"] = std::numeric_limits<double>::infinity();
    AnalyticProviderLocalStorage storage;
    Receiver receiver;
    storage.Initialise(&receiver);
    storage.SaveEvents({Record(1), bad, Record(3)});
    EXPECT_EQ(storage.NumPages(), 3);
    storage.HandleGameSettingsUpdated();
    ASSERT_EQ(receiver.received.size(), 3u);
    // The key survives with a null value, so the record keeps its shape.
    EXPECT_TRUE(receiver.received[1].Find("x")->IsNull());
    EXPECT_EQ(receiver.received[2].Find("n")->AsInt(), 3);
}

}  // namespace
