#include "analytics/setup/analytics_services.h"

#include "analytics/pipeline/analytics_nexum_access.h"
#include "analytics/providers/analytics_http_dispatcher.h"
#include "analytics/providers/service_providers.h"
#include "analytics/schemas/base_schema.h"
#include "analytics/schemas/reward_ad_offered_trigger.h"
#include "core/services/bootstrap.h"
#include "core/services/nexum.h"
#include "engine/content/type_registry.h"
#include "engine/platform/application.h"
#include "engine/runtime/world.h"

namespace VXAnalytics::Analytics
{

AnalyticsServices::AnalyticsServices(const AnalyticsSettings& settings)
    : m_settings(settings), m_http(SharedHttpClient())
{
    // One identity for every service, so the stream, GameAnalytics and Facebook agree on the player.
    const std::string deviceIdentity = VendorID::Get();
    m_gameAnalytics = std::make_shared<GameAnalyticsSdk>(m_http, m_settings, deviceIdentity);
    m_facebook = std::make_shared<FacebookSdk>(m_http, m_settings, deviceIdentity);
    std::weak_ptr<GameAnalyticsSdk> gameAnalytics = m_gameAnalytics;
    std::weak_ptr<FacebookSdk> facebook = m_facebook;
    m_handler = std::make_shared<AnalyticsHandler>(
        [gameAnalytics, facebook]
        {
            std::vector<std::shared_ptr<Provider>> providers;
            providers.push_back(std::make_shared<GAProvider>(gameAnalytics.lock()));
            providers.push_back(std::make_shared<FacebookProvider>(facebook.lock()));
            return providers;
        });
    std::weak_ptr<engine::HttpClient> http = m_http;
    AnalyticsSettings streamSettings = m_settings;
    m_manager = std::make_shared<AnalyticsManager>(
        [this, http, streamSettings]() -> std::shared_ptr<BaseProvider>
        {
            std::shared_ptr<engine::HttpClient> client = http.lock();
            if (!client)
                return nullptr;
            auto provider = std::make_shared<FirehoseProvider>(streamSettings, client);
            m_dataStream = provider;
            return provider;
        });
}

AnalyticsServices::~AnalyticsServices() = default;

std::shared_ptr<engine::HttpClient> AnalyticsServices::SharedHttpClient()
{
    // The world's client has its completions delivered by the frame loop; without a world (a
    // bare unit test) the services keep their own and the dispatcher polls it.
    if (engine::World* world = engine::World::Current())
        return world->http();
    return std::make_shared<engine::HttpClient>();
}

std::shared_ptr<AnalyticsServices> AnalyticsServices::Create(const AnalyticsSettings& settings)
{
    auto services = std::make_shared<AnalyticsServices>(settings);
    services->m_handler->Initialize(std::string());
    services->m_manager->Initialize(std::string());
    VXCore::Nexum::InitialiseAnalyticsNexum(
        std::make_unique<AnalyticsNexumAccess>(services->m_handler, services->m_manager));
    return services;
}

void AnalyticsServices::AppSuspendHasBegun(bool suspended)
{
    m_manager->AppSuspendHasBegun(suspended);
}

void AnalyticsServices::HandlerFlushSession()
{
    m_handler->FlushSession();
}

void AnalyticsServices::ManagerDoOnApplicationPause(bool pause)
{
    m_manager->DoOnApplicationPause(pause);
}

void AnalyticsServices::ManagerFlushSession()
{
    m_manager->FlushSession();
    // Only the quit relay flushes the manager this way; its save step has already run.
    if (engine::Application::isQuitting())
        FinishQuit();
}

void AnalyticsServices::FinishQuit()
{
    // What has not been answered within the wait is stored, so that it is sent next launch
    // instead of vanishing with the client.
    if (!m_http->WaitIdle(QUIT_WAIT_SECONDS))
        if (FirehoseProvider* provider = DataStream())
            provider->StoreInFlight();
    VXCore::Nexum::Core()->SaveBucketData();
}

void AnalyticsServices::StoreBeforeShutdown()
{
    if (FirehoseProvider* provider = DataStream())
        provider->StoreUnsent();
}

void InstallAnalyticsBootstrapHook()
{
    VXCore::Bootstrap::Hooks().initAnalytics = [](VXCore::Bootstrap& bootstrap)
    {
        std::shared_ptr<AnalyticsServices> services =
            AnalyticsServices::Create(AnalyticsSettings::LoadFromDataFolder());
        bootstrap.SetAnalyticsLifecycle(services.get());
        bootstrap.KeepAlive(services);
    };
}

void RegisterAnalyticsTypes()
{
    static const bool s_registered = []
    {
        auto& registry = engine::TypeRegistry::Instance();
        registry.RegisterComponent<RewardAdOfferedTrigger>("RewardAdOfferedTrigger");
        registry.RegisterComponent<AnalyticsHttpDispatcher>("AnalyticsHttpDispatcher");
        return true;
    }();
    (void)s_registered;
}

}  // namespace VXAnalytics::Analytics
