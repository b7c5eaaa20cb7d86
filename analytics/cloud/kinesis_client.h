#pragma once
// A small client of the Kinesis Data Streams JSON 1.1 API: DescribeStream (all pages) and
// PutRecords, signed with SigV4 using credentials from an ICredentialsSource.
//
// The client checks the older, stricter limits before sending (1 to 500 records, 1 MiB per record
// counting partition key and data, 5 MiB per request), which both the current service and the
// local test peer accept. It does not retry: results say per record, and per call, whether a
// retry may succeed, and the caller decides.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "analytics/cloud/cloud_error.h"
#include "analytics/cloud/credentials_source.h"
#include "analytics/cloud/detail/cloud_http.h"
#include "core/utils/value.h"
#include "engine/net/http_client.h"

namespace VXAnalytics::Cloud
{

// Where the stream lives.
struct KinesisSettings
{
    std::string region = "us-west-2";
    std::string endpoint;  // empty: https://kinesis.{region}.amazonaws.com/
    double timeoutSeconds = 15.0;
    int maxDescribePages = 100;  // a stream of more shards than 100 pages of 100 is not ours
};

// One shard and its closed hash-key range (decimal texts).
struct KinesisShard
{
    std::string shardId;
    std::string startingHashKey;
    std::string endingHashKey;
};

// The stream's status and every shard, in the service's order.
struct DescribeStreamResult
{
    CloudError error;
    std::string streamName;
    std::string streamStatus;  // CREATING, ACTIVE, UPDATING, DELETING
    std::vector<KinesisShard> shards;
    int pages = 0;  // answers it took
};

// One record to put. `data` is raw bytes (sent as Base64).
struct KinesisRecord
{
    std::string data;
    std::string partitionKey;     // 1 to 256 characters
    std::string explicitHashKey;  // decimal hash key choosing the shard; empty for none
};

// What happened to one record.
struct PutRecordOutcome
{
    bool ok = false;
    std::string sequenceNumber;  // on success
    std::string shardId;         // on success
    std::string errorCode;       // on failure: ProvisionedThroughputExceededException or InternalFailure
                                 // (the entry's ErrorMessage, free text, is not kept)
    bool retryable = false;
};

// The call's outcome; when the call itself succeeded, one entry per record in request order.
struct PutRecordsResult
{
    CloudError error;
    int failedRecordCount = 0;
    std::vector<PutRecordOutcome> records;
};

// A raw JSON 1.1 answer: the decoded object on success.
struct KinesisCallResult
{
    CloudError error;
    VXCore::Utils::Value answer;
    // The credentials' secret parts the call was signed with, for redacting texts of the answer.
    std::string secretKey;
    std::string sessionToken;
};

// Main thread only. Holds references to the HTTP client and the credentials source, which must
// outlive it; answers still in flight when it is destroyed are ignored. Callbacks run from a
// later HttpClient::Poll, never inside the call.
class KinesisClient
{
public:
    // Limits checked before sending.
    static constexpr std::size_t MAX_RECORDS_PER_CALL = 500;
    static constexpr std::size_t MAX_RECORD_BYTES = 1u << 20;   // partition key plus data
    static constexpr std::size_t MAX_REQUEST_BYTES = 5u << 20;  // all partition keys and data
    static constexpr std::size_t MAX_PARTITION_KEY_CHARACTERS = 256;

    // `clock` gives epoch seconds for the signature date; empty means the system clock.
    KinesisClient(engine::HttpClient& http, ICredentialsSource& credentials, KinesisSettings settings,
                  Detail::EpochClock clock = {});
    ~KinesisClient();
    KinesisClient(const KinesisClient&) = delete;
    KinesisClient& operator=(const KinesisClient&) = delete;

    // Describes the stream, following HasMoreShards / ExclusiveStartShardId until every shard
    // is known.
    void DescribeStream(std::string streamName, std::function<void(const DescribeStreamResult&)> done);

    // Puts 1 to 500 records in one call. Requests over the limits fail with INVALID_REQUEST
    // without being sent.
    void PutRecords(std::string streamName, std::vector<KinesisRecord> records,
                    std::function<void(const PutRecordsResult&)> done);

    // Any other operation ("GetShardIterator", ...): `request` is the JSON object to send.
    void Call(std::string operation, const VXCore::Utils::Value& request,
              std::function<void(const KinesisCallResult&)> done);

    // Why `records` could not be put in one call, or an empty text when they can.
    static std::string CheckPutRecordsLimits(const std::string& streamName,
                                             const std::vector<KinesisRecord>& records);

private:
    struct DescribeState;

    void SendSigned(std::string operation, std::string body,
                    std::function<void(const KinesisCallResult&)> done);
    void DescribePage(std::shared_ptr<DescribeState> state);

    ICredentialsSource& m_credentials;
    KinesisSettings m_settings;
    Detail::EpochClock m_clock;
    std::string m_endpoint;
    std::string m_host;                // Host header, signed
    engine::HttpRequestScope m_scope;  // last: its callbacks use the members above
};

}  // namespace VXAnalytics::Cloud
