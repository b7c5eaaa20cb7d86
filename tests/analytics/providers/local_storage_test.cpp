// The local event store: page layout, re-loading with damaged pages, and its bound.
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

class Receiver : public AnalyticProviderLocalStorage::IDelegate
{
public:
    void SendSavedEvents(std::vector<Value> savedAnalytics) override
    {
        ++calls;
        for (auto& record : savedAnalytics)
            received.push_back(std::move(record));
    }
    int calls = 0;
    std::vector<Value> received;
};

Value Record(int n)
{
    Value record = Value::MakeMap();
    record["n"] = n;
    return record;
}

using LocalStorageTest = AnalyticsTest::AnalyticsWorldTest;

TEST_F(LocalStorageTest, ReloadSkipsDamagedPagesAndEmptiesTheStore)
{
    VXCore::CoreAccess* core = VXCore::Nexum::Core();
    const std::vector<std::string> pages = {R"({"n": 0})", "{not json", "[1, 2]", "{}", "",
                                            R"({"n": 5})", "\"text\""};
    for (std::size_t i = 0; i < pages.size(); ++i)
        core->SetString(Bucket::ITEM_JSON, pages[i], std::to_string(i));
    core->SetInt(Bucket::ITEM_COUNT, static_cast<int>(pages.size()));
    Receiver receiver;
    AnalyticProviderLocalStorage storage;
    storage.Initialise(&receiver);
    EXPECT_EQ(storage.NumPages(), 7);
    storage.HandleGameSettingsUpdated();
    ASSERT_EQ(receiver.calls, 1);
    ASSERT_EQ(receiver.received.size(), 2u);
    EXPECT_EQ(receiver.received[0].Find("n")->AsInt(), 0);
    EXPECT_EQ(receiver.received[1].Find("n")->AsInt(), 5);
    EXPECT_EQ(storage.NumPages(), 0);
    EXPECT_EQ(core->GetInt(Bucket::ITEM_COUNT, -1), 0);
    // Re-loading an empty store hands over nothing.
    storage.HandleGameSettingsUpdated();
    EXPECT_EQ(receiver.calls, 1);
}

TEST_F(LocalStorageTest, ADamagedCountNeverWalksPastTheBound)
{
    VXCore::Nexum::Core()->SetInt(Bucket::ITEM_COUNT, 2000000000);
    AnalyticProviderLocalStorage storage;
    storage.Initialise(nullptr);
    EXPECT_EQ(storage.NumPages(), AnalyticProviderLocalStorage::MAX_PAGES);
}

TEST_F(LocalStorageTest, KeepsTheNewestPagesWhenFull)
{
    const int max = AnalyticProviderLocalStorage::MAX_PAGES;
    std::vector<Value> batch;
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

TEST_F(LocalStorageTest, UnencodableRecordsUseAPageButKeepTheRest)
{
    Value bad = Value::MakeMap();
    bad["x"] = std::numeric_limits<double>::infinity();
    AnalyticProviderLocalStorage storage;
    Receiver receiver;
    storage.Initialise(&receiver);
    storage.SaveEvents({Record(1), bad, Record(3)});
    EXPECT_EQ(storage.NumPages(), 3);
    storage.HandleGameSettingsUpdated();
    ASSERT_EQ(receiver.received.size(), 2u);
    EXPECT_EQ(receiver.received[1].Find("n")->AsInt(), 3);
}

}  // namespace
