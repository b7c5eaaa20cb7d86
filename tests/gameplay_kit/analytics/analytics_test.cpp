// The kit's Analytics component: frame rate, Facebook activation at start and on resume.
#include "gameplay_kit/analytics/analytics.h"

#include <gtest/gtest.h>

#include "analytics/common/analytics_test_support.h"
#include "analytics/providers/service_sdks.h"
#include "engine/platform/application.h"

namespace
{
using TestNet::ServerRequest;
using TestNet::ServerResponse;

// Points the Analytics component at a loopback server through a static settings override, then
// counts the activation requests that reach it. Creating the component must send one, and a pause
// followed by a resume must send a second. The override outlives the world, so TearDown clears it.
class KitAnalyticsTest : public AnalyticsTest::AnalyticsWorldTest
{
protected:
    void TearDown() override
    {
        VXGameplay::Analytics::SetSettingsOverride(nullptr);
        AnalyticsWorldTest::TearDown();
    }
};

TEST_F(KitAnalyticsTest, ActivatesOnCreationAndOnEveryResume)
{
    TestNet::LoopbackServer graph(
        [](const ServerRequest&)
        {
            ServerResponse response;
            response.body = R"({"success": true})";
            return response;
        });
    auto settings = std::make_unique<VXAnalytics::Analytics::AnalyticsSettings>();
    settings->facebookAppId = "123";
    settings->facebookClientToken = "token";
    settings->facebookUrl = graph.Url("");
    // Must come before AddComponent, because the component sends its first activation from these
    // settings.
    VXGameplay::Analytics::SetSettingsOverride(std::move(settings));
    // Starts from 30 so that the 60 checked below can only come from the component.
    engine::Application::SetTargetFrameRate(30);
    auto* component = world->CreateGameObject("Analytics")->AddComponent<VXGameplay::Analytics>();
    EXPECT_EQ(engine::Application::targetFrameRate(), 60);
    // Waiting for the first request here ties the second one to the resume.
    ASSERT_TRUE(RunUntil([&] { return graph.RequestCount() == 1; }));
    world->SendApplicationPause(true);
    world->SendApplicationPause(false);
    ASSERT_TRUE(RunUntil([&] { return graph.RequestCount() == 2; }));
    EXPECT_EQ(component->Facebook()->ActivitiesSent(), 2u);
    for (const ServerRequest& request : graph.Requests())
        EXPECT_NE(request.body.find("fb_mobile_activate_app"), std::string::npos);
}

}  // namespace
