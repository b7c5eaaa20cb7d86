// GameAnalytics and Facebook providers against loopback doubles that check the requests' shape;
// the settings file and environment.
#include "analytics/providers/service_providers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <mutex>

#include "analytics/common/analytics_test_support.h"
#include "analytics/providers/analytics_settings.h"
#include "core/utils/compression.h"

namespace
{
using namespace VXAnalytics::Analytics;
using TestNet::ServerRequest;
using TestNet::ServerResponse;
using VXCore::Utils::JsonSerializer;
using VXCore::Utils::Value;

class ServiceProvidersTest : public AnalyticsTest::AnalyticsWorldTest
{
protected:
    bool Drain()
    {
        return RunUntil(
            [&]
            {
                http->Poll();
                return http->InFlight() == 0;
            });
    }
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
            if (request.path.size() > 5 && request.path.substr(request.path.size() - 5) == "/init")
            {
                response.body = R"({"enabled": true, "server_ts": 1700000000})";
                return response;
            }
            std::string body = request.body;
            if (const std::string* encoding = request.Header("Content-Encoding");
                encoding && *encoding == "gzip")
                body = VXCore::Utils::Compression::GZipDecompress(request.body).value_or("");
            bool ok = false;
            Value batch = JsonSerializer::JsonDecode(body, ok);
            std::lock_guard lock(mutex);
            for (std::size_t i = 0; ok && i < batch.Size(); ++i)
                events.push_back(batch[i]);
            return response;
        });
    AnalyticsSettings settings;
    settings.gaGameKey = "game-key";
    settings.gaSecretKey = "secret-key";
    settings.gaUrl = collector.Url("");
    auto sdk = std::make_shared<GameAnalyticsSdk>(http, settings, "user-1");
    GAProvider provider(sdk);
    EXPECT_EQ(provider.GetName(), "GA");
    provider.SendProgressionEvent(3, 2, ProgressPhase::LEVEL_PROGRESS, ProgressState::COMPLETE, -1);
    provider.SendProgressionEvent(4, 1, ProgressPhase::FIGHT_WITH_BOSS, ProgressState::FAIL, 0);
    provider.LogEvent("named_event", nullptr);
    provider.LogAdEvent("ad_shown");
    ASSERT_TRUE(Drain());
    ASSERT_TRUE(RunUntil(
        [&]
        {
            std::lock_guard lock(mutex);
            return events.size() >= 3;
        }));
    std::lock_guard lock(mutex);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(*events[0].Find("event_id")->AsString(), "Complete:Level_3:Stage_2:Level_Progress");
    EXPECT_EQ(events[0].Find("score"), nullptr) << "-1 means no score";
    EXPECT_EQ(*events[1].Find("event_id")->AsString(), "Fail:Level_4:Stage_1:Fight_With_Boss");
    ASSERT_NE(events[1].Find("score"), nullptr) << "0 is a score";
    EXPECT_EQ(events[1].Find("score")->AsInt(), 0);
    EXPECT_EQ(*events[2].Find("category")->AsString(), "design");
    EXPECT_EQ(*events[2].Find("event_id")->AsString(), "ad_shown");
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
    ASSERT_TRUE(Drain());
    ASSERT_TRUE(sdk->IsInitialized());
    Value::Map empty;
    Value::Map params;
    params.Set("level", Value(3));
    provider.LogEvent("no_params", nullptr);
    provider.LogEvent("empty_params", &empty);
    provider.LogEvent("with_params", &params);
    Value::Map bad;
    bad.Set("not a valid name!", Value(1));
    provider.LogEvent("bad_params", &bad);
    ASSERT_TRUE(Drain());
    std::lock_guard lock(mutex);
    // Requests run concurrently, so they may arrive in any order.
    ASSERT_EQ(bodies.size(), 5u);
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
    auto noEnv = [](const char*) -> std::optional<std::string> { return std::nullopt; };
    EXPECT_EQ(AnalyticsSettings::Load(path, noEnv).streamName, "vorlix-prototype-datastream");
    EXPECT_EQ(AnalyticsSettings::Load(path, noEnv).region, "us-west-2");
    EXPECT_FALSE(AnalyticsSettings::Load(path, noEnv).StreamEnabled());
    std::ofstream(path)
        << R"({"kinesis_stream": "s", "cognito_identity_pool": "us-west-2:abc", "ga_game_key": 5})";
    AnalyticsSettings loaded = AnalyticsSettings::Load(path, noEnv);
    EXPECT_EQ(loaded.streamName, "s");
    EXPECT_TRUE(loaded.StreamEnabled());
    EXPECT_TRUE(loaded.gaGameKey.empty()) << "a wrong type is ignored";
    auto env = [](const char* name) -> std::optional<std::string>
    {
        if (std::string(name) == "GUARDLINE_KINESIS_STREAM")
            return std::string();
        return std::nullopt;
    };
    EXPECT_FALSE(AnalyticsSettings::Load(path, env).StreamEnabled())
        << "an empty variable switches the stream off";
    std::ofstream(path) << "{broken";
    EXPECT_EQ(AnalyticsSettings::Load(path, noEnv).streamName, "vorlix-prototype-datastream");
}

}  // namespace
