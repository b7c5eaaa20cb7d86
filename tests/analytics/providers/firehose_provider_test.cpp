// The data-stream provider against kinesalite (shard discovery, batches, reading records back,
// the local store when the stream is gone, re-sending at the next start) and against loopback
// doubles (the HTTPS fallback, hostile answers).
#include "analytics/providers/firehose_provider.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "analytics/cloud/credentials_source.h"
#include "analytics/cloud/facebook_client.h"
#include "analytics/cloud/kinesis_client.h"
#include "analytics/common/analytics_test_support.h"
#include "analytics/common/stream_peers.h"
#include "analytics/schemas/schemas.h"
#include "common/net/kinesalite_peer.h"
#include "common/world/temp_dir.h"
#include "core/save_data/builtin_buckets.h"
#include "engine/net/crypto.h"
#include "engine/platform/application.h"
#include "engine/platform/log.h"

namespace
{
using AnalyticsTest::AnalyticsWorldTest;
using AnalyticsTest::ForwardTo;
using AnalyticsTest::IsTarget;
using AnalyticsTest::PassBack;
using TestNet::ServerRequest;
using TestNet::ServerResponse;
using VXAnalytics::Analytics::AnalyticProviderLocalStorage;
using VXAnalytics::Analytics::AnalyticsSettings;
using VXAnalytics::Analytics::FirehoseProvider;
using VXAnalytics::Analytics::GameLevelProgressSchema;
using VXAnalytics::Analytics::SessionSchema;
using VXCore::Utils::JsonSerializer;
using VXCore::Utils::Value;
using Bucket = VXCore::SaveData::BucketAnalyticsProviderLocalStorage;

// The name is used to create the kinesalite stream, to configure the provider and to read records
// back. The canned DescribeStream answers further down spell the same name inside raw JSON
// literals, so a rename has to reach those as well.
constexpr const char* STREAM = "guardline-test";

// The fallback endpoint's gateway: a JSON object for every post it takes.
ServerResponse GatewayAccepts(const ServerRequest&)
{
    ServerResponse response;
    response.headers.emplace_back("Content-Type", "application/json");
    response.body = R"({"ok": true})";
    return response;
}

// A stream of one shard, as DescribeStream answers it.
ServerResponse OneShardDescription()
{
    ServerResponse r;
    r.body =
        R"({"StreamDescription": {"StreamName": "guardline-test", "StreamStatus": "ACTIVE", "HasMoreShards": false,)"
        R"( "Shards": [{"ShardId": "shardId-000000000000", "HashKeyRange": {"StartingHashKey": "0", "EndingHashKey": "340282366920938463463374607431768211455"}}]}})";
    return r;
}

// PutRecords taking every record of `request`.
ServerResponse PutAccepted(const ServerRequest& request)
{
    bool ok = false;
    const Value body = JsonSerializer::JsonDecode(request.body, ok);
    const std::size_t n = body.Find("Records") ? body.Find("Records")->Size() : 0;
    std::string records;
    for (std::size_t i = 0; i < n; ++i)
        records +=
            std::string(i > 0 ? "," : "") + R"({"SequenceNumber": "1", "ShardId": "shardId-000000000000"})";
    ServerResponse r;
    r.body = R"({"FailedRecordCount": 0, "Records": [)" + records + "]}";
    return r;
}

// The ids in a record log (one "<id> <type>" line per record), in order.
std::vector<std::string> LoggedIds(const std::string& path)
{
    std::vector<std::string> ids;
    std::istringstream lines(testing_support::ReadText(path));
    for (std::string line; std::getline(lines, line);)
        ids.push_back(line.substr(0, line.find(' ')));
    return ids;
}

// The ids of the records in the stream's texts.
std::multiset<std::string> IdsOf(const std::vector<std::string>& texts)
{
    std::multiset<std::string> ids;
    for (const std::string& text : texts)
    {
        bool ok = false;
        ids.insert(AnalyticProviderLocalStorage::RecordId(JsonSerializer::JsonDecode(text, ok)));
    }
    return ids;
}

// Logs `count` level records numbered from `first`.
void LogLevels(FirehoseProvider& provider, int first, int count)
{
    // The range is half open: first 21 and count 20 log levels 21 to 40. The loop number becomes
    // the record's level, which tests read back as "game_level_value" to tell records apart.
    for (int i = first; i < first + count; ++i)
    {
        GameLevelProgressSchema record(i, 1, GameLevelProgressSchema::ProgressState::COMPLETE);
        provider.LogEvent(record);
    }
}

int StoredCount()
{
    // A missing count reads as 0, so a folder that was never written and an emptied store look the
    // same. The value comes from the save store currently installed in Nexum, so after a kill or a
    // restart it shows what was reloaded.
    return VXCore::Nexum::Core()->GetInt(Bucket::ITEM_COUNT, 0);
}

std::string StoredPage(int page)
{
    // Pages count from 0 and hold one record each, so level 1 logged into an empty store sits on
    // page 0. A page that does not exist gives an empty string.
    return VXCore::Nexum::Core()->GetString(Bucket::ITEM_JSON, std::string(), std::to_string(page));
}

// Every record in the test stream.
std::vector<std::string> ReadStream(const std::string& endpoint)
{
    return AnalyticsTest::ReadStream(endpoint, STREAM);
}

// Holds the client and the provider under test, together with the identity double. A test picks
// its settings, calls StartProvider, logs records and then waits. Provider statistics belong to
// one provider object, so they start at zero after each new start.
class FirehoseTest : public AnalyticsWorldTest
{
protected:
    // A kill: nothing runs any more (no completion, no save); the next start sees only the disk.
    void Kill()
    {
        VXCore::Nexum::Reset();  // the provider's last-chance store finds no save store
        provider.reset();
        // Dropping the client discards requests still in flight along with their completions. It
        // stays null afterwards, so a test has to create a new client before it calls
        // StartProvider again.
        http.reset();
        store.reset();
        Reset();
        // Opens a new save store over the preferences that survived, so StoredCount works again
        // immediately after Kill and reflects what had reached the disk.
        StartStore();
    }
    void SetUp() override
    {
        AnalyticsWorldTest::SetUp();
        // Reachability is process-wide state and some tests switch it off, so each test begins by
        // setting it to online.
        engine::Application::SetInternetReachability(
            engine::NetworkReachability::ReachableViaLocalAreaNetwork);
        http = std::make_shared<engine::HttpClient>();
    }
    void TearDown() override
    {
        // The provider goes first, while the client and the save store it may still use exist. The
        // base class takes down the world last.
        provider.reset();
        http.reset();
        AnalyticsWorldTest::TearDown();
    }

    AnalyticsSettings StreamSettings(const std::string& kinesisUrl) const
    {
        // The HTTPS endpoint is left at its default, so a test that wants the suspend-time post
        // sets httpsEndpoint itself. A configured identity pool is what turns the stream on;
        // default settings have none.
        AnalyticsSettings settings;
        settings.streamName = STREAM;
        settings.identityPoolId = AnalyticsTest::TEST_POOL;
        settings.cognitoEndpoint = cognito.Url("/");
        settings.kinesisEndpoint = kinesisUrl;
        return settings;
    }
    void StartProvider(const AnalyticsSettings& settings)
    {
        // The new provider is built before the assignment destroys the old one. Tests therefore
        // reset `provider` (or call Kill) before starting again, so that two providers never work
        // on the same save store.
        provider = std::make_unique<FirehoseProvider>(settings, http);
    }
    bool WaitDiscovery()
    {
        // Finished does not mean successful: a stream that answers with an error also ends
        // discovery. Tests that need shards check GetHasPartitionKeyHashes afterwards.
        return RunUntil([&] { return provider->DiscoveryFinished(); });
    }
    bool WaitIdle()
    {
        // Counts requests of the shared client alone. A proxy's forwarder has its own client and
        // is waited for inside the proxy's handler, before the provider gets its answer.
        return RunUntil([&] { return http->InFlight() == 0; });
    }

    // Declared before the client and the provider, so it is destroyed after them and can answer
    // identity calls for as long as they exist.
    TestNet::LoopbackServer cognito{AnalyticsTest::CognitoDouble};
    std::shared_ptr<engine::HttpClient> http;
    std::unique_ptr<FirehoseProvider> provider;
};

class FirehoseKinesaliteTest : public FirehoseTest
{
protected:
    void SetUp() override
    {
        FirehoseTest::SetUp();
        // An empty reason means kinesalite can be run. The skip comes after the base SetUp because
        // TearDown still runs for a skipped test and needs that state.
        const std::string reason = TestNet::KinesalitePeer::UnavailableReason();
        if (!reason.empty())
            GTEST_SKIP() << reason;
        TestNet::KinesalitePeerSettings settings;
        // Three shards: the discovery test expects three hash keys, and the hash key test expects
        // all three to be used.
        settings.streams = {{STREAM, 3}};
        ASSERT_TRUE(peer.Start(settings)) << peer.Error();
    }

    // A test may stop the peer and start it again with other settings, which gives it an empty
    // stream.
    TestNet::KinesalitePeer peer;
};

TEST_F(FirehoseKinesaliteTest, DiscoversShardsAndShipsTheTwentiethRecordInOneBatch)
{
    StartProvider(StreamSettings(peer.Url()));
    ASSERT_TRUE(WaitDiscovery());
    ASSERT_TRUE(provider->GetHasPartitionKeyHashes());
    EXPECT_EQ(provider->PartitionKeyHashes().size(), 3u);

    LogLevels(*provider, 1, 19);
    EXPECT_EQ(provider->GetStats().putRequests, 0u) << "the 19th record must not ship";
    EXPECT_EQ(provider->CachedCount(), 19u);
    // The twentieth record fills the batch. The next two checks run before any wait because
    // LogEvent itself empties the cache and counts the request; recordsShipped follows when the
    // answer is handled.
    LogLevels(*provider, 20, 1);
    EXPECT_EQ(provider->GetStats().putRequests, 1u);
    EXPECT_EQ(provider->CachedCount(), 0u);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(provider->GetStats().recordsShipped, 20u);
    EXPECT_EQ(provider->GetStats().recordsStored, 0u);

    const std::vector<std::string> records = ReadStream(peer.Url());
    ASSERT_EQ(records.size(), 20u);
    std::set<int> levels;
    for (const std::string& text : records)
    {
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(text.back(), '\n');
        bool ok = false;
        // Each stream record is one JSON object plus a newline, so the last character is cut off
        // before decoding.
        const Value record =
            JsonSerializer::JsonDecode(std::string_view(text).substr(0, text.size() - 1), ok);
        ASSERT_TRUE(ok && record.IsMap()) << text;
        EXPECT_EQ(*record.Find("event_info_type")->AsString(), "game_level_progress");
        levels.insert(record.Find("game_level_value")->AsInt().value_or(-1));
    }
    // Twenty distinct levels among twenty records means that no level was delivered twice.
    EXPECT_EQ(levels.size(), 20u);
}

TEST_F(FirehoseKinesaliteTest, ExplicitHashKeysAreTheShardsEndingKeys)
{
    // A proxy in front of kinesalite records what the provider sends.
    std::vector<std::string> hashKeys;
    // The proxy's handler runs beside the test thread, which is busy waiting for the provider.
    // Both touch `hashKeys`, hence the lock here and again before the final checks.
    std::mutex mutex;
    const std::string upstream = peer.Url();
    engine::HttpClient forwarder;
    TestNet::LoopbackServer proxy(
        [&](const ServerRequest& request)
        {
            // `ok` is not looked at: a body without a Records list, such as the DescribeStream
            // call, simply adds no keys and is forwarded like the rest.
            bool ok = false;
            const Value body = JsonSerializer::JsonDecode(request.body, ok);
            if (const Value* list = body.Find("Records"))
                for (std::size_t i = 0; i < list->Size(); ++i)
                    if (const Value* key = (*list)[i].Find("ExplicitHashKey"); key && key->AsString())
                    {
                        std::lock_guard lock(mutex);
                        hashKeys.push_back(*key->AsString());
                    }
            return PassBack(ForwardTo(forwarder, upstream, request));
        });
    StartProvider(StreamSettings(proxy.Url("/")));
    ASSERT_TRUE(WaitDiscovery());
    ASSERT_TRUE(provider->GetHasPartitionKeyHashes());
    // Sixty records fill the batch at 20, 40 and 60, which gives the three put requests expected
    // below and leaves nothing cached.
    LogLevels(*provider, 1, 60);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(provider->GetStats().putRequests, 3u);
    EXPECT_EQ(provider->GetStats().recordsShipped, 60u);
    const std::set<std::string> ending(provider->PartitionKeyHashes().begin(),
                                       provider->PartitionKeyHashes().end());
    std::lock_guard lock(mutex);
    ASSERT_EQ(hashKeys.size(), 60u);
    // A given key stays unused with probability (2/3)^60, about 2.7e-11. Three keys bring that to
    // about 8.2e-11, the bound named below. Fewer records would make the check flaky: with 20, the
    // chance is near 0.1 percent.
    std::set<std::string> used;
    for (const std::string& key : hashKeys)
    {
        EXPECT_TRUE(ending.count(key)) << key;
        used.insert(key);
    }
    // 60 independent draws over 3 keys miss one with probability below 1e-10.
    EXPECT_EQ(used.size(), 3u);
}

TEST_F(FirehoseKinesaliteTest, StoppedStreamSendsRecordsToTheStoreAndTheNextStartResendsThem)
{
    StartProvider(StreamSettings(peer.Url()));
    ASSERT_TRUE(WaitDiscovery());
    ASSERT_TRUE(provider->GetHasPartitionKeyHashes());
    // The stream stops after discovery, so the provider already has its hash keys and does attempt
    // the put. The records reach the store through the failed request, unlike in the failed
    // discovery test, where no shards are known.
    peer.Stop();
    LogLevels(*provider, 1, 20);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(provider->GetStats().recordsShipped, 0u);
    EXPECT_EQ(provider->GetStats().recordsStored, 20u);
    EXPECT_EQ(StoredCount(), 20);

    // Next launch: a fresh stream, the same data folder.
    provider.reset();
    Restart();
    EXPECT_EQ(StoredCount(), 20);
    TestNet::KinesalitePeerSettings settings;
    // Two shards instead of three, so the new provider has to work from a fresh discovery. The
    // stream starts empty, which lets the final count of 20 show that the re-send added nothing
    // extra.
    settings.streams = {{STREAM, 2}};
    ASSERT_TRUE(peer.Start(settings)) << peer.Error();
    StartProvider(StreamSettings(peer.Url()));
    ASSERT_TRUE(WaitDiscovery());
    // Finishing discovery starts the re-send of the stored records, so this second wait covers
    // that put and its answer. The store is emptied by then, as checked below.
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(provider->GetStats().recordsReloaded, 20u);
    EXPECT_EQ(provider->GetStats().recordsShipped, 20u);
    EXPECT_EQ(StoredCount(), 0);
    EXPECT_EQ(ReadStream(peer.Url()).size(), 20u);
}

// A kill while the re-send of stored records is in flight (the stream took them, the answer never
// arrived): the next start re-sends each of them once more, with the same id, and after that the
// store is empty and nothing is sent again.
TEST_F(FirehoseKinesaliteTest, AKillDuringTheResendResendsEachStoredRecordOnceMore)
{
    // While the stream is down (not configured here) the records are stored, on disk at once.
    engine::Application::SetInternetReachability(engine::NetworkReachability::NotReachable);
    // Default settings have no identity pool, so the twentieth record sends the batch to the store
    // and not to a stream.
    StartProvider(AnalyticsSettings{});
    LogLevels(*provider, 1, 20);
    ASSERT_EQ(StoredCount(), 20);
    std::multiset<std::string> storedIds;
    for (int page = 0; page < 20; ++page)
    {
        bool ok = false;
        const Value record = JsonSerializer::JsonDecode(StoredPage(page), ok);
        storedIds.insert(AnalyticProviderLocalStorage::RecordId(record));
    }
    // The ids must differ from each other, or the counts per id at the end of the test would prove
    // nothing.
    ASSERT_EQ(std::set<std::string>(storedIds.begin(), storedIds.end()).size(), 20u);
    Kill();

    // Next start: the puts reach the stream through a proxy, whose answer is never delivered.
    engine::Application::SetInternetReachability(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
    // Atomic because the proxy's handler raises it while the test thread polls it.
    std::atomic<int> putsForwarded{0};
    const std::string upstream = peer.Url();
    engine::HttpClient forwarder;
    TestNet::LoopbackServer proxy(
        [&](const ServerRequest& request)
        {
            const std::optional<engine::HttpResponse> answer = ForwardTo(forwarder, upstream, request);
            const std::string* target = request.Header("X-Amz-Target");
            // Answers to other operations go back, so discovery can succeed through the proxy. A
            // put falls through to the drop. Its counter is raised after ForwardTo has returned,
            // so once the test sees 1 for an answered put, the stream already holds the records.
            if (answer && !(target && target->find("PutRecords") != std::string::npos))
                return PassBack(answer);
            ++putsForwarded;
            return PassBack(std::nullopt);
        });
    http = std::make_shared<engine::HttpClient>();
    StartProvider(StreamSettings(proxy.Url("/")));
    ASSERT_TRUE(WaitDiscovery());
    // Discovery re-loaded the store and started the re-send; no frame runs after the stream has
    // the records, so their answer is never seen: the kill comes first.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // This sleeps instead of calling RunUntil, which would run frames and let the provider handle
    // the dropped connection. On a timeout the loop ends and the assertion below fails.
    while (putsForwarded == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // One put is enough because the 20 stored records fit in a single batch.
    ASSERT_EQ(putsForwarded, 1);
    EXPECT_EQ(provider->GetStats().recordsReloaded, 20u);
    Kill();
    EXPECT_EQ(StoredCount(), 20) << "not acknowledged, so still stored";

    // The start after that re-sends them straight to the stream, which acknowledges them.
    http = std::make_shared<engine::HttpClient>();
    StartProvider(StreamSettings(peer.Url()));
    ASSERT_TRUE(WaitDiscovery());
    ASSERT_TRUE(WaitIdle());
    // The counter belongs to the new provider, so it covers this re-send and not the interrupted
    // one.
    EXPECT_EQ(provider->GetStats().recordsShipped, 20u);
    EXPECT_EQ(StoredCount(), 0);
    Kill();

    // And once more: nothing left to send.
    http = std::make_shared<engine::HttpClient>();
    StartProvider(StreamSettings(peer.Url()));
    ASSERT_TRUE(WaitDiscovery());
    ASSERT_TRUE(WaitIdle());
    // Nothing was re-loaded, so the previous acknowledgement had removed the records from disk and
    // not just from memory: a kill lies between the two starts.
    EXPECT_EQ(provider->GetStats().recordsReloaded, 0u);

    // Every stored record reached the stream exactly twice (the interrupted send and its one
    // re-send), both copies with its id, so a consumer keeps one of each.
    std::multiset<std::string> streamIds;
    for (const std::string& text : ReadStream(peer.Url()))
    {
        bool ok = false;
        const Value record =
            JsonSerializer::JsonDecode(std::string_view(text).substr(0, text.size() - 1), ok);
        ASSERT_TRUE(ok) << text;
        streamIds.insert(AnalyticProviderLocalStorage::RecordId(record));
    }
    // 20 records sent twice make 40. Together with two copies for each of the 20 stored ids, that
    // leaves no room for a record with any other id.
    ASSERT_EQ(streamIds.size(), 40u);
    for (const std::string& id : storedIds)
        EXPECT_EQ(streamIds.count(id), 2u) << id;
}

// A kill while the stream holds a batch unanswered and more records wait in the cache: the next
// start takes every one of them up again, with its id, and ships it; then the journal is empty.
TEST_F(FirehoseKinesaliteTest, AKillLosesNeitherTheCacheNorTheBatchesWaitingForTheStream)
{
    const std::string recordLog = data.File("records.log");
    const std::string upstream = peer.Url();
    engine::HttpClient forwarder;
    std::atomic<int> heldPuts{0};
    // The stream stalls: puts are never forwarded and never answered until the proxy goes.
    TestNet::LoopbackServer proxy(
        [&](const ServerRequest& request)
        {
            if (!IsTarget(request, "PutRecords"))
                return PassBack(ForwardTo(forwarder, upstream, request));
            ++heldPuts;
            ServerResponse held;
            held.delaySeconds = 60;
            held.drop = true;
            return held;
        });
    AnalyticsSettings settings = StreamSettings(proxy.Url("/"));
    settings.recordLogPath = recordLog;
    StartProvider(settings);
    ASSERT_TRUE(WaitDiscovery());
    ASSERT_TRUE(provider->GetHasPartitionKeyHashes());
    LogLevels(*provider, 1, 47);
    EXPECT_EQ(provider->InFlightBatches(), 2u);
    EXPECT_EQ(provider->CachedCount(), 7u);
    ASSERT_TRUE(RunUntil([&] { return heldPuts == 2; }));
    EXPECT_EQ(provider->Journal().PendingCount(), 47u);
    const std::vector<std::string> made = LoggedIds(recordLog);
    ASSERT_EQ(made.size(), 47u);
    Kill();
    EXPECT_EQ(StoredCount(), 0) << "nothing reached the local store";

    http = std::make_shared<engine::HttpClient>();
    StartProvider(StreamSettings(peer.Url()));
    EXPECT_EQ(provider->GetStats().recordsReplayed, 47u);
    ASSERT_EQ(provider->CachedCount(), 47u);
    EXPECT_EQ(provider->Cache().front().Find("game_level_value")->AsInt(), 1) << "oldest first";
    ASSERT_TRUE(WaitDiscovery());
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(provider->GetStats().recordsShipped, 47u);
    EXPECT_EQ(provider->Journal().PendingCount(), 0u);
    EXPECT_EQ(provider->Journal().FileBytes(), 0u);
    std::vector<std::string> texts = ReadStream(peer.Url());
    for (std::string& text : texts)
        text.pop_back();  // the line feed
    EXPECT_EQ(IdsOf(texts), std::multiset<std::string>(made.begin(), made.end()));
}

TEST_F(FirehoseTest, OfflineRecordsFillPagesInOrder)
{
    engine::Application::SetInternetReachability(engine::NetworkReachability::NotReachable);
    StartProvider(AnalyticsSettings{});  // no pool: the stream is off
    LogLevels(*provider, 1, 19);
    // Even with no network, records stay in memory until the batch of 20 is full; the next record
    // moves them all to the store at once.
    EXPECT_EQ(StoredCount(), 0);
    LogLevels(*provider, 20, 1);
    EXPECT_EQ(StoredCount(), 20);
    for (int page = 0; page < 20; ++page)
    {
        bool ok = false;
        const Value record = JsonSerializer::JsonDecode(StoredPage(page), ok);
        ASSERT_TRUE(ok) << page;
        // Page n holds level n + 1, so the store keeps the order of logging.
        EXPECT_EQ(record.Find("game_level_value")->AsInt(), page + 1);
    }
    // The second batch, levels 21 to 40, is appended after the first without overwriting it: level
    // 40 lands on page 39.
    LogLevels(*provider, 21, 20);
    EXPECT_EQ(StoredCount(), 40);
    EXPECT_NE(StoredPage(39).find("\"game_level_value\":40"), std::string::npos) << StoredPage(39);
}

TEST_F(FirehoseTest, SuspendedRecordsWaitForTheFlushAndPostWithoutSeparators)
{
    TestNet::LoopbackServer endpoint(GatewayAccepts);
    AnalyticsSettings settings;
    settings.httpsEndpoint = endpoint.Url("/events");
    StartProvider(settings);
    provider->AppSuspendHasBegun(true);
    LogLevels(*provider, 1, 25);
    EXPECT_EQ(provider->CachedCount(), 25u) << "nothing ships while suspended";
    provider->FlushSession();
    ASSERT_TRUE(WaitIdle());
    ASSERT_EQ(endpoint.RequestCount(), 1u);
    const ServerRequest request = endpoint.Requests()[0];
    EXPECT_EQ(request.method, "POST");
    ASSERT_NE(request.Header("Content-Type"), nullptr);
    EXPECT_EQ(*request.Header("Content-Type"), "application/x-www-form-urlencoded");
    // Form-decode the body: the objects follow each other with nothing between them.
    std::string body;
    for (std::size_t i = 0; i < request.body.size(); ++i)
    {
        if (request.body[i] == '+')
            body.push_back(' ');
        else if (request.body[i] == '%' && i + 2 < request.body.size())
        {
            body.push_back(static_cast<char>(std::stoi(request.body.substr(i + 1, 2), nullptr, 16)));
            i += 2;
        }
        else
            body.push_back(request.body[i]);
    }
    EXPECT_EQ(body.find("}\n"), std::string::npos);
    EXPECT_EQ(body.find("},"), std::string::npos);
    std::size_t objects = 0;
    for (std::size_t at = body.find("}{"); at != std::string::npos; at = body.find("}{", at + 1))
        ++objects;
    EXPECT_EQ(objects, 24u);
    EXPECT_EQ(StoredCount(), 0);
}

TEST_F(FirehoseTest, FailedOrImpossiblePostsKeepTheRecords)
{
    struct Case
    {
        const char* name;
        std::function<ServerResponse(const ServerRequest&)> answer;
        bool online;
    };
    const std::vector<Case> cases = {
        {"HTTP 500",
         [](const ServerRequest&)
         {
             ServerResponse r;
             r.status = 500;
             r.body = "boom";
             return r;
         },
         true},
        {"dropped connection",
         [](const ServerRequest&)
         {
             ServerResponse r;
             r.drop = true;
             return r;
         },
         true},
        {"HTTP 200 without the gateway's answer (a portal's page)",
         [](const ServerRequest&)
         {
             ServerResponse r;
             r.headers.emplace_back("Content-Type", "text/html");
             r.body = "<html><body>Sign in to the hotel network</body></html>";
             return r;
         },
         true},
        {"HTTP 200 with an empty body", [](const ServerRequest&) { return ServerResponse{}; }, true},
        {"no network", GatewayAccepts, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Stored records are on disk at once: every case starts from an empty folder.
        world->prefs().DeleteAll();
        StartStore();
        TestNet::LoopbackServer endpoint(c.answer);
        engine::Application::SetInternetReachability(
            c.online ? engine::NetworkReachability::ReachableViaLocalAreaNetwork
                     : engine::NetworkReachability::NotReachable);
        AnalyticsSettings settings;
        settings.httpsEndpoint = endpoint.Url("/events");
        StartProvider(settings);
        provider->AppSuspendHasBegun(true);
        LogLevels(*provider, 1, 5);
        provider->FlushSession();
        ASSERT_TRUE(WaitIdle());
        EXPECT_EQ(StoredCount(), 5);
        EXPECT_EQ(endpoint.RequestCount(), c.online ? 1u : 0u);
        provider.reset();
    }
}

TEST_F(FirehoseTest, HostileStreamAnswersCostNoRecord)
{
    struct Case
    {
        const char* name;
        std::function<ServerResponse(const ServerRequest&)> putAnswer;
        std::size_t stored;
    };
    const std::vector<Case> cases = {
        {"bad JSON",
         [](const ServerRequest&)
         {
             ServerResponse r;
             r.body = "{not json";
             return r;
         },
         20},
        {"wrong types",
         [](const ServerRequest&)
         {
             ServerResponse r;
             r.body = R"({"FailedRecordCount": "x", "Records": 7})";
             return r;
         },
         20},
        {"HTTP 503",
         [](const ServerRequest&)
         {
             ServerResponse r;
             r.status = 503;
             r.body = R"({"__type": "ServiceUnavailable"})";
             return r;
         },
         20},
        {"huge body",
         [](const ServerRequest&)
         {
             ServerResponse r;
             r.body = std::string(6u << 20, 'x');
             return r;
         },
         20},
        {"partial failure",
         [](const ServerRequest& request)
         {
             bool ok = false;
             const Value body = JsonSerializer::JsonDecode(request.body, ok);
             const std::size_t n = body.Find("Records") ? body.Find("Records")->Size() : 0;
             std::string records;
             for (std::size_t i = 0; i < n; ++i)
             {
                 if (i > 0)
                     records += ",";
                 records +=
                     i % 4 == 0
                         ? R"({"ErrorCode": "ProvisionedThroughputExceededException", "ErrorMessage": "slow down"})"
                         : R"({"SequenceNumber": "1", "ShardId": "shardId-000000000000"})";
             }
             ServerResponse r;
             r.body = R"({"FailedRecordCount": 5, "Records": [)" + records + "]}";
             return r;
         },
         5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Stored records are on disk at once: every case starts from an empty folder.
        world->prefs().DeleteAll();
        StartStore();
        TestNet::LoopbackServer kinesis(
            [&](const ServerRequest& request)
            { return IsTarget(request, "DescribeStream") ? OneShardDescription() : c.putAnswer(request); });
        StartProvider(StreamSettings(kinesis.Url("/")));
        ASSERT_TRUE(WaitDiscovery());
        ASSERT_TRUE(provider->GetHasPartitionKeyHashes());
        LogLevels(*provider, 1, 20);
        ASSERT_TRUE(WaitIdle());
        EXPECT_EQ(provider->GetStats().recordsStored, c.stored);
        EXPECT_EQ(static_cast<std::size_t>(StoredCount()), c.stored);
        provider.reset();
    }
}

TEST_F(FirehoseTest, FailedDiscoveryStillPostsOnPause)
{
    TestNet::LoopbackServer kinesis(
        [](const ServerRequest&)
        {
            ServerResponse r;
            r.status = 400;
            r.body = R"({"__type": "ResourceNotFoundException", "message": "no such stream"})";
            return r;
        });
    TestNet::LoopbackServer endpoint(GatewayAccepts);
    AnalyticsSettings settings = StreamSettings(kinesis.Url("/"));
    settings.httpsEndpoint = endpoint.Url("/events");
    std::vector<std::string> warnings;
    const engine::Log::Sink previous = engine::Log::SetSink(
        [&warnings](engine::LogLevel level, std::string_view text)
        {
            if (level == engine::LogLevel::Warning)
                warnings.emplace_back(text);
            return level == engine::LogLevel::Warning;
        });
    StartProvider(settings);
    const bool discovered = WaitDiscovery();
    engine::Log::SetSink(previous);
    ASSERT_TRUE(discovered);
    EXPECT_FALSE(provider->GetHasPartitionKeyHashes());
    // The warning says what happens to the records: stored while running, posted at a pause.
    ASSERT_FALSE(warnings.empty());
    EXPECT_NE(warnings[0].find("posted to the fallback endpoint at a pause"), std::string::npos)
        << warnings[0];
    EXPECT_EQ(warnings[0].find("next launch"), std::string::npos) << warnings[0];
    LogLevels(*provider, 1, 20);
    EXPECT_EQ(StoredCount(), 20) << "without shards the running flush stores";
    LogLevels(*provider, 21, 3);
    provider->AppSuspendHasBegun(true);
    provider->FlushSession();
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(endpoint.RequestCount(), 1u);
}

// A stream that is missing at start and comes back later in the session: discovery is tried
// again until it answers, and what was stored meanwhile is sent then.
TEST_F(FirehoseTest, ShardDiscoveryIsTriedAgainUntilTheStreamAnswers)
{
    std::atomic<int> describes{0};
    TestNet::LoopbackServer kinesis(
        [&](const ServerRequest& request)
        {
            if (!IsTarget(request, "DescribeStream"))
                return PutAccepted(request);
            if (++describes <= 3)
            {
                ServerResponse missing;
                missing.status = 400;
                missing.body = R"({"__type": "ResourceNotFoundException", "message": "no such stream"})";
                return missing;
            }
            return OneShardDescription();
        });
    AnalyticsSettings settings = StreamSettings(kinesis.Url("/"));
    settings.discoveryRetrySeconds = 0.02;
    StartProvider(settings);
    ASSERT_TRUE(WaitDiscovery());
    LogLevels(*provider, 1, 20);
    EXPECT_EQ(StoredCount(), 20) << "no shards yet: stored";
    ASSERT_TRUE(RunUntil([&] { return provider->GetHasPartitionKeyHashes(); }));
    EXPECT_EQ(provider->GetStats().discoveryAttempts, 4u);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(provider->GetStats().recordsReloaded, 20u);
    EXPECT_EQ(provider->GetStats().recordsShipped, 20u);
    EXPECT_EQ(StoredCount(), 0);
    // Once the stream is known nothing asks for it again.
    Step(30);
    EXPECT_EQ(describes, 4);
}

}  // namespace

TEST_F(FirehoseTest, RecordsOfRequestsUnansweredWithinTheQuitWaitAreStored)
{
    // A put and a post whose answers come long after the quit path has stopped waiting: their
    // records go to the local store instead of vanishing with the request, and the late answer,
    // should it still be delivered, changes nothing.
    struct Case
    {
        const char* name;
        bool stream;
    };
    const Case cases[] = {{"put to the stream", true}, {"suspend-time post", false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        world->prefs().DeleteAll();
        StartStore();
        TestNet::LoopbackServer server(
            [&](const ServerRequest& request)
            {
                if (IsTarget(request, "DescribeStream"))
                    return OneShardDescription();
                ServerResponse r;
                r.delaySeconds = 10;  // cut short when the server stops
                r.body = R"({"FailedRecordCount": 0, "Records": []})";
                return r;
            });
        if (c.stream)
        {
            StartProvider(StreamSettings(server.Url("/")));
            ASSERT_TRUE(WaitDiscovery());
            LogLevels(*provider, 1, 20);
        }
        else
        {
            AnalyticsSettings settings;
            settings.httpsEndpoint = server.Url("/events");
            StartProvider(settings);
            provider->AppSuspendHasBegun(true);
            LogLevels(*provider, 1, 5);
            provider->FlushSession();
        }
        const int sent = c.stream ? 20 : 5;
        ASSERT_EQ(provider->InFlightBatches(), 1u);
        EXPECT_FALSE(provider->WaitForPendingRequests(0.3));
        EXPECT_EQ(StoredCount(), 0);
        provider->StoreInFlight();
        EXPECT_EQ(provider->InFlightBatches(), 0u);
        EXPECT_EQ(StoredCount(), sent);
        // A fresh save store over the same preferences finds them.
        StartStore();
        EXPECT_EQ(StoredCount(), sent);
        provider.reset();
    }
}
