// KinesisClient: request building, signing, and reading the answers of DescribeStream and
// PutRecords.

#include "analytics/cloud/kinesis_client.h"

#include <ctime>
#include <utility>

#include "analytics/cloud/aws_sigv4.h"
#include "analytics/cloud/kinesis_hash_key.h"
#include "engine/net/crypto.h"
#include "engine/net/url.h"

namespace VXAnalytics::Cloud
{

namespace
{

using VXCore::Utils::Value;

// Talks to Kinesis by JSON POSTs signed with AWS credentials. DescribeStream and PutRecords check
// their input, build a request map and pass it to Call, which encodes it for SendSigned. That step
// obtains credentials, at once or through a callback, signs, sends, and reduces the response to an
// error or a parsed answer. DescribeStream repeats this page by page, gathering shards in one
// shared state, while PutRecords turns a single answer into one outcome per record. A credentials
// refusal from the service also invalidates the source's credentials, so a later call can obtain
// new ones.
constexpr const char* TARGET_PREFIX = "Kinesis_20131202.";
constexpr const char* SERVICE = "kinesis";

// The partition key limit is in characters while the record size limit is in bytes, so the two are
// counted apart: "é" in UTF-8 is the bytes C3 A9, which is one character here and two bytes in the
// size. The text is not checked for being valid UTF-8.
std::size_t Utf8Characters(std::string_view text)
{
    std::size_t count = 0;
    for (char c : text)
    {
        // Continuation bytes (10xxxxxx) belong to the character before them.
        if ((static_cast<unsigned char>(c) & 0xc0u) != 0x80u)
        {
            ++count;
        }
    }
    return count;
}

// Used by both public operations, so a bad name is reported locally before any credentials are
// requested. Since only ASCII passes, the byte length is also the character count.
bool IsValidStreamName(std::string_view name)
{
    if (name.empty() || name.size() > 128)
    {
        return false;
    }
    for (char c : name)
    {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '_' || c == '.' || c == '-';
        if (!ok)
        {
            return false;
        }
    }
    return true;
}

// Codes saying the credentials themselves were refused: fetch new ones before the next call.
bool RejectsCredentials(std::string_view code)
{
    return code == "ExpiredTokenException" || code == "UnrecognizedClientException" ||
           code == "InvalidSignatureException";
}

}  // namespace

// Lives across the pages of one DescribeStream call. Each page's callback holds the shared
// pointer, so the state lasts until the final callback is released. The shards gathered so far
// also serve as the paging position.
struct KinesisClient::DescribeState
{
    std::function<void(const DescribeStreamResult&)> done;
    DescribeStreamResult result;
};

// The credentials source is held by reference and must stay alive as long as the client uses it.
KinesisClient::KinesisClient(engine::HttpClient& http, ICredentialsSource& credentials,
                             KinesisSettings settings, Detail::EpochClock clock)
    : m_credentials(credentials), m_settings(std::move(settings)), m_clock(std::move(clock)), m_scope(http)
{
    if (!m_clock)
    {
        m_clock = &Detail::SystemEpochSeconds;
    }
    m_endpoint = m_settings.endpoint.empty() ? "https://kinesis." + m_settings.region + ".amazonaws.com/"
                                             : m_settings.endpoint;
    // The Host header is signed: it must be the authority the HTTP client connects to, read by
    // the same parser. An endpoint that does not read is refused by the client when sent.
    if (std::optional<engine::Url> url = engine::ParseUrl(m_endpoint))
    {
        m_host = url->authority;
    }
}

KinesisClient::~KinesisClient() = default;

// Returns an empty text when every limit holds, otherwise the first problem found. Record problems
// name the zero-based index, so the caller can tell which one to drop or split.
std::string KinesisClient::CheckPutRecordsLimits(const std::string& streamName,
                                                 const std::vector<KinesisRecord>& records)
{
    if (!IsValidStreamName(streamName))
    {
        return "stream name must be 1 to 128 characters of letters, digits, '_', '.' and '-'";
    }
    if (records.empty() || records.size() > MAX_RECORDS_PER_CALL)
    {
        return "a PutRecords call takes 1 to 500 records, not " + std::to_string(records.size());
    }
    std::size_t total = 0;
    for (std::size_t i = 0; i < records.size(); ++i)
    {
        const KinesisRecord& record = records[i];
        const std::string which = "record " + std::to_string(i) + ": ";
        const std::size_t keyCharacters = Utf8Characters(record.partitionKey);
        if (keyCharacters == 0 || keyCharacters > MAX_PARTITION_KEY_CHARACTERS)
        {
            return which + "partition key must be 1 to 256 characters";
        }
        // An empty hash key means none was given and is allowed; PutRecords then leaves the field
        // out.
        if (!record.explicitHashKey.empty() && !ParseHashKey(record.explicitHashKey))
        {
            return which + "explicit hash key is not a decimal number from 0 to 2^128 - 1";
        }
        // Counts the raw bytes, before PutRecords applies Base64, which makes the data about a
        // third longer on the wire.
        const std::size_t size = record.partitionKey.size() + record.data.size();
        if (size > MAX_RECORD_BYTES)
        {
            return which + std::to_string(size) + " bytes with its partition key, over the 1 MiB limit";
        }
        total += size;
    }
    // Needed besides the per-record check: six records of 1 MiB each pass one by one but make 6
    // MiB together.
    if (total > MAX_REQUEST_BYTES)
    {
        return "request holds " + std::to_string(total) + " bytes of keys and data, over the 5 MiB limit";
    }
    return {};
}

// Shared path for any operation whose request is a JSON object. A list may encode well and is
// still refused here, since the map test is separate.
void KinesisClient::Call(std::string operation, const Value& request,
                         std::function<void(const KinesisCallResult&)> done)
{
    std::optional<std::string> body = Detail::EncodeJson(request);
    if (!body || !request.IsMap())
    {
        KinesisCallResult result;
        result.error = InvalidRequest("the request is not a JSON object");
        m_scope.Post([done = std::move(done), result = std::move(result)] { done(result); });
        return;
    }
    SendSigned(std::move(operation), std::move(*body), std::move(done));
}

void KinesisClient::SendSigned(std::string operation, std::string body,
                               std::function<void(const KinesisCallResult&)> done)
{
    // The lambda owns all it needs, as the credentials may come long after this method returns. It
    // is mutable because it moves the body into the request, so it can serve one send only.
    auto send = [this, operation = std::move(operation), body = std::move(body),
                 done = std::move(done)](const CredentialsResult& credentials) mutable
    {
        // Without credentials nothing can be signed, so the source's error becomes the outcome of
        // the call.
        if (credentials.error.Failed())
        {
            KinesisCallResult result;
            result.error = credentials.error;
            done(result);
            return;
        }
        engine::HttpRequest request;
        request.method = "POST";
        request.url = m_endpoint;
        request.timeoutSeconds = m_settings.timeoutSeconds;
        // Signing happens once the credentials are here, so time spent waiting for them does not
        // age the signature's timestamp. It must also come before the body is moved into the
        // request, or an empty body would be signed.
        request.headers = SignJsonPost(credentials.credentials, m_settings.region, SERVICE, m_host,
                                       TARGET_PREFIX + operation, body, static_cast<std::time_t>(m_clock()));
        request.body = std::move(body);
        // Copies of the values this request was signed with, since the source may hold different
        // ones when the answer arrives. They go to the error reader and, through the result, to
        // PutRecords for its per-record error codes.
        const std::string secret = credentials.credentials.secretKey;
        const std::string token = credentials.credentials.sessionToken;
        m_scope.Send(std::move(request),
                     [this, done, secret, token](const engine::HttpResponse& response)
                     {
                         KinesisCallResult result;
                         result.secretKey = secret;
                         result.sessionToken = token;
                         if (response.transportError)
                         {
                             result.error = TransportFailure(response);
                         }
                         else if (!response.Ok())
                         {
                             result.error = Detail::AwsErrorFromResponse(response, {secret, token});
                             if (RejectsCredentials(result.error.code))
                             {
                                 // Affects later calls only: this one still ends with the error,
                                 // and nothing is sent again here.
                                 m_credentials.InvalidateCredentials();
                             }
                         }
                         else if (std::optional<Value> answer = Detail::DecodeJsonObject(response.body))
                         {
                             result.answer = std::move(*answer);
                         }
                         else
                         {
                             result.error = Detail::BadAnswer(response, "the answer is not a JSON object");
                         }
                         done(result);
                     });
    };
    // Credentials already at hand are used at once. The return matters, because `send` gives up
    // its body on the first run.
    if (std::optional<AwsCredentials> current = m_credentials.CurrentCredentials())
    {
        CredentialsResult ready;
        ready.credentials = std::move(*current);
        send(ready);
        return;
    }
    // The source may answer after this client has gone.
    m_credentials.GetCredentials(m_scope.Guard(std::move(send)));
}

// The caller gets either the complete shard list or an error with no shards, after one or more
// requests.
void KinesisClient::DescribeStream(std::string streamName,
                                   std::function<void(const DescribeStreamResult&)> done)
{
    auto state = std::make_shared<DescribeState>();
    state->done = std::move(done);
    state->result.streamName = std::move(streamName);
    if (!IsValidStreamName(state->result.streamName))
    {
        state->result.error =
            InvalidRequest("stream name must be 1 to 128 characters of letters, digits, '_', '.' and '-'");
        m_scope.Post([state] { state->done(state->result); });
        return;
    }
    DescribePage(std::move(state));
}

// Asks for the page after the last shard gathered. If the first page ended with shard B, the
// second request names B as the exclusive start, and the answer continues behind it.
void KinesisClient::DescribePage(std::shared_ptr<DescribeState> state)
{
    Value request = Value::MakeMap();
    request["StreamName"] = state->result.streamName;
    if (!state->result.shards.empty())
    {
        request["ExclusiveStartShardId"] = state->result.shards.back().shardId;
    }
    Call("DescribeStream", request,
         [this, state](const KinesisCallResult& call)
         {
             DescribeStreamResult& result = state->result;
             // Counts every answer, failed ones included, so the result shows how many requests
             // were made.
             ++result.pages;
             // Clears the shards of earlier pages too, so a partial list cannot be taken for the
             // whole stream. It captures by reference and must not outlive this callback.
             auto fail = [&](CloudError error)
             {
                 result.error = std::move(error);
                 result.shards.clear();
                 state->done(result);
             };
             if (call.error.Failed())
             {
                 fail(call.error);
                 return;
             }
             // BadAnswer wants a response, but only the parsed answer reaches this point. Call
             // delivers one only after a successful response, hence the 200.
             engine::HttpResponse context;
             context.status = 200;
             const Value* description = call.answer.Find("StreamDescription");
             const Value* shards = description ? description->Find("Shards") : nullptr;
             if (description == nullptr || shards == nullptr || !shards->IsList())
             {
                 fail(Detail::BadAnswer(context,
                                        "DescribeStream answer has no StreamDescription.Shards list"));
                 return;
             }
             // Each page may overwrite the status, so the last one that carries it wins.
             if (const std::string* status = Detail::StringMember(*description, "StreamStatus"))
             {
                 result.streamStatus = *status;
             }
             for (const Value& shard : *shards->AsList())
             {
                 const std::string* shardId = Detail::StringMember(shard, "ShardId");
                 const Value* range = shard.Find("HashKeyRange");
                 const std::string* start = range ? Detail::StringMember(*range, "StartingHashKey") : nullptr;
                 const std::string* end = range ? Detail::StringMember(*range, "EndingHashKey") : nullptr;
                 // Both ends must parse as hash keys, so users of the result can rely on that
                 // although the keys are kept as text. One bad shard fails the whole description.
                 if (shardId == nullptr || shardId->empty() || start == nullptr || end == nullptr ||
                     !ParseHashKey(*start) || !ParseHashKey(*end))
                 {
                     fail(Detail::BadAnswer(
                         context, "DescribeStream answer has a shard without id or hash-key range"));
                     return;
                 }
                 result.shards.push_back(KinesisShard{*shardId, *start, *end});
             }
             const Value* more = description->Find("HasMoreShards");
             // A missing or non-boolean flag counts as the end of the list.
             const bool hasMore = more != nullptr && more->AsBool().value_or(false);
             if (!hasMore)
             {
                 state->done(result);
                 return;
             }
             // An empty page would leave the start position unchanged, and the next request would
             // repeat this one.
             if (shards->Size() == 0)
             {
                 fail(Detail::BadAnswer(context, "DescribeStream says more shards follow but listed none"));
                 return;
             }
             // Checked only when more shards follow: with a limit of 3, a third page that ends the
             // list succeeds, while one that announces more fails.
             if (result.pages >= m_settings.maxDescribePages)
             {
                 fail(Detail::BadAnswer(context, "DescribeStream did not finish within the page limit"));
                 return;
             }
             DescribePage(state);
         });
}

// Sends the batch in one request and does not resend refused records. Outcomes keep the order of
// the records, so the caller can match them by index.
void KinesisClient::PutRecords(std::string streamName, std::vector<KinesisRecord> records,
                               std::function<void(const PutRecordsResult&)> done)
{
    if (std::string problem = CheckPutRecordsLimits(streamName, records); !problem.empty())
    {
        PutRecordsResult result;
        result.error = InvalidRequest(std::move(problem));
        m_scope.Post([done = std::move(done), result = std::move(result)] { done(result); });
        return;
    }
    Value request = Value::MakeMap();
    request["StreamName"] = std::move(streamName);
    // A reference into the request, so the pushes below fill the request itself.
    Value& list = request["Records"];
    list = Value::MakeList();
    for (KinesisRecord& record : records)
    {
        Value entry = Value::MakeMap();
        // Record data may be any bytes, which JSON text cannot carry directly.
        entry["Data"] = engine::Base64Encode(record.data);
        entry["PartitionKey"] = std::move(record.partitionKey);
        if (!record.explicitHashKey.empty())
        {
            entry["ExplicitHashKey"] = std::move(record.explicitHashKey);
        }
        list.Push(std::move(entry));
    }
    // Kept for the answer check, since the records themselves are gone by then. Moving the strings
    // out above did not change the number of elements.
    const std::size_t count = records.size();
    Call(
        "PutRecords", request,
        [count, done = std::move(done)](const KinesisCallResult& call)
        {
            PutRecordsResult result;
            if (call.error.Failed())
            {
                result.error = call.error;
                done(result);
                return;
            }
            engine::HttpResponse context;
            context.status = 200;
            const Value* entries = call.answer.Find("Records");
            // Outcomes are matched to records by position alone, so an answer of any other length
            // cannot be assigned and fails as a whole.
            if (entries == nullptr || !entries->IsList() || entries->Size() != count)
            {
                result.error =
                    Detail::BadAnswer(context, "PutRecords answer does not list one result per record");
                done(result);
                return;
            }
            for (const Value& entry : *entries->AsList())
            {
                PutRecordOutcome outcome;
                const std::string* errorCode = Detail::StringMember(entry, "ErrorCode");
                const std::string* sequence = Detail::StringMember(entry, "SequenceNumber");
                const std::string* shardId = Detail::StringMember(entry, "ShardId");
                // The error code is looked at first, so an entry that carries one counts as failed
                // even if it also has a sequence number.
                if (errorCode != nullptr && !errorCode->empty())
                {
                    outcome.errorCode = Detail::ServiceToken(*errorCode, {call.secretKey, call.sessionToken});
                    // An entry has no HTTP status of its own, so 0 is passed and the code has to
                    // decide.
                    outcome.retryable = Detail::IsRetryableAwsError(outcome.errorCode, 0);
                    ++result.failedRecordCount;
                }
                else if (sequence != nullptr && shardId != nullptr)
                {
                    outcome.ok = true;
                    outcome.sequenceNumber = *sequence;
                    outcome.shardId = *shardId;
                }
                else
                {
                    // Drops the outcomes and the failure count gathered so far, so the error is
                    // not accompanied by a partial list.
                    result = PutRecordsResult{};
                    result.error =
                        Detail::BadAnswer(context, "PutRecords answer has an entry of neither kind");
                    done(result);
                    return;
                }
                result.records.push_back(std::move(outcome));
            }
            // Reached with `error` unset even when records were refused: of three records with one
            // throttled, failedRecordCount is 1 and the other two are stored. Callers must look at
            // the outcomes as well as the error.
            done(result);
        });
}

}  // namespace VXAnalytics::Cloud
