// GameAnalytics and Facebook providers against loopback doubles that check the requests' shape;
// the settings file and environment.
#include "analytics/providers/service_providers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "analytics/common/analytics_test_support.h"
#include "analytics/providers/analytics_settings.h"
#include "common/net/hostile_urls.h"
#include "core/utils/compression.h"
#include "engine/platform/log.h"

namespace
{
using namespace VXAnalytics::Analytics;
using TestNet::ServerRequest;
using TestNet::ServerResponse;
using VXCore::Utils::JsonSerializer;
using VXCore::Utils::Value;

// Fixture for tests that drive the real SDKs over one HTTP client against a local server. A
// provider call goes through its SDK into `http`, moves on when a test polls, and ends in the
// server's handler, which records what arrived for the assertions. Handlers share their records
// with the test body under a mutex, and the records are declared before the server that captures
// them by reference, so they are destroyed after it. The settings tests use the fixture's data
// folder and start no server.
class ServiceProvidersTest : public AnalyticsTest::AnalyticsWorldTest
{
protected:
    // Polls until the client has nothing in flight and passes on RunUntil's verdict, which callers
    // assert. It speaks for the client side: what a handler recorded still has to be read under
    // that handler's mutex.
    bool Drain()
    {
        return RunUntil(
            [&]
            {
                http->Poll();
                return http->InFlight() == 0;
            });
    }
    // A GameAnalytics SDK talking to `collector`.
    std::shared_ptr<GameAnalyticsSdk> GameAnalyticsFor(const TestNet::LoopbackServer& collector)
    {
        // Both keys are filled in along with the address, and the address is the server's bare
        // base URL. The SDK adds its own paths to it, which is why handlers tell requests apart by
        // the end of the path.
        AnalyticsSettings settings;
        settings.gaGameKey = "game-key";
        settings.gaSecretKey = "secret-key";
        settings.gaUrl = collector.Url("");
        return std::make_shared<GameAnalyticsSdk>(http, settings, "user-1");
    }
    static bool IsInit(const ServerRequest& request)
    {
        // The length test comes first because the subtraction is unsigned and would wrap for a
        // shorter path. It also asks for something in front of the suffix: "/x/init" has 7
        // characters, so the substring from 2 matches, while a bare "/init" has exactly 5 and does
        // not.
        return request.path.size() > 5 && request.path.substr(request.path.size() - 5) == "/init";
    }
    // The collector's answer to init when it takes events.
    static constexpr const char* ENABLED_INIT = R"({"enabled": true, "server_ts": 1700000000})";

    // Held by shared pointer because each SDK is given it too. GoogleTest builds a new fixture for
    // each test, so requests do not carry over between tests, but the cases looped over inside one
    // test share this client.
    std::shared_ptr<engine::HttpClient> http = std::make_shared<engine::HttpClient>();
};

TEST_F(ServiceProvidersTest, ProgressionReachesGameAnalyticsAndNamedEventsDoNot)
{
    std::mutex mutex;
    std::vector<Value> events;
    TestNet::LoopbackServer collector(
        [&](const ServerRequest& request)
        {
            ServerResponse response;
            if (IsInit(request))
            {
                // Answering init here and returning keeps its body out of `events`, which is
                // compared by index and exact size below.
                response.body = ENABLED_INIT;
                return response;
            }
            std::string body = request.body;
            // The body is unpacked when the header says gzip and taken as it is otherwise, so the
            // test does not depend on whether the SDK compresses. A failed unpacking becomes an
            // empty string.
            if (const std::string* encoding = request.Header("Content-Encoding");
                encoding && *encoding == "gzip")
                body = VXCore::Utils::Compression::GZipDecompress(request.body).value_or("");
            bool ok = false;
            Value batch = JsonSerializer::JsonDecode(body, ok);
            std::lock_guard lock(mutex);
            // A batch is an array; flattening it into one list makes the checks independent of how
            // the SDK splits events over requests. With `ok` in the condition, a body that failed
            // to decode adds nothing.
            for (std::size_t i = 0; ok && i < batch.Size(); ++i)
                events.push_back(batch[i]);
            return response;
        });
    auto sdk = GameAnalyticsFor(collector);
    GAProvider provider(sdk);
    EXPECT_EQ(provider.GetName(), "GA");
    // The arguments run level, stage, phase, state, but the event id starts with the state: 3, 2,
    // LEVEL_PROGRESS, COMPLETE becomes "Complete:Level_3:Stage_2:Level_Progress". The last
    // argument is the score, with -1 for none and 0 as a real value, so the two calls cover both
    // sides of that border.
    provider.SendProgressionEvent(3, 2, ProgressPhase::LEVEL_PROGRESS, ProgressState::COMPLETE, -1);
    provider.SendProgressionEvent(4, 1, ProgressPhase::FIGHT_WITH_BOSS, ProgressState::FAIL, 0);
    // This provider drops named events but sends ad events as design events. Four calls are
    // therefore expected to leave three events, and the exact size check fails if this one gets
    // through.
    provider.LogEvent("named_event", nullptr);
    provider.LogAdEvent("ad_shown");
    ASSERT_TRUE(Drain());
    ASSERT_TRUE(RunUntil(
        [&]
        {
            // This second wait does not poll: the requests have been drained by now, and what
            // remains is to see the handler's records under the lock.
            std::lock_guard lock(mutex);
            return events.size() >= 3;
        }));
    std::lock_guard lock(mutex);
    // The wait above accepts three or more, so the exact count is checked here, and as an ASSERT
    // because the lines below index up to 2.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(*events[0].Find("event_id")->AsString(), "Complete:Level_3:Stage_2:Level_Progress");
    EXPECT_EQ(events[0].Find("score"), nullptr) << "-1 means no score";
    EXPECT_EQ(*events[1].Find("event_id")->AsString(), "Fail:Level_4:Stage_1:Fight_With_Boss");
    ASSERT_NE(events[1].Find("score"), nullptr) << "0 is a score";
    EXPECT_EQ(events[1].Find("score")->AsInt(), 0);
    EXPECT_EQ(*events[2].Find("category")->AsString(), "design");
    EXPECT_EQ(*events[2].Find("event_id")->AsString(), "ad_shown");
}

TEST_F(ServiceProvidersTest, GameAnalyticsInitIsRetriedAfterThrottlingAndServerFaults)
{
    struct Case
    {
        const char* name;
        // For {429, 503, 200} the first init gets 429, the second 503 and the third 200, so three
        // are expected. {500} has a single entry, which is given each time until the SDK stops at
        // its own limit.
        std::vector<int> initStatuses;  // answers in turn; the last one repeats
        int expectedInits;
        bool eventsArrive;
    };
    const Case cases[] = {
        {"throttled, then a fault, then enabled", {429, 503, 200}, 3, true},
        {"faults every time: gives up", {500}, GameAnalyticsSdk::MAX_INIT_ATTEMPTS, false},
        {"a refused key is not asked again", {401}, 1, false},
        {"a bad request is not asked again", {400}, 1, false},
    };
    for (const Case& c : cases)
    {
        // Server, counters, SDK and provider are all created inside the loop, so each case starts
        // from zero and its failures carry the case's name.
        SCOPED_TRACE(c.name);
        std::mutex mutex;
        int inits = 0;
        int batches = 0;
        TestNet::LoopbackServer collector(
            [&](const ServerRequest& request)
            {
                std::lock_guard lock(mutex);
                ServerResponse response;
                if (IsInit(request))
                {
                    // The index is the number of inits answered so far, clamped to the last entry,
                    // which makes that entry repeat instead of reading past the end.
                    const int status =
                        c.initStatuses[std::min<std::size_t>(inits, c.initStatuses.size() - 1)];
                    // Counted before the header is built, so the first answer sees `inits == 1`
                    // and sends "0", and later ones send "0.05". Moving this line below the header
                    // would shift that choice by one request.
                    ++inits;
                    response.status = status;
                    // Retry-After keeps the test fast; the second form is fractional.
                    response.headers.push_back({"Retry-After", inits == 1 ? "0" : "0.05"});
                    response.body = status == 200 ? ENABLED_INIT : R"({"error": "busy"})";
                    return response;
                }
                // Whatever is not an init counts as a batch of events, so a case that expects none
                // also fails on a request of another kind.
                ++batches;
                return response;
            });
        auto sdk = GameAnalyticsFor(collector);
        GAProvider provider(sdk);
        // Sent before init has been answered, so the SDK has to hold the event through the retries
        // and deliver it once enabled, or never send it when init is refused.
        provider.SendProgressionEvent(1, 1, ProgressPhase::LEVEL_PROGRESS, ProgressState::START, -1);
        // Long enough for every retry the case allows (each waits at most 0.05 s here).
        RunUntil(
            [&]
            {
                http->Poll();
                std::lock_guard lock(mutex);
                // Stops as soon as the expected inits are in and, where events should arrive, the
                // first batch too. The result of the wait is not asserted; the counts compared
                // after the loop below report a case that fell short.
                return inits >= c.expectedInits && (!c.eventsArrive || batches > 0);
            },
            10.0);
        // Thirty rounds of 5 ms are at least 150 ms, three times the longest Retry-After given
        // here, so one init too many would have time to show up. The frames also advance the world
        // by half a second in total.
        for (int i = 0; i < 30; ++i)  // and a little longer, to see that nothing more is asked
        {
            http->Poll();
            world->RunFrame(1.0 / 60.0);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        std::lock_guard lock(mutex);
        EXPECT_EQ(inits, c.expectedInits);
        EXPECT_EQ(batches > 0, c.eventsArrive);
    }
}

TEST_F(ServiceProvidersTest, AServersErrorTextNeverReachesTheLog)
{
    // A collector whose refusal tries to forge a log line and clear the terminal: the log says
    // what happened (status, length) in its own words.
    TestNet::LoopbackServer collector(
        [&](const ServerRequest& request)
        {
            ServerResponse response;
            if (IsInit(request))
            {
                // Init has to succeed, or the SDK would send no events and the refusal under test
                // would not happen.
                response.body = ENABLED_INIT;
                return response;
            }
            response.status = 400;
            response.body = "bad event\r\nerror: forged line\x1b[2J\x1b[H";
            return response;
        });
    std::mutex mutex;
    std::vector<std::string> messages;
    // The sink captures locals by reference, so the previous one must be back before they go out
    // of scope. That is why the wait's result is kept in `logged` and asserted only after the sink
    // is restored: an ASSERT returns from the test at once.
    engine::Log::Sink previous = engine::Log::SetSink(
        [&](engine::LogLevel, std::string_view message)
        {
            std::lock_guard lock(mutex);
            messages.emplace_back(message);
            return true;
        });
    auto sdk = GameAnalyticsFor(collector);
    GAProvider provider(sdk);
    provider.SendProgressionEvent(1, 1, ProgressPhase::LEVEL_PROGRESS, ProgressState::START, -1);
    const bool logged = RunUntil(
        [&]
        {
            http->Poll();
            std::lock_guard lock(mutex);
            return std::any_of(messages.begin(), messages.end(),
                               [](const std::string& m)
                               { return m.find("refused events") != std::string::npos; });
        });
    engine::Log::SetSink(std::move(previous));
    ASSERT_TRUE(logged);
    for (const std::string& m : messages)
    {
        // Checked for each captured message, not just the refusal, so the server's text may not
        // slip in through another line either.
        EXPECT_EQ(m.find_first_of("\r\n\x1b"), std::string::npos) << m;
        EXPECT_EQ(m.find("forged line"), std::string::npos) << m;
        if (m.find("refused events") != std::string::npos)
        {
            // The length is that of the body above: 9 for "bad event", 2 for the line break, 18
            // for "error: forged line", 4 and 3 for the two escape sequences, 36 in all. Changing
            // the body means changing this number.
            EXPECT_NE(m.find("HTTP 400, 36 bytes"), std::string::npos) << m;
        }
    }
}

TEST_F(ServiceProvidersTest, FacebookActivatesThenLogsNamedEvents)
{
    std::mutex mutex;
    std::vector<std::string> bodies;
    TestNet::LoopbackServer graph(
        [&](const ServerRequest& request)
        {
            std::lock_guard lock(mutex);
            bodies.push_back(request.body);
            ServerResponse response;
            response.body = R"({"success": true})";
            return response;
        });
    AnalyticsSettings settings;
    settings.facebookAppId = "123";
    settings.facebookClientToken = "client-token";
    settings.facebookUrl = graph.Url("");
    auto sdk = std::make_shared<FacebookSdk>(http, settings, "anon");
    FacebookProvider provider(sdk);
    provider.LogEvent("before_init", nullptr);  // dropped: not initialised yet
    // Draining completes the activation, and the later events depend on it: sent before this point
    // they would be dropped like the first one.
    ASSERT_TRUE(Drain());
    ASSERT_TRUE(sdk->IsInitialized());
    // No map, an empty map and a filled map are three separate inputs, and each must produce a
    // request.
    Value::Map empty;
    Value::Map params;
    params.Set("level", Value(3));
    provider.LogEvent("no_params", nullptr);
    provider.LogEvent("empty_params", &empty);
    provider.LogEvent("with_params", &params);
    // An unacceptable parameter name must not cost the whole event: "bad_params" is still expected
    // to arrive.
    Value::Map bad;
    bad.Set("not a valid name!", Value(1));
    provider.LogEvent("bad_params", &bad);
    ASSERT_TRUE(Drain());
    // Five bodies are due: the activation and the four events logged after it.
    std::lock_guard lock(mutex);
    // Requests run concurrently, so they may arrive in any order.
    ASSERT_EQ(bodies.size(), 5u);
    // Counts bodies that contain the text, not occurrences. The event names are chosen so that
    // none is part of another, otherwise one name would be counted for two events.
    auto arrived = [&](const std::string& text)
    {
        return std::count_if(bodies.begin(), bodies.end(),
                             [&](const std::string& body) { return body.find(text) != std::string::npos; });
    };
    for (const char* name :
         {"fb_mobile_activate_app", "no_params", "empty_params", "with_params", "bad_params"})
        EXPECT_EQ(arrived(name), 1) << name;
    EXPECT_EQ(arrived("level"), 1);
    EXPECT_EQ(arrived("before_init"), 0);
}

TEST_F(ServiceProvidersTest, SettingsFileAndEnvironment)
{
    const std::string path = data.File(AnalyticsSettings::SETTINGS_FILE);
    // Stands in for the process environment, so variables set on the developer's machine cannot
    // change the result.
    auto noEnv = [](const char*) -> std::optional<std::string> { return std::nullopt; };
    EXPECT_EQ(AnalyticsSettings::Load(path, noEnv).streamName, "vorlix-prototype-datastream");
    EXPECT_EQ(AnalyticsSettings::Load(path, noEnv).region, "us-west-2");
    // The stream has a default name and region yet stays off; the file below adds an identity pool
    // and it turns on.
    EXPECT_FALSE(AnalyticsSettings::Load(path, noEnv).StreamEnabled());
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before Load reads it.
    std::ofstream(path)
        << R"({"kinesis_stream": "s", "cognito_identity_pool": "us-west-2:abc", "ga_game_key": 5})";
    AnalyticsSettings loaded = AnalyticsSettings::Load(path, noEnv);
    EXPECT_EQ(loaded.streamName, "s");
    EXPECT_TRUE(loaded.StreamEnabled());
    EXPECT_TRUE(loaded.gaGameKey.empty()) << "a wrong type is ignored";
    // An empty string and nullopt differ here: a variable that is set but empty overrides the
    // file's "s", while nullopt leaves the file's value in place.
    auto env = [](const char* name) -> std::optional<std::string>
    {
        if (std::string(name) == "GUARDLINE_KINESIS_STREAM")
            return std::string();
        return std::nullopt;
    };
    EXPECT_FALSE(AnalyticsSettings::Load(path, env).StreamEnabled())
        << "an empty variable switches the stream off";
    // Opening truncates, so the earlier valid content is gone and unreadable JSON falls back to
    // the defaults.
    std::ofstream(path) << "{broken";
    EXPECT_EQ(AnalyticsSettings::Load(path, noEnv).streamName, "vorlix-prototype-datastream");
}

TEST_F(ServiceProvidersTest, EndpointsAreCheckedWhenTheSettingsLoad)
{
    // Every service configured and enabled, then one endpoint at a time made unacceptable.
    const std::string path = data.File(AnalyticsSettings::SETTINGS_FILE);
    std::ofstream(path) << R"({"cognito_identity_pool": "us-west-2:abc", "ga_game_key": "g",
        "ga_secret_key": "s", "facebook_app_id": "1", "facebook_client_token": "t",
        "analytics_https_endpoint": "https://collect.example.com/in"})";
    namespace fs = std::filesystem;
    // Set explicitly because a new file's mode depends on the umask, and a file that others can
    // read brings a message of its own, tested at the end.
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
    struct Case
    {
        const char* variable;
        const char* url;
        bool stream, ga, facebook, fallback;
    };
    const Case cases[] = {
        {nullptr, nullptr, true, true, true, true},
        {"GUARDLINE_KINESIS_ENDPOINT", "http://kinesis.example.com/", false, true, true, true},
        {"GUARDLINE_COGNITO_ENDPOINT", "ftp://127.0.0.1/", false, true, true, true},
        {"GUARDLINE_GA_URL", "http://10.0.0.1", true, false, true, true},
        {"GUARDLINE_FACEBOOK_URL", "not a url", true, true, false, true},
        {"GUARDLINE_ANALYTICS_HTTPS_ENDPOINT", "http://collect.example.com/in", true, true, true, false},
        {"GUARDLINE_GA_URL", "http://127.0.0.1:9", true, true, true, true},  // loopback test peers
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.variable ? c.variable : "all good");
        auto env = [&c](const char* name) -> std::optional<std::string>
        {
            if (c.variable && std::string(name) == c.variable)
                return std::string(c.url);
            return std::nullopt;
        };
        std::vector<std::string> warnings;
        engine::Log::Sink previous = engine::Log::SetSink(
            [&warnings](engine::LogLevel level, std::string_view message)
            {
                // Matching at position 0 keeps messages that merely mention the settings, and
                // lower or higher levels, out of the count.
                if (level == engine::LogLevel::Warning && message.find("analytics settings") == 0)
                    warnings.emplace_back(message);
                return true;
            });
        const AnalyticsSettings loaded = AnalyticsSettings::Load(path, env);
        engine::Log::SetSink(std::move(previous));
        EXPECT_EQ(loaded.StreamEnabled(), c.stream);
        EXPECT_EQ(loaded.GameAnalyticsEnabled(), c.ga);
        EXPECT_EQ(loaded.FacebookEnabled(), c.facebook);
        EXPECT_EQ(!loaded.httpsEndpoint.empty(), c.fallback);
        // One message, naming the setting, and only for a refused endpoint (the file's
        // permissions are the user's own here).
        const bool refused = !(c.stream && c.ga && c.facebook && c.fallback);
        // An ASSERT, since the next check reads `warnings[0]`. For the Kinesis row `stream` is
        // false, so `refused` is true and one warning is due; for the baseline none is.
        ASSERT_EQ(warnings.size(), refused ? 1u : 0u);
        if (refused)
        {
            EXPECT_NE(warnings[0].find(c.variable), std::string::npos) << warnings[0];
        }
    }

    // Every URL of the clients' hostile table switches its service off when the settings load.
    for (const TestNet::HostileUrl& hostile : TestNet::HostileUrls(9))
    {
        if (hostile.url.empty())
            continue;  // an empty endpoint means the service's default
        SCOPED_TRACE(hostile.url + " (" + hostile.why + ")");
        auto env = [&hostile](const char* name) -> std::optional<std::string>
        {
            // Two services get the bad URL at once while Facebook's variable stays unset, so
            // Facebook remaining enabled shows that the refusal is per service.
            if (std::string(name) == "GUARDLINE_KINESIS_ENDPOINT" || std::string(name) == "GUARDLINE_GA_URL")
                return hostile.url;
            return std::nullopt;
        };
        // `quiet` holds the previous sink, not the silent one: SetSink installs its argument and
        // returns what it replaced.
        engine::Log::Sink quiet =
            engine::Log::SetSink([](engine::LogLevel, std::string_view) { return true; });
        const AnalyticsSettings loaded = AnalyticsSettings::Load(path, env);
        engine::Log::SetSink(std::move(quiet));
        EXPECT_FALSE(loaded.StreamEnabled());
        EXPECT_FALSE(loaded.GameAnalyticsEnabled());
        EXPECT_TRUE(loaded.FacebookEnabled());
    }

    // Readable by others while it holds secrets: said once, however often it is loaded.
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                              fs::perms::others_read);
    int shared = 0;
    engine::Log::Sink previous = engine::Log::SetSink(
        [&shared](engine::LogLevel, std::string_view message)
        {
            // The comparison adds 1 or 0, so this counts messages. The loads above ran with
            // owner-only permissions, so the two below are the first in this test with reason to
            // report.
            shared += message.find("other users can read") != std::string_view::npos;
            return true;
        });
    AnalyticsSettings::Load(path, nullptr);
    AnalyticsSettings::Load(path, nullptr);
    engine::Log::SetSink(std::move(previous));
    EXPECT_EQ(shared, 1);
}

}  // namespace
