/*
 * Exercises the client that turns an identity pool id into short-lived cloud credentials, over
 * loopback HTTP and with a clock the tests set by hand. A test builds settings that point at the
 * double, fetches credentials through the fixture, then compares the result with the requests the
 * double recorded. A fetch takes two calls, one for an identity and one for its credentials, and
 * the double can fail either of them. Callbacks are delivered while the HTTP client is being
 * waited on, so no result can be read before that wait. After each test the fixture also checks
 * that no request carried a signature.
 */
#include "analytics/cloud/cognito_credentials.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "analytics/common/hostile_echoes.h"
#include "common/net/loopback_server.h"
#include "core/utils/json_serializer.h"

namespace
{

using TestNet::ServerRequest;
using TestNet::ServerResponse;
using VXAnalytics::Cloud::CloudErrorKind;
using VXAnalytics::Cloud::CognitoCredentials;
using VXAnalytics::Cloud::CognitoSettings;
using VXAnalytics::Cloud::CredentialsResult;
using VXCore::Utils::JsonSerializer;

constexpr const char* POOL_ID = "us-west-2:0a1b2c3d-4e5f-6789-abcd-ef0123456789";
// GetId hands this out and the credentials call demands it back, so a client that sent any other
// id would be refused.
constexpr const char* IDENTITY_ID = "us-west-2:11111111-2222-3333-4444-555555555555";
// The test clock starts here and the default expiration is 3600 s later, at 1700003600.
// Single-precision numbers of this size are 128 apart, which is why expirations are compared with
// a tolerance.
constexpr double START_TIME = 1700000000.0;

// A stand-in for the identity service: routes on the target header, refuses any signed call,
// hands out numbered credentials that expire an hour after the test clock's start, and can be
// told to fail one of the two calls in various ways.
class CognitoDouble
{
public:
    // BAD_JSON and WRONG_TYPES travel with status 200, so the client has to notice them in the
    // body. HUGE and DROP carry no service code at all.
    enum class Failure
    {
        NONE,
        NOT_AUTHORIZED,
        NOT_FOUND,
        TOO_MANY,
        INTERNAL,
        BAD_JSON,
        WRONG_TYPES,
        HUGE,
        DROP
    };

    CognitoDouble() : m_server([this](const ServerRequest& request) { return Handle(request); }) {}

    std::string Url() const { return m_server.Url("/"); }
    const TestNet::LoopbackServer& Server() const { return m_server; }

    // Atomic, because a test changes these while the server's handler may read them. A setting
    // stays in force until the test stores another.
    std::atomic<Failure> failGetId{Failure::NONE};
    std::atomic<Failure> failCredentials{Failure::NONE};
    // Sent with each set of credentials. Moving it between two fetches lets a test tell the
    // refreshed expiration from the first one.
    std::atomic<double> expiration{START_TIME + 3600.0};
    std::atomic<int> signedCalls{0};
    // Counts credentials actually handed out. Refused or failed calls don't use up a number, so
    // the first success is AKID1 whatever went before it.
    std::atomic<int> issued{0};

private:
    static ServerResponse Json(int status, std::string body)
    {
        ServerResponse response;
        response.status = status;
        response.headers = {{"Content-Type", "application/x-amz-json-1.1"}};
        response.body = std::move(body);
        return response;
    }

    // Returns nullopt for NONE, which tells Handle to go on to its normal answer.
    static std::optional<ServerResponse> FailureResponse(Failure failure)
    {
        switch (failure)
        {
            case Failure::NONE:
                return std::nullopt;
            case Failure::NOT_AUTHORIZED:
                return Json(
                    400,
                    R"({"__type": "NotAuthorizedException", "message": "Unauthenticated access is not supported"})");
            case Failure::NOT_FOUND:
                return Json(
                    400,
                    R"({"__type": "com.amazonaws.cognito#ResourceNotFoundException", "message": "Identity not found"})");
            case Failure::TOO_MANY:
                return Json(400, R"({"__type": "TooManyRequestsException", "Message": "Rate exceeded"})");
            case Failure::INTERNAL:
                return Json(500, R"({"__type": "InternalErrorException", "message": "oops"})");
            case Failure::BAD_JSON:
                // The text stops right after the colon, so decoding fails although the status
                // reports success.
                return Json(200, R"({"IdentityId": )");
            case Failure::WRONG_TYPES:
                // Well-formed JSON in which each member has the wrong type, so only a check of the
                // types can reject it.
                return Json(
                    200,
                    R"({"IdentityId": 7, "Credentials": {"AccessKeyId": 1, "SecretKey": [], "SessionToken": {}, "Expiration": "soon"}})");
            case Failure::HUGE:
                // 5 << 20 is 5,242,880 spaces. The test expects this to be retryable, unlike
                // truncated JSON, so it must not end up being judged as a malformed answer.
                return Json(200, std::string(5u << 20, ' '));
            case Failure::DROP:
            {
                ServerResponse response;
                response.drop = true;
                return response;
            }
        }
        return std::nullopt;
    }

    ServerResponse Handle(const ServerRequest& request)
    {
        // Checked before the target and the body, so a signed request is counted whichever
        // operation it names and however broken it is.
        if (request.Header("Authorization") != nullptr)
        {
            ++signedCalls;
            return Json(400, R"({"__type": "UnexpectedSignature"})");
        }
        const std::string* target = request.Header("X-Amz-Target");
        bool ok = false;
        const VXCore::Utils::Value body = JsonSerializer::JsonDecode(request.body, ok);
        if (target == nullptr || !ok)
        {
            return Json(400, R"({"__type": "SerializationException"})");
        }
        if (*target == "AWSCognitoIdentityService.GetId")
        {
            // A configured failure wins over the check of the pool id, so it shows up for any
            // decodable GetId request.
            if (auto failure = FailureResponse(failGetId.load()))
            {
                return *failure;
            }
            // Find gives null for an absent member, so a body without the pool id is refused like
            // one with the wrong id.
            const std::string* pool =
                body.Find("IdentityPoolId") ? body.Find("IdentityPoolId")->AsString() : nullptr;
            if (pool == nullptr || *pool != POOL_ID)
            {
                return Json(400, R"({"__type": "ResourceNotFoundException", "message": "no such pool"})");
            }
            return Json(200, std::string(R"({"IdentityId": ")") + IDENTITY_ID + "\"}");
        }
        if (*target == "AWSCognitoIdentityService.GetCredentialsForIdentity")
        {
            if (auto failure = FailureResponse(failCredentials.load()))
            {
                return *failure;
            }
            const std::string* id = body.Find("IdentityId") ? body.Find("IdentityId")->AsString() : nullptr;
            if (id == nullptr || *id != IDENTITY_ID)
            {
                // A saved identity that the service no longer knows gets this same answer, which
                // the test of a vanished identity relies on.
                return Json(400,
                            R"({"__type": "ResourceNotFoundException", "message": "Identity not found"})");
            }
            const int n = ++issued;
            // Epoch seconds with a fraction, as the service writes them.
            return Json(200, std::string(R"({"IdentityId": ")") + IDENTITY_ID +
                                 R"(", "Credentials": {"AccessKeyId": "AKID)" + std::to_string(n) +
                                 R"(", "SecretKey": "secret-)" + std::to_string(n) +
                                 R"(", "SessionToken": "token-)" + std::to_string(n) +
                                 R"(", "Expiration": )" + std::to_string(expiration.load()) + "}}");
        }
        return Json(400, R"({"__type": "UnknownOperationException"})");
    }

    // Declared last, so it is built after the atomics its handler uses and destroyed before them.
    TestNet::LoopbackServer m_server;
};

// Each client is a local of its test, so it is gone before the HTTP client and the clock it was
// given are destroyed.
class CognitoCredentialsTest : public ::testing::Test
{
protected:
    CognitoSettings Settings() const
    {
        CognitoSettings settings;
        settings.identityPoolId = POOL_ID;
        settings.endpoint = m_double.Url();
        // Half of the 10 s the tests wait, so a single stalled request times out while the test is
        // still waiting and ends as a reported error.
        settings.timeoutSeconds = 5.0;
        return settings;
    }

    std::unique_ptr<CognitoCredentials> Make(CognitoSettings settings)
    {
        // The clock is a lambda that reads m_now at each call, so assigning m_now moves time for a
        // client that already exists.
        return std::make_unique<CognitoCredentials>(m_http, std::move(settings), [this] { return m_now; });
    }

    // Asks for credentials and waits (bounded) for the answer.
    std::optional<CredentialsResult> Fetch(CognitoCredentials& credentials)
    {
        // Stays empty if no answer came, which is different from an answer that holds an error.
        std::optional<CredentialsResult> result;
        credentials.GetCredentials([&result](const CredentialsResult& r) { result = r; });
        // Holds for cached and refused requests too: the callback must not run before
        // GetCredentials has returned.
        EXPECT_FALSE(result.has_value()) << "answered inside the call";
        m_http.WaitIdle(10.0);
        return result;
    }

    void TearDown() override
    {
        // Runs after each test, so it covers refreshes and failed fetches as well as the plain
        // path.
        EXPECT_EQ(m_double.signedCalls.load(), 0) << "an Authorization header was sent";
    }

    // Decimal numbers come through the JSON reader in single precision; the client rounds the
    // expiration down by up to 256 s (two steps at this magnitude) rather than ever up.
    static void ExpectExpiresNoLaterThan(double reported, double sent)
    {
        // With 1700003600 sent, anything from 1700003344 to 1700003600 passes. A later time would
        // fail, since the client would then trust credentials that have already expired.
        EXPECT_LE(reported, sent);
        EXPECT_GE(reported, sent - 256.0);
    }

    double m_now = START_TIME;
    CognitoDouble m_double;
    engine::HttpClient m_http;
};

// The service's free text, whatever it echoes in whatever shape, is never kept: an error says the
// status, the answer's length and the service's code.
TEST_F(CognitoCredentialsTest, ErrorsKeepTheStatusLengthAndCodeButNoTextOfTheAnswer)
{
    for (const auto& [shape, text] : AnalyticsTest::HostileEchoes(POOL_ID))
    {
        SCOPED_TRACE(shape);
        // The text goes in as it is, so body.size() below is the exact number of bytes sent.
        const std::string body = R"({"__type": "NotAuthorizedException", "message": ")" + text + "\"}";
        // A server of its own for each shape. The handler captures body by reference, which works
        // because body is declared first and outlives the server.
        TestNet::LoopbackServer hostile(
            [&](const ServerRequest&)
            {
                ServerResponse response;
                response.status = 400;
                response.body = body;
                return response;
            });
        CognitoSettings settings = Settings();
        settings.endpoint = hostile.Url("/");
        auto credentials = Make(settings);
        const auto result = Fetch(*credentials);
        ASSERT_TRUE(result.has_value());
        // Compares the whole description, so a single extra word taken from the answer would fail.
        // A 120-byte body gives "HTTP 400, 120 bytes" at the end.
        EXPECT_EQ(result->error.Describe(), "no credentials (HTTP 400) NotAuthorizedException: HTTP 400, " +
                                                std::to_string(body.size()) + " bytes");
    }
}

TEST_F(CognitoCredentialsTest, GetsAnIdentityThenCredentialsAndCachesThem)
{
    auto credentials = Make(Settings());
    const auto first = Fetch(*credentials);
    ASSERT_TRUE(first.has_value());
    ASSERT_FALSE(first->error.Failed()) << first->error.Describe();
    EXPECT_EQ(first->credentials.accessKeyId, "AKID1");
    EXPECT_EQ(first->credentials.secretKey, "secret-1");
    EXPECT_EQ(first->credentials.sessionToken, "token-1");
    ExpectExpiresNoLaterThan(first->credentials.expiration, START_TIME + 3600.0);
    EXPECT_EQ(credentials->IdentityId(), IDENTITY_ID);

    const auto requests = m_double.Server().Requests();
    // Must hold before the requests are indexed. The order matters too, as the credentials call
    // needs the identity returned by GetId.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(*requests[0].Header("X-Amz-Target"), "AWSCognitoIdentityService.GetId");
    EXPECT_EQ(*requests[1].Header("X-Amz-Target"), "AWSCognitoIdentityService.GetCredentialsForIdentity");
    for (const auto& request : requests)
    {
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(*request.Header("Content-Type"), "application/x-amz-json-1.1");
    }

    // Still fresh: answered from the cache (through Poll, not inside the call), no traffic.
    m_now += 1000.0;
    // Even with the expiration rounded down by 256 s, 2344 s are left, far more than the 300 s
    // refresh margin.
    const auto cached = Fetch(*credentials);
    ASSERT_TRUE(cached.has_value());
    EXPECT_EQ(cached->credentials.accessKeyId, "AKID1");
    EXPECT_EQ(m_double.Server().RequestCount(), 2u);
}

// The three calls are made before anything is waited on, so the second and third arrive while the
// first fetch is under way and have to join it.
TEST_F(CognitoCredentialsTest, ConcurrentRequestsShareOneFetch)
{
    auto credentials = Make(Settings());
    int answers = 0;
    for (int i = 0; i < 3; ++i)
    {
        credentials->GetCredentials(
            [&answers](const CredentialsResult& result)
            {
                EXPECT_EQ(result.credentials.accessKeyId, "AKID1");
                ++answers;
            });
    }
    EXPECT_TRUE(credentials->Fetching());
    ASSERT_TRUE(m_http.WaitIdle(10.0));
    EXPECT_EQ(answers, 3);
    // One GetId and one credentials call. Separate fetches would have made six requests.
    EXPECT_EQ(m_double.Server().RequestCount(), 2u);
}

TEST_F(CognitoCredentialsTest, RefreshesWithinTheMarginAndKeepsTheIdentity)
{
    auto credentials = Make(Settings());
    const auto first = Fetch(*credentials);
    ASSERT_TRUE(first.has_value());
    // Taken from the client's rounded figure, not from the value sent: the steps of one second
    // around the margin would be lost in a rounding of up to 256 s.
    const double expiry = first->credentials.expiration;
    // Affects the next issue of credentials, not the cached ones, so the first expiry still
    // decides when the refresh is due.
    m_double.expiration = START_TIME + 7200.0;

    // 301 s before expiry: still outside the 300 s margin.
    m_now = expiry - 301.0;
    EXPECT_TRUE(credentials->CurrentCredentials().has_value());
    EXPECT_EQ(Fetch(*credentials)->credentials.accessKeyId, "AKID1");

    // 299 s before expiry: refreshed, with only the credentials call (the identity is cached).
    m_now = expiry - 299.0;
    EXPECT_FALSE(credentials->CurrentCredentials().has_value());
    const auto refreshed = Fetch(*credentials);
    ASSERT_TRUE(refreshed.has_value());
    EXPECT_EQ(refreshed->credentials.accessKeyId, "AKID2");
    ExpectExpiresNoLaterThan(refreshed->credentials.expiration, START_TIME + 7200.0);
    const auto requests = m_double.Server().Requests();
    // Two requests from the first fetch plus one for the refresh. A fourth would mean the identity
    // had been asked for again.
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(*requests[2].Header("X-Amz-Target"), "AWSCognitoIdentityService.GetCredentialsForIdentity");
}

TEST_F(CognitoCredentialsTest, AFailedRefreshFallsBackToCredentialsThatStillWork)
{
    auto credentials = Make(Settings());
    const auto first = Fetch(*credentials);
    ASSERT_TRUE(first.has_value());
    const double expiry = first->credentials.expiration;
    m_double.failCredentials = CognitoDouble::Failure::INTERNAL;

    m_now = expiry - 100.0;  // due for refresh, not yet expired
    // With 100 s left the client is inside the 300 s margin and tries to refresh. That fails, and
    // the caller gets the old credentials with no error.
    const auto stillValid = Fetch(*credentials);
    ASSERT_TRUE(stillValid.has_value());
    EXPECT_FALSE(stillValid->error.Failed());
    EXPECT_EQ(stillValid->credentials.accessKeyId, "AKID1");

    m_now = expiry + 1.0;  // expired: the failure now reaches the caller
    const auto expired = Fetch(*credentials);
    ASSERT_TRUE(expired.has_value());
    EXPECT_EQ(expired->error.kind, CloudErrorKind::NO_CREDENTIALS);
    EXPECT_EQ(expired->error.code, "InternalErrorException");
    // Expired credentials must not come along with the error.
    EXPECT_TRUE(expired->credentials.Empty());
}

TEST_F(CognitoCredentialsTest, FailuresAreReportedWithCodeAndRetryFlag)
{
    using Failure = CognitoDouble::Failure;
    struct Case
    {
        const char* name;
        bool inGetId;
        Failure failure;
        const char* code;
        bool retryable;
    };
    // Throttling, a server error, an oversized answer and a lost connection may pass, so they are
    // retryable. A refusal or a malformed answer is not. The code is empty where the service
    // supplied none.
    const Case cases[] = {
        {"pool refuses unauthenticated", true, Failure::NOT_AUTHORIZED, "NotAuthorizedException", false},
        {"throttled", true, Failure::TOO_MANY, "TooManyRequestsException", true},
        {"server error", false, Failure::INTERNAL, "InternalErrorException", true},
        {"truncated JSON", true, Failure::BAD_JSON, "", false},
        {"wrong member types", false, Failure::WRONG_TYPES, "", false},
        {"huge answer", false, Failure::HUGE, "", true},
        {"connection dropped", true, Failure::DROP, "", true},
    };
    for (const Case& c : cases)
    {
        // Both switches are set on each turn, so the failure of the previous case does not linger.
        // A failure in the second call leaves GetId working.
        m_double.failGetId = c.inGetId ? c.failure : Failure::NONE;
        m_double.failCredentials = c.inGetId ? Failure::NONE : c.failure;
        // A new client for each case, so no identity or credentials are cached from the one
        // before.
        auto credentials = Make(Settings());
        const auto result = Fetch(*credentials);
        ASSERT_TRUE(result.has_value()) << c.name;
        EXPECT_EQ(result->error.kind, CloudErrorKind::NO_CREDENTIALS) << c.name;
        EXPECT_EQ(result->error.code, c.code) << c.name;
        EXPECT_EQ(result->error.retryable, c.retryable) << c.name << ": " << result->error.Describe();
        EXPECT_TRUE(result->credentials.Empty()) << c.name;
        EXPECT_FALSE(credentials->CurrentCredentials().has_value()) << c.name;
    }
}

TEST_F(CognitoCredentialsTest, AVanishedSavedIdentityIsReplacedOnTheNextAttempt)
{
    CognitoSettings settings = Settings();
    // The double knows just IDENTITY_ID, so the credentials call with this saved id is refused,
    // and the client must forget it.
    settings.identityId = "us-west-2:99999999-0000-0000-0000-000000000000";
    auto credentials = Make(settings);
    const auto first = Fetch(*credentials);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->error.code, "ResourceNotFoundException");
    EXPECT_TRUE(credentials->IdentityId().empty());

    const auto second = Fetch(*credentials);
    ASSERT_TRUE(second.has_value());
    EXPECT_FALSE(second->error.Failed()) << second->error.Describe();
    EXPECT_EQ(credentials->IdentityId(), IDENTITY_ID);
    const auto requests = m_double.Server().Requests();
    // The refused credentials call, then GetId, then the credentials call that succeeds. GetId at
    // index 1 shows that the first attempt trusted the saved id.
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(*requests[1].Header("X-Amz-Target"), "AWSCognitoIdentityService.GetId");
}

TEST_F(CognitoCredentialsTest, InvalidPoolIdsAreRefusedWithoutTraffic)
{
    // Empty, without a colon, in upper case, with a space in the region, and with an extra group
    // at the end.
    for (const char* pool : {"", "no-colon", "us-west-2:UPPERCASE", "us west:abc",
                             "us-west-2:0a1b2c3d-4e5f-6789-abcd-ef0123456789-0000000000000000"})
    {
        EXPECT_FALSE(CognitoCredentials::IsValidIdentityPoolId(pool)) << pool;
        CognitoSettings settings = Settings();
        settings.identityPoolId = pool;
        auto credentials = Make(settings);
        const auto result = Fetch(*credentials);
        ASSERT_TRUE(result.has_value()) << pool;
        EXPECT_EQ(result->error.kind, CloudErrorKind::NO_CREDENTIALS) << pool;
    }
    // Shows that the check does accept a proper id, so the refusals above mean something.
    EXPECT_TRUE(CognitoCredentials::IsValidIdentityPoolId(POOL_ID));
    EXPECT_EQ(m_double.Server().RequestCount(), 0u);
}

TEST_F(CognitoCredentialsTest, AnswersAfterDestructionAreIgnored)
{
    // Lives outside the inner block, so a callback that did run late would still have a valid
    // variable to set.
    bool called = false;
    {
        auto credentials = Make(Settings());
        credentials->GetCredentials([&called](const CredentialsResult&) { called = true; });
    }
    // The client is already destroyed with its fetch unfinished. Waiting gives the outstanding
    // answer its chance to arrive.
    m_http.WaitIdle(10.0);
    EXPECT_FALSE(called);
}

}  // namespace
