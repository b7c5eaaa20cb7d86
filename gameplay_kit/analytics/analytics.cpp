/*
 * Starts two analytics services over one shared HTTP client, with the same settings and identity.
 * Awake creates both and begins initialising the first, and Start initialises the second. Update
 * polls the client only when the world does not deliver it, and a return from pause activates the
 * app again.
 */
#include "gameplay_kit/analytics/analytics.h"

#include "analytics/providers/service_sdks.h"
#include "analytics/schemas/base_schema.h"
#include "engine/content/type_registry.h"
#include "engine/net/http_client.h"
#include "engine/platform/application.h"
#include "engine/runtime/world.h"

namespace VXGameplay
{
using VXAnalytics::Analytics::AnalyticsSettings;

Analytics::Analytics() = default;

Analytics::~Analytics()
{
    // The stand-ins refer to the client; they go first.
    m_facebook.reset();
    m_gameAnalytics.reset();
}

void Analytics::SetSettingsOverride(std::unique_ptr<AnalyticsSettings> settings)
{
    // Set this before Awake, which copies the settings; a later change does not reach services
    // already created. Null brings back loading from the data folder.
    s_settingsOverride = std::move(settings);
}

void Analytics::Awake()
{
    engine::Application::SetTargetFrameRate(60);
    const AnalyticsSettings settings =
        s_settingsOverride ? *s_settingsOverride : AnalyticsSettings::LoadFromDataFolder();
    // Without a world the component makes its own client, which Update then has to poll.
    m_http =
        engine::World::Current() ? engine::World::Current()->http() : std::make_shared<engine::HttpClient>();
    const std::string identity = VXAnalytics::Analytics::VendorID::Get();
    m_facebook = std::make_shared<VXAnalytics::Analytics::FacebookSdk>(m_http, settings, identity);
    m_gameAnalytics = std::make_shared<VXAnalytics::Analytics::GameAnalyticsSdk>(m_http, settings, identity);
    m_facebook->Init([this] { OnFacebookInitialised(); });
}

void Analytics::OnFacebookInitialised()
{
    // Checked again because finishing the Init call does not by itself show that it succeeded.
    if (m_facebook && m_facebook->IsInitialized())
        m_facebook->ActivateApp();
}

void Analytics::Start()
{
    if (m_gameAnalytics)
        m_gameAnalytics->Initialize();
}

void Analytics::Update()
{
    // The world's client is delivered by the frame loop after input.
    if (m_http && !(engine::World::Current() && engine::World::Current()->DeliversHttp(m_http.get())))
        m_http->Poll();
}

void Analytics::OnApplicationPause(bool paused)
{
    // A resume before initialisation is done is skipped; the Init callback makes the first
    // activation.
    if (!paused && m_facebook && m_facebook->IsInitialized())
        m_facebook->ActivateApp();
}

void RegisterGameplayKitAnalyticsTypes()
{
    // A static local is initialised once, so repeated calls register the type a single time.
    static const bool s_registered = []
    {
        engine::TypeRegistry::Instance().RegisterComponent<Analytics>("Analytics");
        return true;
    }();
    (void)s_registered;
}

}  // namespace VXGameplay
