#pragma once
// The data-stream provider: turns every typed record into a flat map, caches the maps and ships
// them in batches to the Kinesis data stream (identity-pool credentials, our own signed client).
// While the application is suspended the cache is posted to the HTTPS fallback endpoint instead;
// when the stream cannot be used, and whenever a put or post fails, records go to the local event
// store, which is re-sent once shard discovery succeeds (tried again after a pause that grows
// while it fails, AnalyticsSettings::discoveryRetrySeconds). A stored record leaves the store
// only when the put (or post) that carried it succeeded. Every record carries a unique
// "event_info_id" (added when it is cached) so that a consumer can drop a record it got twice.
//
// Records held only in memory (the cache, and the batches waiting for an answer) are kept in the
// journal in the data folder (record_journal.h) from the moment they are cached until they are
// delivered or stored: a killed process loses none, and the next start takes them up again
// ahead of its own records. A post counts as delivered only when the endpoint answers 2xx with a
// JSON object, as its gateway does (a captive portal's page is not a delivery). A post that
// outlives the process (the browser's keep-alive fetch at a page's end) stays in the journal: its
// answer may never be heard, so the next visit sends its records again unless an answer settled
// them; a record that did arrive then comes twice with its id (dropped by the consumer), and one
// whose post failed or went unanswered is not lost.
//
// Main thread only. Shares one engine::HttpClient with the other analytics services; its
// completions arrive through AnalyticsHttpDispatcher (or whoever polls the client). Answers still
// in flight when the provider is destroyed are dropped (their records stay in the journal).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "analytics/pipeline/provider.h"
#include "analytics/providers/analytic_provider_local_storage.h"
#include "analytics/providers/analytics_settings.h"
#include "analytics/providers/record_journal.h"
#include "core/utils/value.h"
#include "engine/net/http_client.h"

namespace VXAnalytics::Cloud
{
class CognitoCredentials;
class KinesisClient;
struct DescribeStreamResult;
struct PutRecordsResult;
}  // namespace VXAnalytics::Cloud

namespace VXAnalytics::Analytics
{

class FirehoseProvider final : public BaseProvider, public AnalyticProviderLocalStorage::IDelegate
{
public:
    // The stream settings this build ships with (overridable by the deployment settings).
    static constexpr const char* PROTO_STREAM_NAME = "vorlix-prototype-datastream";
    static constexpr const char* PROTO_COGNITO_REGION = "us-west-2";
    // Cache size that triggers shipping.
    static constexpr std::size_t PROTO_MAX_CACHE_ENTRY_COUNT = 20;
    // Partition key of every entry (the explicit hash key picks the shard).
    static constexpr const char* PARTITION_KEY = "partitionKey";
    // Requests are cut to stay inside the stream's per-call limits with room for the envelope.
    static constexpr std::size_t MAX_ENTRIES_PER_REQUEST = 500;
    static constexpr std::size_t MAX_BYTES_PER_REQUEST = 4u << 20;
    // Fallback posts give up after this long.
    static constexpr double HTTPS_TIMEOUT_SECONDS = 10.0;

    // What the provider has done, for logs, tests and benchmarks.
    struct Stats
    {
        std::size_t putRequests = 0;        // put-records calls started
        std::size_t recordsShipped = 0;     // records the stream accepted
        std::size_t recordsStored = 0;      // records handed to the local store
        std::size_t recordsDropped = 0;     // records that could never be sent (unencodable, oversize)
        std::size_t httpsPosts = 0;         // fallback posts started
        std::size_t recordsReloaded = 0;    // records read back from the local store
        std::size_t recordsReplayed = 0;    // records an earlier run left in the journal
        std::size_t discoveryAttempts = 0;  // describe-stream calls started
    };

    // Creates the local store (reads its page count), the dispatcher object when `createDispatcher`
    // and a world exist, opens the journal in the data folder (when there is one) and caches what
    // it still holds, and, when the stream is configured, creates the clients and starts shard
    // discovery. `http` must not be null.
    FirehoseProvider(AnalyticsSettings settings, std::shared_ptr<engine::HttpClient> http,
                     bool createDispatcher = true);
    ~FirehoseProvider() override;

    void StartSession() override {}
    void FlushSession() override { FlushCache(); }
    void LogEventInternal(BaseSchema& baseSchema) override;
    void AppSuspendHasBegun(bool suspend) override { m_suspendHasBegun = suspend; }
    void SendSavedEvents(std::vector<VXCore::Utils::Value> savedAnalytics) override;

    // Appends the record's map to the cache (the record is not kept) and to the journal.
    void CacheEvent(BaseSchema& baseSchema);
    // Flushes when not suspended and the cache holds PROTO_MAX_CACHE_ENTRY_COUNT maps or more.
    void TryFlushCacheOnNewEvents();
    // Ships, posts or stores the whole cache (see the file comment), then empties it.
    void FlushCache();
    // True once the stream's shard list is known and not empty.
    bool GetHasPartitionKeyHashes() const { return !m_partitionKeyHashes.empty(); }
    bool ShouldSendEvents() const { return true; }

    // Hands every record still in the cache to the local store (which saves at once). The owner
    // calls it before the save store goes away; the destructor calls it too.
    void StoreUnsent();
    // Stores the records of every put or post still waiting for its answer (the quit path's
    // wait ran out): they would vanish with the HTTP client. A late answer is then ignored; a
    // batch the stream did take comes back once more next launch, with its record ids, so that a
    // consumer can drop the copy.
    void StoreInFlight();
    // Batches sent and not yet answered.
    std::size_t InFlightBatches() const { return m_inFlight.size(); }

    // Waits at most `maxSeconds` for every request in flight (puts and posts) to finish,
    // delivering completions meanwhile. True when none is left. For the quit path.
    bool WaitForPendingRequests(double maxSeconds);

    bool SuspendHasBegun() const { return m_suspendHasBegun; }
    // True once the first discovery answered (whatever it said).
    bool DiscoveryFinished() const { return m_discoveryFinished; }
    const std::vector<std::string>& PartitionKeyHashes() const { return m_partitionKeyHashes; }
    std::size_t CachedCount() const { return m_eventCache.size(); }
    const std::vector<VXCore::Utils::Value>& Cache() const { return m_eventCache; }
    const Stats& GetStats() const { return m_stats; }
    AnalyticProviderLocalStorage& LocalStorage() { return m_localStorage; }
    const RecordJournal& Journal() const { return m_journal; }
    const AnalyticsSettings& Settings() const { return m_settings; }

private:
    void OpenJournal();
    // Journals a record just cached and writes its record-log line.
    void Keep(const VXCore::Utils::Value& record, const std::string& id);
    // The journal is done with these records (delivered, stored or dropped for good).
    void Settle(const std::vector<VXCore::Utils::Value>& records);
    void DescribeStream();
    void OnDescribeStream(const Cloud::DescribeStreamResult& result);
    void RetryDiscovery(const std::string& why);
    void PutRecordBatch(std::vector<VXCore::Utils::Value> records);
    void SendPut(std::vector<std::string> data, std::shared_ptr<std::vector<VXCore::Utils::Value>> maps);
    void OnPutRecords(const Cloud::PutRecordsResult& result, const std::vector<VXCore::Utils::Value>& maps);
    void SendEventsToHTTP(std::vector<VXCore::Utils::Value> records);
    // Hands records to the local store; settled in the journal once the store has them on disk.
    void Store(const std::vector<VXCore::Utils::Value>& records);
    static bool NetworkReachable();

    AnalyticsSettings m_settings;
    std::shared_ptr<engine::HttpClient> m_http;
    AnalyticProviderLocalStorage m_localStorage;
    std::vector<VXCore::Utils::Value> m_eventCache;
    RecordJournal m_journal;
    int m_recordLogFd = -1;  // GUARDLINE_ANALYTICS_RECORD_LOG, or -1
    // The records of each put or post until its answer arrives; owned here, not by the request.
    std::vector<std::shared_ptr<std::vector<VXCore::Utils::Value>>> m_inFlight;
    // Takes `batch` out of the in-flight list; false when it was no longer there (stored at quit).
    bool Answered(const std::shared_ptr<std::vector<VXCore::Utils::Value>>& batch);
    std::string CognitoIdentityRegion;
    std::unique_ptr<Cloud::CognitoCredentials> _credentials;
    std::unique_ptr<Cloud::KinesisClient> _kinesisFirehoseClient;
    bool m_suspendHasBegun = false;
    bool m_discoveryFinished = false;
    double m_discoveryRetrySeconds = 0.0;  // the next pause before discovery is tried again
    std::vector<std::string> m_partitionKeyHashes;
    std::mt19937 m_random;
    Stats m_stats;
    engine::HttpRequestScope m_scope;  // last: its callbacks use the members above
};

}  // namespace VXAnalytics::Analytics
