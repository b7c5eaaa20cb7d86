#include "analytics/cloud/kinesis_client.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "analytics/cloud/aws_sigv4.h"
#include "analytics/cloud/kinesis_hash_key.h"
#include "analytics/common/hostile_echoes.h"
#include "common/net/hostile_urls.h"
#include "common/net/kinesalite_peer.h"
#include "common/net/loopback_server.h"
#include "core/utils/json_serializer.h"
#include "engine/net/crypto.h"

namespace
{

using TestNet::ServerRequest;
using TestNet::ServerResponse;
using VXAnalytics::Cloud::AwsCredentials;
using VXAnalytics::Cloud::CloudErrorKind;
using VXAnalytics::Cloud::CredentialsCallback;
using VXAnalytics::Cloud::CredentialsResult;
using VXAnalytics::Cloud::DescribeStreamResult;
using VXAnalytics::Cloud::KinesisCallResult;
using VXAnalytics::Cloud::KinesisClient;
using VXAnalytics::Cloud::KinesisRecord;
using VXAnalytics::Cloud::KinesisSettings;
using VXAnalytics::Cloud::PutRecordsResult;
using VXCore::Utils::JsonSerializer;
using VXCore::Utils::Value;

// Given to the clients as their clock, so the X-Amz-Date header can be compared with a literal.
// The credentials expire an hour after it and therefore count as current.
constexpr double NOW = 1700000000.0;  // 2023-11-14T22:13:20Z

// Used for signing and for checking alike. As a session token is set, the x-amz-security-token
// header has to be sent and signed, and CheckSignature() insists on both.
AwsCredentials TestCredentials()
{
    AwsCredentials credentials;
    credentials.accessKeyId = "ASIATESTKEY";
    credentials.secretKey = "test-secret-key";
    credentials.sessionToken = "test-session-token";
    credentials.expiration = NOW + 3600.0;
    return credentials;
}

// Fixed credentials that count invalidations and can be told to fail.
class TestCredentialsSource final : public VXAnalytics::Cloud::ICredentialsSource
{
public:
    explicit TestCredentialsSource(engine::HttpClient& http) : m_http(http) {}

    // Returns nothing while failing or invalidated, which sends the client to GetCredentials() for
    // a fresh set.
    std::optional<AwsCredentials> CurrentCredentials() const override
    {
        return fail || invalidated ? std::nullopt : std::optional<AwsCredentials>(TestCredentials());
    }
    // Success clears the invalidated mark, so CurrentCredentials() works again afterwards. A
    // failure leaves the mark as it was.
    void GetCredentials(CredentialsCallback done) override
    {
        CredentialsResult result;
        if (fail)
        {
            result.error.kind = CloudErrorKind::NO_CREDENTIALS;
            result.error.code = "NotAuthorizedException";
        }
        else
        {
            result.credentials = TestCredentials();
            invalidated = false;
        }
        // Posted instead of called directly, because Await() fails a test whose answer arrives
        // inside the call. The lambda holds copies of the callback and the result, since both
        // locals are gone by the time it runs.
        m_http.Post([done, result] { done(result); });
    }
    void InvalidateCredentials() override
    {
        invalidated = true;
        ++invalidations;
    }

    // Tests set and read these directly: `fail` before a call, `invalidations` after it. The count
    // is never reset, so it sums over all calls of one test.
    bool fail = false;
    bool invalidated = false;
    int invalidations = 0;

private:
    // Held by reference, so the HTTP client must outlive this object. Both fixtures declare it
    // first for that reason.
    engine::HttpClient& m_http;
};

// Runs one asynchronous call to completion (bounded) and returns what its callback got.
template <typename Result>
std::optional<Result> Await(engine::HttpClient& http,
                            const std::function<void(std::function<void(const Result&)>)>& start)
{
    std::optional<Result> result;
    start([&result](const Result& r) { result = r; });
    // Applies to local refusals too: they must come back later through the callback, as a real
    // answer would.
    EXPECT_FALSE(result.has_value()) << "answered inside the call";
    http.WaitIdle(20.0);
    return result;
}

Value Decode(std::string_view text)
{
    return JsonSerializer::JsonDecode(text);
}

// Missing key, wrong type and empty string all come back as the empty string. The paging route
// further down relies on this to recognise a first page. The reference can point into `object`, so
// it is valid no longer than that.
const std::string& Str(const Value& object, std::string_view key)
{
    static const std::string s_empty;
    const Value* member = object.Find(key);
    return member != nullptr && member->AsString() != nullptr ? *member->AsString() : s_empty;
}

// Recomputes the SigV4 signature of a received request from its own headers and body. Empty
// when it checks out, else what is wrong.
std::string CheckSignature(const ServerRequest& request, const AwsCredentials& credentials)
{
    const std::string* authorization = request.Header("Authorization");
    if (authorization == nullptr)
    {
        return "no Authorization header";
    }
    // The header has the form "AWS4-HMAC-SHA256 Credential=..., SignedHeaders=..., Signature=...".
    // The positions of the two later markers cut it into three values, so they must be found
    // before anything is sliced.
    const std::string prefix = "AWS4-HMAC-SHA256 Credential=";
    const std::size_t signedAt = authorization->find(", SignedHeaders=");
    const std::size_t signatureAt = authorization->find(", Signature=");
    if (authorization->rfind(prefix, 0) != 0 || signedAt == std::string::npos ||
        signatureAt == std::string::npos)
    {
        return "malformed Authorization: " + *authorization;
    }
    const std::string credential = authorization->substr(prefix.size(), signedAt - prefix.size());
    // 16 is the length of ", SignedHeaders=" and 12 below that of ", Signature=", so each slice
    // starts right behind its marker.
    const std::string signedHeaders = authorization->substr(signedAt + 16, signatureAt - signedAt - 16);
    const std::string signature = authorization->substr(signatureAt + 12);
    // Credential = key/date/region/service/aws4_request
    std::vector<std::string> scope;
    // Splits on '/' and keeps empty pieces, so a doubled slash changes the count and fails the
    // test for five parts. The last piece has no slash behind it, which is what ends the loop.
    for (std::size_t start = 0, slash; start <= credential.size(); start = slash + 1)
    {
        slash = credential.find('/', start);
        scope.push_back(
            credential.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos)
        {
            break;
        }
    }
    if (scope.size() != 5 || scope[0] != credentials.accessKeyId || scope[4] != "aws4_request")
    {
        return "bad credential scope " + credential;
    }
    // An exact comparison, because SigV4 lists the signed names in lower case and sorted,
    // separated by semicolons. A header dropped from the signature, or one added to it, shows up
    // here by name rather than as a bare mismatch later.
    if (signedHeaders != "content-type;host;x-amz-date;x-amz-security-token;x-amz-target")
    {
        return "unexpected signed headers " + signedHeaders;
    }
    const std::string* date = request.Header("X-Amz-Date");
    const std::string* token = request.Header("X-Amz-Security-Token");
    // The day in the scope must be the day of the timestamp: for 20231114T221320Z the scope has to
    // say 20231114.
    if (date == nullptr || date->substr(0, 8) != scope[1] || token == nullptr ||
        *token != credentials.sessionToken)
    {
        return "date or session token missing or inconsistent";
    }
    // Rebuilt from what arrived, not from what the client meant to send, so a path, body or header
    // changed after signing gives another signature. Region and service come from the request's
    // own scope, so the check works with whichever region the settings name.
    VXAnalytics::Cloud::SigV4Input input;
    input.method = request.method;
    input.path = request.path;
    input.region = scope[2];
    input.service = scope[3];
    input.amzDate = *date;
    input.body = request.body;
    for (std::size_t start = 0, semi; start <= signedHeaders.size(); start = semi + 1)
    {
        semi = signedHeaders.find(';', start);
        const std::string name =
            signedHeaders.substr(start, semi == std::string::npos ? std::string::npos : semi - start);
        // The names from the list are in lower case while the lookups above use "X-Amz-Date", so
        // Header() has to find a header regardless of case.
        const std::string* value = request.Header(name);
        if (value == nullptr)
        {
            return "signed header " + name + " was not sent";
        }
        input.headers.emplace_back(name, *value);
        if (semi == std::string::npos)
        {
            break;
        }
    }
    const std::string expected = VXAnalytics::Cloud::SignV4(credentials, input).signature;
    return expected == signature ? std::string() : "signature mismatch";
}

ServerResponse Json(int status, std::string body)
{
    ServerResponse response;
    response.status = status;
    response.headers = {{"Content-Type", "application/x-amz-json-1.1"}};
    response.body = std::move(body);
    return response;
}

// A Kinesis stand-in of our own for what the local peer cannot do: it checks every signature and
// answers through a per-test route (operation, decoded body) -> answer.
class KinesisDouble
{
public:
    using Route = std::function<ServerResponse(const std::string& operation, const Value& body)>;

    // Until SetRoute() is called, requests get a 500 without a signature check. They still count
    // in Server().RequestCount(), which the tests for refused calls depend on.
    KinesisDouble() : m_server([](const ServerRequest&) { return Json(500, ""); }) {}

    // Replaces the handler, so a test can change the answers between calls. Routes in the loops
    // below capture loop variables by reference; that holds because the next route is set before
    // the next request is made.
    void SetRoute(Route route)
    {
        m_server.SetHandler(
            [this, route = std::move(route)](const ServerRequest& request)
            {
                // The check comes before the route, so a test with a canned answer still verifies
                // the signature. A mismatch fails the running test at once and is also counted for
                // TearDown().
                if (std::string problem = CheckSignature(request, TestCredentials()); !problem.empty())
                {
                    ++badSignatures;
                    ADD_FAILURE() << problem;
                    return Json(400,
                                R"({"__type": "InvalidSignatureException", "message": "bad signature"})");
                }
                const std::string* target = request.Header("X-Amz-Target");
                const std::string prefix = "Kinesis_20131202.";
                if (target == nullptr || target->rfind(prefix, 0) != 0)
                {
                    return Json(400, R"({"__type": "UnknownOperationException"})");
                }
                // The route sees the bare operation: "Kinesis_20131202.PutRecords" becomes
                // "PutRecords".
                return route(target->substr(prefix.size()), Decode(request.body));
            });
    }

    std::string Url() const { return m_server.Url("/"); }
    const TestNet::LoopbackServer& Server() const { return m_server; }

    // Atomic because the handler need not run on the test's thread.
    std::atomic<int> badSignatures{0};

private:
    // Declared after the counter its handler writes to, so it is built later and destroyed
    // earlier.
    TestNet::LoopbackServer m_server;
};

// The index makes the data of each record distinct: MakeRecords(2, "x") gives "x0\n" and "x1\n".
// The read-back test relies on this to tell records apart. The text does not have to be complete
// JSON, since the service treats the data as plain bytes.
std::vector<KinesisRecord> MakeRecords(int count, const std::string& prefix)
{
    std::vector<KinesisRecord> records;
    for (int i = 0; i < count; ++i)
    {
        records.push_back(KinesisRecord{prefix + std::to_string(i) + "\n", "partitionKey", ""});
    }
    return records;
}

class KinesisClientDoubleTest : public ::testing::Test
{
protected:
    KinesisClientDoubleTest() : m_credentials(m_http) {}

    KinesisSettings Settings() const
    {
        KinesisSettings settings;
        settings.endpoint = m_double.Url();
        settings.timeoutSeconds = 5.0;
        return settings;
    }

    // The fixed clock is passed in here. The client works with the fixture's HTTP client and
    // credentials, so it has to stay local to the test.
    KinesisClient MakeClient()
    {
        return KinesisClient(m_http, m_credentials, Settings(), [] { return NOW; });
    }

    // The records are moved out when the call starts, which is fine because Await() invokes its
    // function once. A test that compares afterwards passes a copy, as the first one below does.
    std::optional<PutRecordsResult> Put(KinesisClient& client, std::vector<KinesisRecord> records)
    {
        return Await<PutRecordsResult>(
            m_http, [&](auto done) { client.PutRecords("events", std::move(records), done); });
    }

    std::optional<DescribeStreamResult> Describe(KinesisClient& client)
    {
        return Await<DescribeStreamResult>(m_http, [&](auto done) { client.DescribeStream("events", done); });
    }

    void TearDown() override { EXPECT_EQ(m_double.badSignatures.load(), 0); }

    // The order matters: the credentials source takes a reference to the HTTP client in the
    // constructor, so the HTTP client must be built first.
    engine::HttpClient m_http;
    TestCredentialsSource m_credentials;
    KinesisDouble m_double;
};

TEST_F(KinesisClientDoubleTest, PutRecordsSendsSignedRecordsAndReportsEachInOrder)
{
    // Collects what arrived so that it can be checked after the call, once the answer is known.
    std::vector<Value> received;
    m_double.SetRoute(
        [&received](const std::string& operation, const Value& body)
        {
            EXPECT_EQ(operation, "PutRecords");
            received.push_back(body);
            // Records 1 and 3 fail, the others land alternately on two shards.
            std::string answer = R"({"FailedRecordCount": 2, "Records": [)";
            for (std::size_t i = 0; i < body.Find("Records")->Size(); ++i)
            {
                answer += i == 0 ? "" : ", ";
                if (i == 1)
                {
                    answer +=
                        R"({"ErrorCode": "ProvisionedThroughputExceededException", "ErrorMessage": "Rate exceeded for shard"})";
                }
                else if (i == 3)
                {
                    answer +=
                        R"({"ErrorCode": "InternalFailure", "ErrorMessage": "Internal service failure."})";
                }
                else
                {
                    // The indexes that get here are 0, 2 and 4, so i % 2 is 0 for each and the
                    // shard id ends in 0. The sequence number carries the index, which lets the
                    // test prove that results line up with the records sent.
                    answer += R"({"SequenceNumber": "seq-)" + std::to_string(i) +
                              R"(", "ShardId": "shardId-00000000000)" + std::to_string(i % 2) + "\"}";
                }
            }
            return Json(200, answer + "]}");
        });
    auto client = MakeClient();
    std::vector<KinesisRecord> records = MakeRecords(5, "{\"n\": ");
    // The length of 9 is given because the data starts with a zero byte, which would end a C
    // string at once. Together with 0xff it shows that data is handled as bytes and not as text.
    records[0].data = std::string("\0\xff binary", 9);
    // This is 2^128 - 1, the largest hash key there is. It has to travel as a string, since no
    // JSON number type would keep all its digits.
    records[2].explicitHashKey = "340282366920938463463374607431768211455";
    const auto result = Put(client, records);
    ASSERT_TRUE(result.has_value());
    // Refused records do not make the call fail. The error speaks for the request as a whole, and
    // each record has its own outcome, so a caller must look at both to know what to send again.
    ASSERT_FALSE(result->error.Failed()) << result->error.Describe();
    EXPECT_EQ(result->failedRecordCount, 2);
    ASSERT_EQ(result->records.size(), 5u);
    for (std::size_t i : {0u, 2u, 4u})
    {
        EXPECT_TRUE(result->records[i].ok) << i;
        EXPECT_EQ(result->records[i].sequenceNumber, "seq-" + std::to_string(i));
        EXPECT_EQ(result->records[i].shardId, "shardId-00000000000" + std::to_string(i % 2));
    }
    EXPECT_FALSE(result->records[1].ok);
    EXPECT_EQ(result->records[1].errorCode, "ProvisionedThroughputExceededException");
    EXPECT_TRUE(result->records[1].retryable);
    EXPECT_EQ(result->records[3].errorCode, "InternalFailure");

    // What went over the wire: the stream, and per record Base64 data, partition key and the
    // explicit hash key only where one was given.
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(Str(received[0], "StreamName"), "events");
    const Value& sent = *received[0].Find("Records");
    ASSERT_EQ(sent.Size(), 5u);
    for (std::size_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ(engine::Base64Decode(Str(sent[i], "Data")), records[i].data) << i;
        EXPECT_EQ(Str(sent[i], "PartitionKey"), "partitionKey");
        EXPECT_EQ(sent[i].Contains("ExplicitHashKey"), i == 2) << i;
    }
    EXPECT_EQ(Str(sent[2], "ExplicitHashKey"), "340282366920938463463374607431768211455");
    const auto requests = m_double.Server().Requests();
    // The fixed clock written in UTC, which is what SigV4 asks for whatever the local time zone.
    EXPECT_EQ(*requests[0].Header("X-Amz-Date"), "20231114T221320Z");
    EXPECT_EQ(*requests[0].Header("X-Amz-Target"), "Kinesis_20131202.PutRecords");
}

TEST_F(KinesisClientDoubleTest, DescribeStreamFollowsEveryPage)
{
    std::vector<std::string> startIds;
    m_double.SetRoute(
        [&startIds](const std::string& operation, const Value& body)
        {
            EXPECT_EQ(operation, "DescribeStream");
            EXPECT_EQ(Str(body, "StreamName"), "events");
            const std::string start = Str(body, "ExclusiveStartShardId");
            startIds.push_back(start);
            // Five shards, two per answer.
            const int first = start.empty() ? 0 : std::stoi(start.substr(8)) + 1;
            std::string shards;
            for (int i = first; i < std::min(first + 2, 5); ++i)
            {
                shards += (shards.empty() ? "" : ", ") + std::string(R"({"ShardId": "shardId-)") +
                          std::to_string(i) + R"(", "HashKeyRange": {"StartingHashKey": ")" +
                          std::to_string(i * 100) + R"(", "EndingHashKey": ")" +
                          std::to_string(i * 100 + 99) + R"("}, "SequenceNumberRange": {}})";
            }
            // With first at 0, 2 and 4 this is true, true and false (6 < 5), so the pages hold 2,
            // 2 and 1 shards and the client has to stop after the third.
            const bool more = first + 2 < 5;
            return Json(
                200,
                R"({"StreamDescription": {"StreamName": "events", "StreamStatus": "ACTIVE", "Shards": [)" +
                    shards + R"(], "HasMoreShards": )" + (more ? "true" : "false") + "}}");
        });
    auto client = MakeClient();
    const auto result = Describe(client);
    ASSERT_TRUE(result.has_value());
    ASSERT_FALSE(result->error.Failed()) << result->error.Describe();
    EXPECT_EQ(result->streamStatus, "ACTIVE");
    EXPECT_EQ(result->pages, 3);
    ASSERT_EQ(result->shards.size(), 5u);
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(result->shards[i].shardId, "shardId-" + std::to_string(i));
        EXPECT_EQ(result->shards[i].endingHashKey, std::to_string(i * 100 + 99));
    }
    // Each page must continue from the last shard of the one before. A client that passed on the
    // first shard instead would get shards twice.
    EXPECT_EQ(startIds, (std::vector<std::string>{"", "shardId-1", "shardId-3"}));
}

TEST_F(KinesisClientDoubleTest, HostileDescribeAnswersEndCleanly)
{
    // The request count is part of each expectation: a malformed answer must end the call after
    // one request, with neither a retry nor another page.
    struct Case
    {
        const char* name;
        std::string answer;
        int expectedRequests;
    };
    const std::string shard =
        R"({"ShardId": "s", "HashKeyRange": {"StartingHashKey": "0", "EndingHashKey": "9"}})";
    const Case cases[] = {
        {"not JSON", "<html>", 1},
        {"shards not a list", R"({"StreamDescription": {"Shards": "many"}})", 1},
        {"shard without range", R"({"StreamDescription": {"Shards": [{"ShardId": "s"}]}})", 1},
        {"hash key not a number",
         R"({"StreamDescription": {"Shards": [{"ShardId": "s", "HashKeyRange": {"StartingHashKey": "0", "EndingHashKey": "-9"}}]}})",
         1},
        {"more promised, none listed", R"({"StreamDescription": {"Shards": [], "HasMoreShards": true}})", 1},
        // Always "more": stops at the page limit instead of asking forever.
        {"endless paging", R"({"StreamDescription": {"Shards": [)" + shard + R"(], "HasMoreShards": true}})",
         4},
    };
    for (const Case& c : cases)
    {
        // A new server per case, because the request count of a server adds up over its lifetime.
        KinesisDouble fresh;
        fresh.SetRoute([&c](const std::string&, const Value&) { return Json(200, c.answer); });
        KinesisSettings settings = Settings();
        settings.endpoint = fresh.Url();
        settings.maxDescribePages = 4;
        KinesisClient client(m_http, m_credentials, settings, [] { return NOW; });
        const auto result =
            Await<DescribeStreamResult>(m_http, [&](auto done) { client.DescribeStream("events", done); });
        ASSERT_TRUE(result.has_value()) << c.name;
        EXPECT_EQ(result->error.kind, CloudErrorKind::BAD_ANSWER) << c.name;
        // No partial list is handed out. The endless case lists a valid shard on each of its four
        // pages, and still the result must hold none, so a caller cannot mistake a broken listing
        // for the whole stream.
        EXPECT_TRUE(result->shards.empty()) << c.name;
        EXPECT_EQ(fresh.Server().RequestCount(), static_cast<std::size_t>(c.expectedRequests)) << c.name;
    }
}

TEST_F(KinesisClientDoubleTest, ErrorAnswersAreClassifiedAndRedacted)
{
    struct Case
    {
        const char* name;
        int status;
        std::string body;
        CloudErrorKind kind;
        const char* code;
        bool retryable;
    };
    // A 400 with a recognisable type becomes a service error carrying that type as its code,
    // without any namespace before the '#'. Without one, the status decides: 500, 503 and 429 may
    // be retried, 413 may not, since the same payload would be too large again. A 200 whose body
    // does not fit the request is a bad answer, which is not retried because the records may
    // already be stored.
    const Case cases[] = {
        {"missing stream", 400,
         R"({"__type": "ResourceNotFoundException", "message": "Stream events not found."})",
         CloudErrorKind::SERVICE, "ResourceNotFoundException", false},
        {"bad argument, namespaced type", 400,
         R"({"__type": "com.amazonaws.kinesis#InvalidArgumentException", "Message": "bad"})",
         CloudErrorKind::SERVICE, "InvalidArgumentException", false},
        {"denied", 400, R"({"__type": "AccessDeniedException"})", CloudErrorKind::SERVICE,
         "AccessDeniedException", false},
        {"kms key", 400, R"({"__type": "KMSNotFoundException"})", CloudErrorKind::SERVICE,
         "KMSNotFoundException", false},
        {"limits", 400, R"({"__type": "LimitExceededException"})", CloudErrorKind::SERVICE,
         "LimitExceededException", true},
        {"throughput", 400, R"({"__type": "ProvisionedThroughputExceededException"})",
         CloudErrorKind::SERVICE, "ProvisionedThroughputExceededException", true},
        {"internal, empty body", 500, "", CloudErrorKind::HTTP, "", true},
        {"gateway page", 503, "<html>Service Unavailable</html>", CloudErrorKind::HTTP, "", true},
        {"too many requests", 429, "", CloudErrorKind::HTTP, "", true},
        {"payload too large", 413, "", CloudErrorKind::HTTP, "", false},
        {"wrong answer type", 200, R"({"Records": "all fine"})", CloudErrorKind::BAD_ANSWER, "", false},
        {"one result short", 200,
         R"({"FailedRecordCount": 0, "Records": [{"SequenceNumber": "1", "ShardId": "s"}]})",
         CloudErrorKind::BAD_ANSWER, "", false},
        {"entry of neither kind", 200, R"({"Records": [{}, {}]})", CloudErrorKind::BAD_ANSWER, "", false},
        {"huge answer", 200, std::string(5u << 20, '['), CloudErrorKind::TRANSPORT, "", true},
    };
    for (const Case& c : cases)
    {
        m_double.SetRoute([&c](const std::string&, const Value&) { return Json(c.status, c.body); });
        auto client = MakeClient();
        // Two records are sent so that the "one result short" case, with its single entry, has too
        // few, while the case of neither kind has the right number but no usable entry.
        const auto result = Put(client, MakeRecords(2, "x"));
        ASSERT_TRUE(result.has_value()) << c.name;
        EXPECT_EQ(result->error.kind, c.kind) << c.name << ": " << result->error.Describe();
        EXPECT_EQ(result->error.code, c.code) << c.name;
        EXPECT_EQ(result->error.retryable, c.retryable) << c.name;
        EXPECT_TRUE(result->records.empty()) << c.name;
    }

    // Rejected credentials are dropped so the next call fetches new ones.
    m_double.SetRoute([](const std::string&, const Value&)
                      { return Json(400, R"({"__type": "UnrecognizedClientException"})"); });
    auto client = MakeClient();
    ASSERT_TRUE(Put(client, MakeRecords(1, "x")).has_value());
    // The counter ran through the whole table above as well, so 1 also proves that none of those
    // errors, the denied access included, threw the credentials away.
    EXPECT_EQ(m_credentials.invalidations, 1);
}

// The service's free text, whatever it echoes in whatever shape, is never kept: an error says the
// status, the answer's length and the service's code, and a refused record its code.
TEST_F(KinesisClientDoubleTest, ErrorsKeepTheStatusLengthAndCodeButNoTextOfTheAnswer)
{
    for (const auto& [shape, text] : AnalyticsTest::HostileEchoes(TestCredentials().sessionToken))
    {
        SCOPED_TRACE(shape);
        // The echo sits inside a well-formed error, so the client does read the type from this
        // body. Only the message has to be left out of the result.
        const std::string body = R"({"__type": "UnrecognizedClientException", "message": ")" + text + "\"}";
        m_double.SetRoute([&](const std::string&, const Value&) { return Json(400, body); });
        auto client = MakeClient();
        const auto refused = Put(client, MakeRecords(1, "x"));
        ASSERT_TRUE(refused.has_value());
        EXPECT_EQ(refused->error.Describe(), "service (HTTP 400) UnrecognizedClientException: HTTP 400, " +
                                                 std::to_string(body.size()) + " bytes");

        // The second place where free text can come in: an answer with status 200 whose single
        // record was refused. The code of that record must survive.
        const std::string partial =
            R"({"FailedRecordCount": 1, "Records": [{"ErrorCode": "InternalFailure", )"
            R"("ErrorMessage": ")" +
            text + R"("}]})";
        m_double.SetRoute([&](const std::string&, const Value&) { return Json(200, partial); });
        const auto result = Put(client, MakeRecords(1, "x"));
        ASSERT_TRUE(result.has_value() && result->records.size() == 1u);
        EXPECT_EQ(result->records[0].errorCode, "InternalFailure");
    }
    // A code that is not a code (free text in its place) is not kept either.
    m_double.SetRoute(
        [](const std::string&, const Value&)
        {
            // Here the echo stands in the type field itself. As it does not have the shape of a
            // code, the answer is treated like one without a type: an HTTP error, not a service
            // error.
            return Json(400, std::string(R"({"__type": "test-session-token )") +
                                 AnalyticsTest::FREE_TEXT_MARKER + R"( now"})");
        });
    auto client = MakeClient();
    const auto result = Put(client, MakeRecords(1, "x"));
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->error.kind, CloudErrorKind::HTTP);
    EXPECT_EQ(result->error.code, "");
    EXPECT_EQ(result->error.Describe().find(AnalyticsTest::FREE_TEXT_MARKER), std::string::npos);
}

// The signer reads its endpoint with the HTTP client's own parser: a hostile endpoint is refused
// before anything is signed or sent, and a good one signs the Host the client connects to.
TEST_F(KinesisClientDoubleTest, HostileEndpointsAreRefusedAndTheSignedHostIsTheOneConnectedTo)
{
    const std::uint16_t port = m_double.Server().Port();
    for (const TestNet::HostileUrl& hostile : TestNet::HostileUrls(port))
    {
        SCOPED_TRACE(hostile.url + " (" + hostile.why + ")");
        KinesisSettings settings = Settings();
        settings.endpoint = hostile.url;
        KinesisClient client(m_http, m_credentials, settings, [] { return NOW; });
        const auto result = Describe(client);
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(result->error.kind, CloudErrorKind::TRANSPORT);
    }
    EXPECT_EQ(m_double.Server().RequestCount(), 0u);

    std::string host;
    m_double.SetRoute(
        [](const std::string&, const Value&)
        {
            return Json(200, R"({"StreamDescription": {"StreamName": "events", "StreamStatus": "ACTIVE", )"
                             R"("HasMoreShards": false, "Shards": []}})");
        });
    KinesisSettings settings = Settings();
    settings.endpoint = "HTTP://LocalHost:" + std::to_string(port) + "#ignored";
    KinesisClient client(m_http, m_credentials, settings, [] { return NOW; });
    const auto result = Describe(client);
    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(result->error.Failed()) << result->error.Describe();
    const std::vector<ServerRequest> requests = m_double.Server().Requests();
    // The count is exactly one because the hostile endpoints before it sent nothing.
    ASSERT_EQ(requests.size(), 1u);
    ASSERT_NE(requests[0].Header("Host"), nullptr);
    EXPECT_EQ(*requests[0].Header("Host"), "localhost:" + std::to_string(port));
}

TEST_F(KinesisClientDoubleTest, LimitsAreCheckedBeforeSending)
{
    // A request that slipped through would come back as an HTTP error and not as INVALID_REQUEST,
    // so a missed limit fails the test in two ways.
    m_double.SetRoute([](const std::string&, const Value&) { return Json(500, ""); });
    auto withKey = [](std::string key) { return std::vector<KinesisRecord>{{"data", std::move(key), ""}}; };
    // Each "\xc3\xa9" is one character in two UTF-8 bytes. The limit of 256 for a partition key
    // counts characters, so this key is allowed although it has 512 bytes.
    std::string multibyte;
    for (int i = 0; i < 256; ++i)
    {
        multibyte += "\xc3\xa9";  // 256 characters, 512 bytes
    }
    struct Case
    {
        const char* name;
        std::string stream;
        std::vector<KinesisRecord> records;
    };
    // The partition key counts towards the size of a record: 1048575 bytes of data and 2 of key
    // make 1048577, one over 1 MiB. The hash key case is 2^128, the first value that no longer
    // fits.
    const Case refused[] = {
        {"no records", "events", {}},
        {"501 records", "events", MakeRecords(501, "x")},
        {"empty partition key", "events", withKey("")},
        {"257-character partition key", "events", withKey(std::string(257, 'k'))},
        {"bad explicit hash key", "events", {{"data", "k", "12x"}}},
        {"hash key above 2^128 - 1", "events", {{"data", "k", "340282366920938463463374607431768211456"}}},
        {"record over 1 MiB with its key", "events", {{std::string((1u << 20) - 1, 'd'), "kk", ""}}},
        {"request over 5 MiB", "events",
         std::vector<KinesisRecord>(
             6, KinesisRecord{std::string(1u << 19, 'd') + std::string(1u << 19, 'e'), "k", ""})},
        {"bad stream name", "events/../x", MakeRecords(1, "x")},
    };
    auto client = MakeClient();
    for (const Case& c : refused)
    {
        // The limits are tested twice: directly, where a non-empty text names the problem, and
        // through PutRecords(), which has to report the same refusal by way of its callback.
        EXPECT_FALSE(KinesisClient::CheckPutRecordsLimits(c.stream, c.records).empty()) << c.name;
        const auto result =
            Await<PutRecordsResult>(m_http, [&](auto done) { client.PutRecords(c.stream, c.records, done); });
        ASSERT_TRUE(result.has_value()) << c.name;
        EXPECT_EQ(result->error.kind, CloudErrorKind::INVALID_REQUEST) << c.name;
    }
    EXPECT_EQ(m_double.Server().RequestCount(), 0u);

    // The edges themselves are allowed.
    const Case allowed[] = {
        {"500 records", "events", MakeRecords(500, "x")},
        {"256 two-byte characters", "events", withKey(multibyte)},
        {"exactly 1 MiB with its key", "events", {{std::string((1u << 20) - 2, 'd'), "kk", "0"}}},
    };
    for (const Case& c : allowed)
    {
        EXPECT_EQ(KinesisClient::CheckPutRecordsLimits(c.stream, c.records), "") << c.name;
    }
}

TEST_F(KinesisClientDoubleTest, MissingCredentialsFailWithoutTraffic)
{
    m_double.SetRoute([](const std::string&, const Value&) { return Json(500, ""); });
    // With `fail` set there are no current credentials and fetching them fails too. The source's
    // own error kind and code have to reach the caller of PutRecords() unchanged.
    m_credentials.fail = true;
    auto client = MakeClient();
    const auto result = Put(client, MakeRecords(1, "x"));
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->error.kind, CloudErrorKind::NO_CREDENTIALS);
    EXPECT_EQ(result->error.code, "NotAuthorizedException");
    EXPECT_EQ(m_double.Server().RequestCount(), 0u);
}

// ---------------------------------------------------------------------------------------------
// Against kinesalite, the local Kinesis implementation from npm.

constexpr const char* STREAM = "guardline-test";

// Shares one kinesalite process among its tests, since starting one for each would be slow. The
// stream therefore keeps what earlier tests wrote, and a test must look for its own records rather
// than count what is there.
class KinesisClientPeerTest : public ::testing::Test
{
protected:
    // Runs once before the first test. Any reason for not having a peer ends up in s_unavailable,
    // which SetUp() turns into a skip; an early return leaves s_peer null.
    static void SetUpTestSuite()
    {
        s_unavailable = TestNet::KinesalitePeer::UnavailableReason();
        if (!s_unavailable.empty())
        {
            return;
        }
        s_peer = new TestNet::KinesalitePeer();
        if (!s_peer->Start())
        {
            s_unavailable = "kinesalite did not start: " + s_peer->Error();
        }
    }
    static void TearDownTestSuite()
    {
        // Deleting is right in each case: with a running peer, one that failed to start, or the
        // null pointer.
        delete s_peer;
        s_peer = nullptr;
    }

    void SetUp() override
    {
        // GTEST_SKIP leaves SetUp() here, and the test body does not run, so m_client may stay
        // empty and s_peer null.
        if (!s_unavailable.empty())
        {
            GTEST_SKIP() << s_unavailable;
        }
        KinesisSettings settings;
        settings.endpoint = s_peer->Url();
        settings.region = "us-east-1";
        // Built here and not in the constructor because the URL is known only once the peer runs;
        // hence the optional. No clock is passed, so these requests are signed with the client's
        // default one.
        m_client.emplace(m_http, m_credentials, settings);
    }

    KinesisClientPeerTest() : m_credentials(m_http) {}

    std::optional<DescribeStreamResult> Describe()
    {
        return Await<DescribeStreamResult>(m_http,
                                           [&](auto done) { m_client->DescribeStream(STREAM, done); });
    }

    std::optional<PutRecordsResult> Put(std::vector<KinesisRecord> records)
    {
        return Await<PutRecordsResult>(
            m_http, [&](auto done) { m_client->PutRecords(STREAM, std::move(records), done); });
    }

    std::optional<KinesisCallResult> Call(const std::string& operation, const Value& request)
    {
        return Await<KinesisCallResult>(m_http, [&](auto done) { m_client->Call(operation, request, done); });
    }

    // Every record of one shard, oldest first: (data, sequence number).
    std::vector<std::pair<std::string, std::string>> ReadShard(const std::string& shardId)
    {
        Value request = Value::MakeMap();
        request["StreamName"] = STREAM;
        request["ShardId"] = shardId;
        // TRIM_HORIZON starts at the oldest record the shard still holds, so records written
        // before this call are found.
        request["ShardIteratorType"] = "TRIM_HORIZON";
        const auto iterator = Call("GetShardIterator", request);
        EXPECT_TRUE(iterator.has_value() && !iterator->error.Failed());
        std::vector<std::pair<std::string, std::string>> records;
        // The ASSERT macros return without a value and cannot be used in a function that returns
        // one. So a failure is recorded and the function leaves by hand.
        if (!iterator || iterator->error.Failed())
        {
            return records;
        }
        // A copy, not a reference: Str() points into the answer, and the answers in the loop below
        // are gone at the end of each pass.
        std::string next = Str(iterator->answer, "ShardIterator");
        // An open shard keeps giving out a next iterator even when nothing is left to read, so the
        // empty batch below is the usual end. The limit of 20 pages bounds the loop if records
        // keep coming.
        for (int page = 0; page < 20 && !next.empty(); ++page)
        {
            Value get = Value::MakeMap();
            get["ShardIterator"] = next;
            get["Limit"] = 10000;
            const auto answer = Call("GetRecords", get);
            if (!answer || answer->error.Failed())
            {
                ADD_FAILURE() << "GetRecords failed";
                break;
            }
            const Value* list = answer->answer.Find("Records");
            if (list == nullptr || list->Size() == 0)
            {
                break;
            }
            for (const Value& record : *list->AsList())
            {
                // Data that cannot be decoded becomes a text that no test sends, so the search for
                // it fails with a clear message instead of reading an empty optional.
                records.emplace_back(engine::Base64Decode(Str(record, "Data")).value_or("<bad base64>"),
                                     Str(record, "SequenceNumber"));
            }
            next = Str(answer->answer, "NextShardIterator");
        }
        return records;
    }

    static std::string s_unavailable;
    static TestNet::KinesalitePeer* s_peer;

    engine::HttpClient m_http;
    TestCredentialsSource m_credentials;
    std::optional<KinesisClient> m_client;
};

std::string KinesisClientPeerTest::s_unavailable;
TestNet::KinesalitePeer* KinesisClientPeerTest::s_peer = nullptr;

TEST_F(KinesisClientPeerTest, DescribeStreamListsTwoShardsCoveringEveryHashKey)
{
    const auto result = Describe();
    ASSERT_TRUE(result.has_value());
    ASSERT_FALSE(result->error.Failed()) << result->error.Describe();
    EXPECT_EQ(result->streamStatus, "ACTIVE");
    ASSERT_EQ(result->shards.size(), 2u);
    using VXAnalytics::Cloud::ParseHashKey;
    // Start at 0, no gap or overlap between the two ranges, end at the maximum: together these
    // prove that any hash key belongs to exactly one shard.
    EXPECT_EQ(ParseHashKey(result->shards[0].startingHashKey), VXAnalytics::Cloud::HashKey{0});
    EXPECT_EQ(*ParseHashKey(result->shards[0].endingHashKey) + 1,
              *ParseHashKey(result->shards[1].startingHashKey));
    EXPECT_EQ(ParseHashKey(result->shards[1].endingHashKey), VXAnalytics::Cloud::MAX_HASH_KEY);
}

TEST_F(KinesisClientPeerTest, PutRecordsOfTwentyCanBeReadBack)
{
    std::vector<KinesisRecord> records = MakeRecords(20, R"({"test": "readback", "n": )");
    const auto result = Put(records);
    ASSERT_TRUE(result.has_value());
    ASSERT_FALSE(result->error.Failed()) << result->error.Describe();
    EXPECT_EQ(result->failedRecordCount, 0);
    ASSERT_EQ(result->records.size(), 20u);

    // Each record comes back from the shard it was reported on, with its sequence number.
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> shards;
    for (const auto& outcome : result->records)
    {
        ASSERT_TRUE(outcome.ok);
        // Each shard is read once and kept, so the loop that follows finds all the shards it asks
        // for already in the map.
        if (!shards.count(outcome.shardId))
        {
            shards[outcome.shardId] = ReadShard(outcome.shardId);
        }
    }
    for (std::size_t i = 0; i < records.size(); ++i)
    {
        const auto& stored = shards[result->records[i].shardId];
        // Searches for data and sequence number as a pair. The data alone would not show that the
        // number reported for this record is really the one it was stored under.
        const auto found = std::find(stored.begin(), stored.end(),
                                     std::make_pair(records[i].data, result->records[i].sequenceNumber));
        EXPECT_NE(found, stored.end()) << "record " << i;
    }
}

TEST_F(KinesisClientPeerTest, ExplicitHashKeysChooseTheShard)
{
    const auto description = Describe();
    ASSERT_TRUE(description.has_value() && !description->error.Failed());
    ASSERT_EQ(description->shards.size(), 2u);

    // Ending keys as the data-stream provider uses them, and the partition key's own hash.
    std::vector<KinesisRecord> records;
    // Even records take the end of the first range, odd ones that of the second. All share one
    // partition key, so if the explicit key were ignored they would land on the same shard and the
    // check would fail. Using the last key of a range also shows that the range includes its end.
    for (int i = 0; i < 10; ++i)
    {
        records.push_back(
            {"explicit-" + std::to_string(i), "partitionKey", description->shards[i % 2].endingHashKey});
    }
    records.push_back({"implicit", "some partition key", ""});
    const auto result = Put(records);
    ASSERT_TRUE(result.has_value());
    ASSERT_FALSE(result->error.Failed()) << result->error.Describe();
    for (int i = 0; i < 10; ++i)
    {
        EXPECT_EQ(result->records[i].shardId, description->shards[i % 2].shardId) << i;
    }
    // Without an explicit key, the shard is the one whose range holds MD5(partition key).
    const VXAnalytics::Cloud::HashKey hash = VXAnalytics::Cloud::PartitionKeyHash("some partition key");
    // With two adjoining shards it is enough to compare with the end of the first: a hash up to
    // and including that key belongs there, a larger one to the second.
    const bool inFirst = hash <= *VXAnalytics::Cloud::ParseHashKey(description->shards[0].endingHashKey);
    EXPECT_EQ(result->records[10].shardId, description->shards[inFirst ? 0 : 1].shardId);
}

TEST_F(KinesisClientPeerTest, UnknownStreamIsAServiceError)
{
    // The name is a valid one, so it passes the local checks and the refusal comes from the peer;
    // a bad name would end as INVALID_REQUEST.
    const auto result = Await<PutRecordsResult>(
        m_http, [&](auto done) { m_client->PutRecords("no-such-stream", MakeRecords(1, "x"), done); });
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->error.kind, CloudErrorKind::SERVICE);
    EXPECT_EQ(result->error.code, "ResourceNotFoundException");
    EXPECT_FALSE(result->error.retryable);
}

TEST_F(KinesisClientPeerTest, AStoppedPeerIsATransportFailure)
{
    // Has a peer of its own, because stopping the shared one would break the tests that run after
    // it.
    TestNet::KinesalitePeer peer;
    ASSERT_TRUE(peer.Start()) << peer.Error();
    KinesisSettings settings;
    settings.endpoint = peer.Url();
    KinesisClient client(m_http, m_credentials, settings);
    // Proves that endpoint, signature and stream are in order first, so the failure below can only
    // come from the stop.
    const auto before =
        Await<DescribeStreamResult>(m_http, [&](auto done) { client.DescribeStream(STREAM, done); });
    ASSERT_TRUE(before.has_value());
    EXPECT_FALSE(before->error.Failed()) << before->error.Describe();

    peer.Stop();
    const auto after = Await<PutRecordsResult>(
        m_http, [&](auto done) { client.PutRecords(STREAM, MakeRecords(3, "x"), done); });
    ASSERT_TRUE(after.has_value());
    EXPECT_EQ(after->error.kind, CloudErrorKind::TRANSPORT);
    EXPECT_TRUE(after->error.retryable);
    // No answer came back, so there is no status to report. Callers can tell by the 0 that the
    // service itself did not refuse the records.
    EXPECT_EQ(after->error.httpStatus, 0);
}

}  // namespace
