#include "analytics/cloud/game_analytics_client.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <regex>
#include <set>
#include <string>

#include "analytics/common/hostile_echoes.h"
#include "common/net/loopback_server.h"
#include "core/utils/compression.h"
#include "core/utils/json_serializer.h"
#include "engine/net/crypto.h"

namespace
{

using TestNet::ServerRequest;
using TestNet::ServerResponse;
using VXAnalytics::Cloud::CloudErrorKind;
using VXAnalytics::Cloud::GaInitResult;
using VXAnalytics::Cloud::GameAnalyticsClient;
using VXAnalytics::Cloud::GameAnalyticsSettings;
using VXAnalytics::Cloud::GaProgressionStatus;
using VXAnalytics::Cloud::GaSession;
using VXAnalytics::Cloud::GaSubmitResult;
using VXCore::Utils::JsonSerializer;
using VXCore::Utils::Value;

// Both ends use this pair: Settings() hands it to the client, and CollectorDouble expects the game
// key in the path and signs with the secret. A test that changes one end gets a refusal.
constexpr const char* GAME_KEY = "5c6bcb5402204249437fb5a7a80a4959";
constexpr const char* SECRET_KEY = "16cc472e91296c839529e85491535e7e48899a1d";
// The quarter second matters for the uncorrected clock: ClientTs() must then give 1700000000, the
// fraction cut off.
constexpr double CLIENT_NOW = 1700000000.25;
constexpr int64_t SERVER_TS = 1700000600;  // the server runs ten minutes ahead of us

// Folds three cases into one empty string: key missing, member not a string, and string empty.
// Callers can thus test required fields with empty() alone. The reference points into `object`
// unless it is the static fallback, so the object has to outlive it.
const std::string& Str(const Value& object, std::string_view key)
{
    static const std::string s_empty;
    const Value* member = object.Find(key);
    return member != nullptr && member->AsString() != nullptr ? *member->AsString() : s_empty;
}

ServerResponse Answer(int status, std::string body)
{
    ServerResponse response;
    response.status = status;
    response.headers = {{"Content-Type", "application/json"}};
    response.body = std::move(body);
    return response;
}

// A collector stand-in: checks the key in the path, recomputes the signature over the raw bytes
// (401 on mismatch), gunzips when told to, validates the shared fields of every event and keeps
// what it accepted. Override() replaces the answer once the request is verified.
class CollectorDouble
{
public:
    // The handler captures `this`, which ties the object to its address and makes the member order
    // below matter.
    CollectorDouble() : m_server([this](const ServerRequest& request) { return Handle(request); }) {}

    std::string BaseUrl() const { return m_server.Url(""); }
    const TestNet::LoopbackServer& Server() const { return m_server; }

    std::vector<Value> AcceptedEvents()
    {
        std::lock_guard lock(m_mutex);
        return m_events;
    }
    std::vector<std::string> Problems()
    {
        std::lock_guard lock(m_mutex);
        return m_problems;
    }

    // Answers every verified request with `answer` from now on (nullopt: the normal answers).
    void Override(std::optional<ServerResponse> answer)
    {
        std::lock_guard lock(m_mutex);
        m_override = std::move(answer);
    }

    std::atomic<bool> enabled{true};

private:
    // Takes m_mutex itself, and std::mutex is not recursive, so Handle() must not hold the lock
    // when it calls this. The text is recorded as well as sent, which lets a test find out
    // afterwards that a request was malformed.
    ServerResponse Problem(int status, std::string what)
    {
        std::lock_guard lock(m_mutex);
        m_problems.push_back(what);
        return Answer(status, R"([{"errors": [{"error_type": "validation", "path": "/"}], "reason": ")" +
                                  what + "\"}]");
    }

    ServerResponse Handle(const ServerRequest& request)
    {
        const std::string prefix = std::string("/v2/") + GAME_KEY + "/";
        if (request.method != "POST" || request.path.rfind(prefix, 0) != 0)
        {
            return Problem(404, "wrong path " + request.path);
        }
        // The signature covers the bytes as sent, so it is checked before any unpacking: with gzip
        // on, the HMAC is over the compressed body. A mismatch answers 401 without an entry in
        // m_problems, since a wrong secret is something a test provokes on purpose.
        const std::string* signature = request.Header("Authorization");
        if (signature == nullptr ||
            *signature != engine::Base64Encode(engine::HmacSha256(SECRET_KEY, request.body)))
        {
            return Answer(401, "");
        }
        std::string json = request.body;
        if (const std::string* encoding = request.Header("Content-Encoding"); encoding && *encoding == "gzip")
        {
            auto inflated = VXCore::Utils::Compression::GZipDecompress(request.body);
            if (!inflated)
            {
                return Problem(400, "not gzip");
            }
            json = *inflated;
        }
        if (request.Header("Content-Type") == nullptr ||
            *request.Header("Content-Type") != "application/json")
        {
            return Problem(400, "content type");
        }
        bool ok = false;
        const Value body = JsonSerializer::JsonDecode(json, ok);
        if (!ok)
        {
            return Problem(400, "bad JSON");
        }
        const std::string route = request.path.substr(prefix.size());
        {
            // Checked after signature, encoding, content type and JSON, so a canned answer cannot
            // hide a badly formed request. The inner scope releases the lock before the route
            // checks, whose Problem() calls lock it again.
            std::lock_guard lock(m_mutex);
            if (m_override)
            {
                return *m_override;
            }
        }
        if (route == "init")
        {
            if (Str(body, "platform").empty() || Str(body, "os_version").empty() ||
                Str(body, "sdk_version").empty())
            {
                return Problem(400, "init fields");
            }
            return Answer(200, std::string(R"({"enabled": )") + (enabled ? "true" : "false") +
                                   R"(, "server_ts": )" + std::to_string(SERVER_TS) + R"(, "flags": []})");
        }
        if (route != "events" || !body.IsList() || body.Size() == 0)
        {
            return Problem(400, "events must be a non-empty array");
        }
        static const std::regex s_uuid("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$");
        static const std::set<std::string> s_platforms = {"android", "ios",     "linux",
                                                          "windows", "mac_osx", "webgl"};
        // The whole batch is checked before anything is stored, so one bad event refuses all of
        // them and m_events never holds part of a batch.
        for (const Value& event : *body.AsList())
        {
            const Value* ts = event.Find("client_ts");
            const Value* num = event.Find("session_num");
            // A session_num that is absent or not an integer counts as 0 and fails the "at least
            // 1" test. The device limit of 64 is what forces the client to shorten the 80
            // characters that Session() supplies; sent as they are, they would end in a 400.
            if (event.Find("v") == nullptr || event.Find("v")->AsInt() != 2 ||
                Str(event, "user_id").empty() || ts == nullptr || !ts->AsInt64() || num == nullptr ||
                num->AsInt().value_or(0) < 1 || !std::regex_match(Str(event, "session_id"), s_uuid) ||
                !s_platforms.count(Str(event, "platform")) || Str(event, "device").size() > 64 ||
                Str(event, "category").empty())
            {
                return Problem(400, "shared fields");
            }
        }
        std::lock_guard lock(m_mutex);
        for (const Value& event : *body.AsList())
        {
            m_events.push_back(event);
        }
        return Answer(200, "");
    }

    std::mutex m_mutex;
    std::optional<ServerResponse> m_override;
    std::vector<Value> m_events;
    std::vector<std::string> m_problems;
    // Declared last so that it is built after the mutex, override and lists its handler uses, and
    // destroyed before them. Moved further up, a request could reach members that are not yet
    // built or already gone.
    TestNet::LoopbackServer m_server;
};

class GameAnalyticsClientTest : public ::testing::Test
{
protected:
    // The base URL carries the port of this test's own server, so settings cannot be shared
    // between fixtures. The timeout of 5 seconds is shorter than the 10.0 that Init() and Send()
    // wait, which leaves a stalled request time to report its failure.
    GameAnalyticsSettings Settings(bool gzip = true) const
    {
        GameAnalyticsSettings settings;
        settings.gameKey = GAME_KEY;
        settings.secretKey = SECRET_KEY;
        settings.baseUrl = m_double.BaseUrl();
        settings.gzip = gzip;
        settings.timeoutSeconds = 5.0;
        return settings;
    }

    GaSession Session() const
    {
        GaSession session;
        session.userId = "user-1";
        session.sessionId = "de305d54-75b4-431b-adb2-eb6b9e546014";
        session.sessionNum = 3;
        session.device = std::string(80, 'd');  // cut to 64
        return session;
    }

    // The callback writes into a local, so the wait has to cover the whole call. If no callback
    // came in time the optional stays empty, which the tests catch with has_value() before they
    // look inside.
    std::optional<GaInitResult> Init(GameAnalyticsClient& client)
    {
        std::optional<GaInitResult> result;
        client.Init(Session(), [&result](const GaInitResult& r) { result = r; });
        m_http.WaitIdle(10.0);
        return result;
    }

    std::optional<GaSubmitResult> Send(GameAnalyticsClient& client, const Value& events)
    {
        std::optional<GaSubmitResult> result;
        client.SendEvents(events, [&result](const GaSubmitResult& r) { result = r; });
        // The answer must not be delivered from within SendEvents(), not even for a batch refused
        // locally. Callers may therefore rely on their own code after the call running first.
        EXPECT_FALSE(result.has_value());
        m_http.WaitIdle(10.0);
        return result;
    }

    double m_now = CLIENT_NOW;
    CollectorDouble m_double;
    engine::HttpClient m_http;
};

TEST_F(GameAnalyticsClientTest, InitCorrectsTheClockAndSignedEventsAreAccepted)
{
    for (bool gzip : {true, false})
    {
        GameAnalyticsClient client(m_http, Settings(gzip), [this] { return m_now; });
        const auto init = Init(client);
        ASSERT_TRUE(init.has_value());
        ASSERT_FALSE(init->error.Failed()) << init->error.Describe();
        EXPECT_TRUE(init->enabled);
        EXPECT_EQ(init->serverTs, SERVER_TS);
        EXPECT_TRUE(client.Initialised());
        EXPECT_EQ(client.ClientTs(), SERVER_TS);
        // Time passes on the local clock only. The corrected time has to follow it from the
        // server's value: 1700000600 at init, 1700000630 now, which is also the client_ts expected
        // in the stored events.
        m_now += 30.0;
        EXPECT_EQ(client.ClientTs(), SERVER_TS + 30);

        Value events = Value::MakeList();
        // The parts are joined with colons behind the status, giving
        // "Complete:Level_3:Stage_2:Level_Progress". The last two arguments are score 0 and
        // attempt 2; the zero checks that a score is judged by its presence, not by its value.
        events.Push(*client.ProgressionEvent(Session(), GaProgressionStatus::COMPLETE, "Level_3", "Stage_2",
                                             "Level_Progress", 0, 2));
        events.Push(*client.DesignEvent(Session(), "Ad:Shown:Interstitial", 1.5));
        const auto sent = Send(client, events);
        ASSERT_TRUE(sent.has_value());
        EXPECT_FALSE(sent->error.Failed()) << sent->error.Describe();

        // The list also holds the init requests, so the events request of this pass is the last
        // entry. The Content-Encoding header has to be present exactly when gzip was asked for.
        const auto requests = m_double.Server().Requests();
        const auto& last = requests.back();
        EXPECT_EQ(last.Header("Content-Encoding") != nullptr, gzip);
        EXPECT_EQ(last.path, std::string("/v2/") + GAME_KEY + "/events");
        m_now = CLIENT_NOW;
    }
    const auto accepted = m_double.AcceptedEvents();
    ASSERT_EQ(accepted.size(), 4u);
    const Value& progression = accepted[0];
    EXPECT_EQ(Str(progression, "category"), "progression");
    EXPECT_EQ(Str(progression, "event_id"), "Complete:Level_3:Stage_2:Level_Progress");
    EXPECT_EQ(progression.Find("score")->AsInt(), 0);  // a score of 0 is a score
    EXPECT_EQ(progression.Find("attempt_num")->AsInt(), 2);
    EXPECT_EQ(progression.Find("client_ts")->AsInt64(), SERVER_TS + 30);
    EXPECT_EQ(progression.Find("session_num")->AsInt(), 3);
    EXPECT_EQ(Str(progression, "device").size(), 64u);
    EXPECT_EQ(Str(accepted[1], "event_id"), "Ad:Shown:Interstitial");
    EXPECT_EQ(accepted[1].Find("value")->AsDouble(), 1.5);
    EXPECT_TRUE(m_double.Problems().empty());
}

TEST_F(GameAnalyticsClientTest, ABadSecretIsRefusedAndNeverEchoed)
{
    GameAnalyticsSettings settings = Settings();
    settings.secretKey = "not-the-secret-key";
    GameAnalyticsClient client(m_http, settings, [this] { return m_now; });
    const auto init = Init(client);
    ASSERT_TRUE(init.has_value());
    EXPECT_EQ(init->error.kind, CloudErrorKind::SERVICE);
    EXPECT_EQ(init->error.code, "401");
    EXPECT_FALSE(init->error.retryable);
    EXPECT_EQ(init->error.Describe().find("not-the-secret-key"), std::string::npos);
    EXPECT_FALSE(client.Initialised());
    // After a failed init no offset may be applied, so the plain local clock is what remains.
    EXPECT_EQ(client.ClientTs(), static_cast<int64_t>(CLIENT_NOW));  // uncorrected
}

// The collector's text, whatever it echoes in whatever shape, is never kept: an error says the
// status and the answer's length.
TEST_F(GameAnalyticsClientTest, ErrorsKeepTheStatusAndLengthButNoTextOfTheAnswer)
{
    for (const auto& [shape, text] : AnalyticsTest::HostileEchoes(SECRET_KEY))
    {
        SCOPED_TRACE(shape);
        // The two statuses take different routes through the classification: 400 becomes a service
        // error carrying "400" as its code, while 500 becomes an HTTP error without one.
        for (const int status : {400, 500})
        {
            const std::string body =
                R"([{"errors": [{"error_type": "not_in_range", "message": ")" + text + R"("}]}])";
            m_double.Override(Answer(status, body));
            GameAnalyticsClient client(m_http, Settings(), [this] { return m_now; });
            const auto init = Init(client);
            m_double.Override(std::nullopt);
            ASSERT_TRUE(init.has_value());
            // For a 400 answer of 120 bytes the full text would be "service (HTTP 400) 400: HTTP
            // 400, 120 bytes". Comparing the whole string, rather than searching it for the
            // secret, also catches echoes that were escaped or cut up.
            const std::string expected = status == 400 ? "service (HTTP 400) 400: " : "http (HTTP 500): ";
            EXPECT_EQ(init->error.Describe(), expected + "HTTP " + std::to_string(status) + ", " +
                                                  std::to_string(body.size()) + " bytes");
        }
    }
}

TEST_F(GameAnalyticsClientTest, HostileOrFailingAnswersAreContained)
{
    struct Case
    {
        const char* name;
        ServerResponse answer;
        CloudErrorKind kind;
        const char* code;
        bool retryable;
    };
    ServerResponse dropped;
    dropped.drop = true;
    // The 200 answers show that the status alone does not make an init succeed: a wrong type or a
    // missing server_ts is a bad answer. The 5 MiB body (5u << 20 is 5242880 bytes) must count as
    // a transport failure, like a dropped connection, and these two are the retryable cases. A 500
    // is not retryable here.
    const Case cases[] = {
        {"validation error", Answer(400, R"([{"errors": [{"error_type": "not_in_range"}]}])"),
         CloudErrorKind::SERVICE, "400", false},
        {"server error", Answer(500, "oops"), CloudErrorKind::HTTP, "", false},
        {"not JSON", Answer(200, "<html>"), CloudErrorKind::BAD_ANSWER, "", false},
        {"wrong types", Answer(200, R"({"enabled": "yes", "server_ts": "now"})"), CloudErrorKind::BAD_ANSWER,
         "", false},
        {"missing server time", Answer(200, R"({"enabled": true})"), CloudErrorKind::BAD_ANSWER, "", false},
        {"huge answer", Answer(200, std::string(5u << 20, 'x')), CloudErrorKind::TRANSPORT, "", true},
        {"no answer at all", dropped, CloudErrorKind::TRANSPORT, "", true},
    };
    for (const Case& c : cases)
    {
        m_double.Override(c.answer);
        GameAnalyticsClient client(m_http, Settings(), [this] { return m_now; });
        const auto init = Init(client);
        m_double.Override(std::nullopt);
        ASSERT_TRUE(init.has_value()) << c.name;
        EXPECT_EQ(init->error.kind, c.kind) << c.name << ": " << init->error.Describe();
        EXPECT_EQ(init->error.code, c.code) << c.name;
        EXPECT_EQ(init->error.retryable, c.retryable) << c.name;
        // A refused answer must leave no half-done state behind, even when it had status 200 and a
        // valid `enabled`.
        EXPECT_FALSE(client.Initialised()) << c.name;
    }
}

TEST_F(GameAnalyticsClientTest, EventsAreBuiltOnlyWhenValid)
{
    GameAnalyticsClient client(m_http, Settings(), [this] { return m_now; });
    const GaSession session = Session();
    using S = GaProgressionStatus;
    struct Case
    {
        S status;
        const char* p1;
        const char* p2;
        const char* p3;
        std::optional<int> score;
        const char* expectedId;  // nullptr: refused
    };
    // One character over the 64 a part may have. It is a named variable because the table keeps a
    // raw pointer from c_str(), which must stay valid through the loop.
    const std::string longPart(65, 'a');
    const Case cases[] = {
        {S::START, "Level_1", "", "", std::nullopt, "Start:Level_1"},
        {S::FAIL, "Level_1", "Stage_1", "Fight_With_Boss", 12, "Fail:Level_1:Stage_1:Fight_With_Boss"},
        {S::COMPLETE, "Level (2)!?", "", "", -5, "Complete:Level (2)!?"},
        {S::START, "Level_1", "", "", 10, nullptr},               // no score with Start
        {S::FAIL, "", "", "", std::nullopt, nullptr},             // p1 required
        {S::FAIL, "Level_1", "", "Boss", std::nullopt, nullptr},  // p3 without p2
        {S::FAIL, "Level:1", "", "", std::nullopt, nullptr},      // separator inside a part
        {S::FAIL, longPart.c_str(), "", "", std::nullopt, nullptr},
    };
    for (const Case& c : cases)
    {
        const auto event = client.ProgressionEvent(session, c.status, c.p1, c.p2, c.p3, c.score);
        if (c.expectedId == nullptr)
        {
            EXPECT_FALSE(event.has_value()) << c.p1;
            continue;
        }
        ASSERT_TRUE(event.has_value()) << c.expectedId;
        EXPECT_EQ(Str(*event, "event_id"), c.expectedId);
        // Optional fields are left out rather than sent as null or 0: the key exists exactly when
        // a score was given.
        EXPECT_EQ(event->Contains("score"), c.score.has_value()) << c.expectedId;
        EXPECT_FALSE(event->Contains("attempt_num"));
    }
    // Five parts are the most an id may have, and an empty part is refused wherever it stands.
    // Infinity is refused because JSON has no number for it.
    EXPECT_TRUE(client.DesignEvent(session, "a:b:c:d:e").has_value());
    EXPECT_FALSE(client.DesignEvent(session, "a:b:c:d:e:f").has_value());
    EXPECT_FALSE(client.DesignEvent(session, "a::b").has_value());
    EXPECT_FALSE(client.DesignEvent(session, "a", std::numeric_limits<double>::infinity()).has_value());
    EXPECT_FALSE(client.DesignEvent(session, "").has_value());
}

TEST_F(GameAnalyticsClientTest, OversizedOrEmptyBatchesAreRefusedWithoutTraffic)
{
    // Gzip is off so that the size on the wire is the size built here. A million equal letters
    // would compress to a small fraction of that.
    GameAnalyticsClient client(m_http, Settings(false), [this] { return m_now; });
    Value big = Value::MakeList();
    Value event = *client.DesignEvent(Session(), "Big");
    event["padding"] = std::string(1u << 20, 'p');
    big.Push(event);
    // Three reasons for a refusal: over 1 MiB of padding in one event, an empty list, and a value
    // that is not a list at all.
    for (const Value& events : {big, Value::MakeList(), Value(7)})
    {
        const auto result = Send(client, events);
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(result->error.kind, CloudErrorKind::INVALID_REQUEST);
    }
    GameAnalyticsSettings keyless = Settings();
    keyless.secretKey.clear();
    GameAnalyticsClient unconfigured(m_http, keyless, [this] { return m_now; });
    const auto init = Init(unconfigured);
    ASSERT_TRUE(init.has_value());
    EXPECT_EQ(init->error.kind, CloudErrorKind::INVALID_REQUEST);
    // Covers the three batches and the init without a secret together: none of them may have
    // reached the server.
    EXPECT_EQ(m_double.Server().RequestCount(), 0u);
}

}  // namespace
