#include "analytics/providers/firehose_provider.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "analytics/cloud/cognito_credentials.h"
#include "analytics/cloud/facebook_client.h"
#include "analytics/cloud/kinesis_client.h"
#include "analytics/providers/analytics_http_dispatcher.h"
#include "analytics/schemas/base_schema.h"
#include "core/utils/json_serializer.h"
#include "engine/platform/application.h"
#include "engine/platform/log.h"

namespace VXAnalytics::Analytics
{
namespace
{
using VXCore::Utils::JsonSerializer;
using VXCore::Utils::Value;
}  // namespace

FirehoseProvider::FirehoseProvider(AnalyticsSettings settings, std::shared_ptr<engine::HttpClient> http,
                                   bool createDispatcher)
    : m_settings(std::move(settings)),
      m_http(std::move(http)),
      m_random(std::random_device{}()),
      m_scope(*m_http)
{
    CognitoIdentityRegion = m_settings.region;
    if (createDispatcher)
        AnalyticsHttpDispatcher::Create(m_http);
    m_localStorage.Initialise(this);
    if (!m_settings.recordLogPath.empty())
    {
        m_recordLogFd =
            ::open(m_settings.recordLogPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (m_recordLogFd < 0)
            engine::Log::Warning("analytics: cannot open the record log " + m_settings.recordLogPath + " (" +
                                 std::strerror(errno) + ")");
    }
    OpenJournal();
    if (!m_settings.StreamEnabled())
    {
        engine::Log::Info("analytics: data stream not configured; records go to the local store");
        return;
    }
    Cloud::CognitoSettings cognito;
    cognito.region = CognitoIdentityRegion;
    cognito.identityPoolId = m_settings.identityPoolId;
    cognito.endpoint = m_settings.cognitoEndpoint;
    _credentials = std::make_unique<Cloud::CognitoCredentials>(*m_http, cognito);
    Cloud::KinesisSettings kinesis;
    kinesis.region = CognitoIdentityRegion;
    kinesis.endpoint = m_settings.kinesisEndpoint;
    _kinesisFirehoseClient = std::make_unique<Cloud::KinesisClient>(*m_http, *_credentials, kinesis);
    DescribeStream();
}

FirehoseProvider::~FirehoseProvider()
{
    // Whatever was never flushed is still worth keeping for the next launch (the owner normally
    // calls StoreUnsent while the save store is still registered; this is the last chance, and
    // without a save store the journal keeps them).
    StoreUnsent();
    if (m_recordLogFd >= 0)
        ::close(m_recordLogFd);
}

void FirehoseProvider::OpenJournal()
{
    const std::string& folder = engine::Application::persistentDataPath();
    if (folder.empty())
        return;
#ifdef __EMSCRIPTEN__
    // The page's files live in memory until the host writes them back to IndexedDB: without a
    // host that does so at every change of the journal, the journal would come back stale.
    if (!RecordJournal::HasChangedHook())
        return;
#endif
    std::vector<Value> replayed =
        m_journal.Open((std::filesystem::path(folder) / RecordJournal::FILE_NAME).string());
    // They were made before anything this run makes: they go first, and stay journaled.
    m_stats.recordsReplayed += replayed.size();
    m_eventCache = std::move(replayed);
}

void FirehoseProvider::Keep(const Value& record, const std::string& id)
{
    if (m_journal.IsOpen())
    {
        std::string text;
        if (JsonSerializer::JsonEncode(record, text))
            m_journal.Add(id, text);
    }
    if (m_recordLogFd >= 0)
    {
        const Value* type = record.Find("event_info_type");
        const std::string line =
            id + " " + (type && type->AsString() ? *type->AsString() : std::string("-")) + "\n";
        if (::write(m_recordLogFd, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
        {
            engine::Log::Warning("analytics: cannot write the record log; it is closed");
            ::close(m_recordLogFd);
            m_recordLogFd = -1;
        }
    }
}

void FirehoseProvider::Settle(const std::vector<Value>& records)
{
    if (!m_journal.IsOpen() || m_journal.PendingCount() == 0)
        return;
    std::vector<std::string> ids;
    ids.reserve(records.size());
    for (const Value& record : records)
        ids.push_back(AnalyticProviderLocalStorage::RecordId(record));
    m_journal.Settle(ids);
}

void FirehoseProvider::StoreUnsent()
{
    if (m_eventCache.empty())
        return;
    // The swap empties the cache before storing, so a second call, such as the destructor's after
    // the owner's, finds nothing and does not store the same records twice.
    std::vector<Value> records;
    records.swap(m_eventCache);
    Store(records);
}

void FirehoseProvider::StoreInFlight()
{
    std::vector<std::shared_ptr<std::vector<Value>>> batches;
    // Emptying the list makes Answered return false for these batches, so a late answer neither
    // stores them again nor counts them as shipped.
    batches.swap(m_inFlight);
    for (const auto& batch : batches)
    {
        engine::Log::Warning("analytics: " + std::to_string(batch->size()) +
                             " records still unanswered at quit; kept locally");
        Store(*batch);
    }
}

bool FirehoseProvider::Answered(const std::shared_ptr<std::vector<Value>>& batch)
{
    // This compares the shared pointers, not the records, so two batches with equal content stay
    // distinct. The erase below makes the claim succeed once per batch.
    const auto it = std::find(m_inFlight.begin(), m_inFlight.end(), batch);
    if (it == m_inFlight.end())
        return false;
    m_inFlight.erase(it);
    return true;
}

void FirehoseProvider::LogEventInternal(BaseSchema& baseSchema)
{
    CacheEvent(baseSchema);
    TryFlushCacheOnNewEvents();
}

void FirehoseProvider::CacheEvent(BaseSchema& baseSchema)
{
    Value record = baseSchema.GetDataHastable();
    // The record's own id, kept through storage and re-sending, lets a consumer drop duplicates.
    const std::string id = AnalyticProviderLocalStorage::EnsureRecordId(record);
    Keep(record, id);
    m_eventCache.push_back(std::move(record));
}

void FirehoseProvider::TryFlushCacheOnNewEvents()
{
    // The 20th cached record triggers a flush. While suspended the count is ignored and the cache
    // may grow past 20; after resuming, the next new event ships the whole backlog.
    if (!m_suspendHasBegun && m_eventCache.size() >= PROTO_MAX_CACHE_ENTRY_COUNT)
        FlushCache();
}

void FirehoseProvider::SendSavedEvents(std::vector<Value> savedAnalytics)
{
    // Reloaded records join the same cache as new ones and count towards the same threshold: 30
    // reloaded records flush at once, while 5 in an empty cache wait for 15 more or for an
    // explicit flush.
    m_stats.recordsReloaded += savedAnalytics.size();
    m_eventCache.reserve(m_eventCache.size() + savedAnalytics.size());
    for (Value& record : savedAnalytics)
        m_eventCache.push_back(std::move(record));
    TryFlushCacheOnNewEvents();
}

bool FirehoseProvider::NetworkReachable()
{
    // Any state other than NotReachable counts as reachable. This is only a hint; a request that
    // fails anyway is handled in its completion, which stores the records.
    return engine::Application::internetReachability() != engine::NetworkReachability::NotReachable;
}

void FirehoseProvider::FlushCache()
{
    if (m_eventCache.empty())
        return;
    std::vector<Value> records;
    records.swap(m_eventCache);
    const bool reachable = NetworkReachable();
    // With the network up and shard keys known, an active application puts to the stream. Once
    // suspended it uses the fallback if an endpoint is set, even when shard keys are known. All
    // other combinations, such as an active application before discovery has finished, end in the
    // local store.
    if (reachable && !m_suspendHasBegun && GetHasPartitionKeyHashes())
        PutRecordBatch(std::move(records));
    else if (m_suspendHasBegun && reachable && !m_settings.httpsEndpoint.empty())
        SendEventsToHTTP(std::move(records));
    else
        // Offline, not yet discovered, or suspended with nowhere to post: keep them for later.
        Store(records);
}

void FirehoseProvider::Store(const std::vector<Value>& records)
{
    if (records.empty())
        return;
    m_stats.recordsStored += records.size();
    if (m_localStorage.SaveEvents(records))
        Settle(records);
}

void FirehoseProvider::DescribeStream()
{
    ++m_stats.discoveryAttempts;
    // The stream client is ours: it calls back only while it (and so this) lives.
    _kinesisFirehoseClient->DescribeStream(m_settings.streamName,
                                           [this](const Cloud::DescribeStreamResult& result)
                                           { OnDescribeStream(result); });
}

void FirehoseProvider::OnDescribeStream(const Cloud::DescribeStreamResult& result)
{
    m_discoveryFinished = true;
    if (result.error.Failed())
    {
        RetryDiscovery("shard discovery failed (" + result.error.Describe() + ")");
        return;
    }
    std::vector<std::string> keys;
    keys.reserve(result.shards.size());
    for (const Cloud::KinesisShard& shard : result.shards)
        if (!shard.endingHashKey.empty())
            keys.push_back(shard.endingHashKey);
    if (keys.empty())
    {
        RetryDiscovery("the stream reports no shards");
        return;
    }
    m_partitionKeyHashes = std::move(keys);
    // The stream is usable: whatever earlier launches could not send goes out now.
    m_localStorage.HandleGameSettingsUpdated();
    if (!m_suspendHasBegun)
        FlushCache();
}

void FirehoseProvider::RetryDiscovery(const std::string& why)
{
    // A stream that comes back mid-session is picked up without waiting for the next launch.
    const double delay =
        m_discoveryRetrySeconds > 0.0 ? m_discoveryRetrySeconds : m_settings.discoveryRetrySeconds;
    m_discoveryRetrySeconds = std::min(delay * 2.0, m_settings.discoveryRetryMaxSeconds);
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%g", delay);
    // Until then a flush stores the records, but one at a pause posts them to the fallback
    // endpoint when there is one (a page's end does): say which.
    const std::string meanwhile = m_settings.httpsEndpoint.empty()
                                      ? "records are kept in the local store"
                                      : "records are kept in the local store, and posted to the fallback "
                                        "endpoint at a pause";
    engine::Log::Warning("analytics: " + why + "; trying again in " + seconds + " s; until then " +
                         meanwhile);
    m_scope.PostAfter(delay, [this] { DescribeStream(); });
}

void FirehoseProvider::PutRecordBatch(std::vector<Value> records)
{
    auto maps = std::make_shared<std::vector<Value>>();
    std::vector<std::string> data;
    std::vector<Value> dropped;
    std::size_t bytes = 0;
    for (Value& record : records)
    {
        std::string text;
        if (!JsonSerializer::JsonEncode(record, text))
        {
            ++m_stats.recordsDropped;
            engine::Log::Warning("analytics: a record has no JSON text and was dropped");
            dropped.push_back(std::move(record));
            continue;
        }
        text.push_back('\n');
        const std::size_t size = text.size() + std::char_traits<char>::length(PARTITION_KEY);
        if (size > Cloud::KinesisClient::MAX_RECORD_BYTES)
        {
            ++m_stats.recordsDropped;
            engine::Log::Warning("analytics: a record of " + std::to_string(size) +
                                 " bytes exceeds the stream's limit and was dropped");
            dropped.push_back(std::move(record));
            continue;
        }
        if (!data.empty() && (data.size() >= MAX_ENTRIES_PER_REQUEST || bytes + size > MAX_BYTES_PER_REQUEST))
        {
            SendPut(std::move(data), std::move(maps));
            data = {};
            maps = std::make_shared<std::vector<Value>>();
            bytes = 0;
        }
        bytes += size;
        data.push_back(std::move(text));
        maps->push_back(std::move(record));
    }
    if (!data.empty())
        SendPut(std::move(data), std::move(maps));
    // No later run could send them either.
    Settle(dropped);
}

void FirehoseProvider::SendPut(std::vector<std::string> data, std::shared_ptr<std::vector<Value>> maps)
{
    std::vector<Cloud::KinesisRecord> entries;
    entries.reserve(data.size());
    std::uniform_int_distribution<std::size_t> pick(0, m_partitionKeyHashes.size() - 1);
    for (std::string& bytes : data)
    {
        Cloud::KinesisRecord entry;
        entry.data = std::move(bytes);
        entry.partitionKey = PARTITION_KEY;
        entry.explicitHashKey = m_partitionKeyHashes[pick(m_random)];
        entries.push_back(std::move(entry));
    }
    ++m_stats.putRequests;
    m_inFlight.push_back(maps);
    _kinesisFirehoseClient->PutRecords(m_settings.streamName, std::move(entries),
                                       [this, maps](const Cloud::PutRecordsResult& result)
                                       {
                                           if (Answered(maps))
                                               OnPutRecords(result, *maps);
                                       });
}

void FirehoseProvider::OnPutRecords(const Cloud::PutRecordsResult& result, const std::vector<Value>& maps)
{
    if (result.error.Failed())
    {
        engine::Log::Warning("analytics: put-records failed (" + result.error.Describe() + "); " +
                             std::to_string(maps.size()) + " records kept locally");
        Store(maps);
        return;
    }
    std::vector<Value> failed;
    std::vector<std::string> shipped;
    for (std::size_t i = 0; i < maps.size(); ++i)
    {
        // An answer without an outcome for a record proves nothing about it: keep it.
        const bool ok = i < result.records.size() && result.records[i].ok;
        if (ok)
        {
            ++m_stats.recordsShipped;
            shipped.push_back(AnalyticProviderLocalStorage::RecordId(maps[i]));
        }
        else
            failed.push_back(maps[i]);
    }
    // Re-sent records leave the local store only now that the stream has them.
    m_journal.Settle(shipped);
    m_localStorage.ForgetRecords(shipped);
    if (!failed.empty())
    {
        engine::Log::Warning("analytics: the stream refused " + std::to_string(failed.size()) +
                             " records; kept locally");
        Store(failed);
    }
}

void FirehoseProvider::SendEventsToHTTP(std::vector<Value> records)
{
    auto maps = std::make_shared<std::vector<Value>>();
    std::vector<Value> dropped;
    std::string text;
    for (Value& record : records)
    {
        if (JsonSerializer::JsonEncode(record, text))
            maps->push_back(std::move(record));
        else
        {
            ++m_stats.recordsDropped;
            dropped.push_back(std::move(record));
        }
    }
    Settle(dropped);
    if (maps->empty())
        return;
    engine::HttpRequest request;
    request.method = "POST";
    request.url = m_settings.httpsEndpoint;
    request.headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
    request.body = Cloud::FacebookClient::FormEncode(text);
    request.timeoutSeconds = HTTPS_TIMEOUT_SECONDS;
    request.connectTimeoutSeconds = HTTPS_TIMEOUT_SECONDS;
    request.maxResponseBytes = 64u * 1024u;
    ++m_stats.httpsPosts;
    m_inFlight.push_back(maps);
    // A post that outlives the page (the browser's keep-alive fetch at its end) may never be
    // answered to anyone: its records stay in the journal, and the next visit sends them again
    // unless an answer settled them first. One that did arrive then comes twice, with its id,
    // which a consumer drops; one that failed or went unanswered is not lost.
    m_scope.Send(std::move(request),
                 [this, maps](const engine::HttpResponse& response)
                 {
                     if (!Answered(maps))
                         return;
                     // The gateway answers a JSON object; anything else on a 2xx (a portal's page, a
                     // proxy's) says nothing about the records.
                     bool isJson = false;
                     const bool delivered =
                         response.Ok() && JsonSerializer::JsonDecode(response.body, isJson).IsMap() && isJson;
                     if (delivered)
                     {
                         std::vector<std::string> posted;
                         posted.reserve(maps->size());
                         for (const Value& record : *maps)
                             posted.push_back(AnalyticProviderLocalStorage::RecordId(record));
                         m_journal.Settle(posted);
                         m_localStorage.ForgetRecords(posted);
                         return;
                     }
                     engine::Log::Warning("analytics: fallback post failed (" +
                                          (response.transportError ? std::string("no answer")
                                           : response.Ok() ? "HTTP " + std::to_string(response.status) +
                                                                 " without the gateway's JSON answer"
                                                           : "HTTP " + std::to_string(response.status)) +
                                          "); " + std::to_string(maps->size()) + " records kept locally");
                     Store(*maps);
                 });
}

bool FirehoseProvider::WaitForPendingRequests(double maxSeconds)
{
    // This waits on the shared client, not on m_inFlight, so requests of other services can use up
    // the time too.
    return m_http->WaitIdle(maxSeconds);
}

}  // namespace VXAnalytics::Analytics
