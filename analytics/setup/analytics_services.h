#pragma once
// The analytics start-up: builds the handler (GameAnalytics, Facebook and debug providers) and
// the manager (data-stream provider) over one shared HTTP client, registers Nexum::Analytics and
// relays the start-up component's pause and quit steps.
//
// Install once before the first scene loads:
//   VXAnalytics::Analytics::RegisterAnalyticsTypes();
//   VXAnalytics::Analytics::InstallAnalyticsBootstrapHook();
// Bootstrap's InitAnalytics step then calls AnalyticsServices::Create and keeps the result alive.
// Main thread only.

#include <memory>

#include "analytics/pipeline/analytics_handler.h"
#include "analytics/pipeline/analytics_manager.h"
#include "analytics/providers/analytics_settings.h"
#include "analytics/providers/firehose_provider.h"
#include "analytics/providers/service_sdks.h"
#include "core/services/service_access.h"
#include "engine/net/http_client.h"

namespace VXAnalytics::Analytics
{

class AnalyticsServices final : public VXCore::IAnalyticsLifecycle
{
public:
    // Longest the quit path waits for posts and puts still in flight.
    static constexpr double QUIT_WAIT_SECONDS = 2.0;

    // Creates the HTTP client, the handler and the manager, Initialize()s both (null user id)
    // and registers the Nexum access object. Registration is skipped when one exists already.
    static std::shared_ptr<AnalyticsServices> Create(const AnalyticsSettings& settings);

    // ---- Start-up relay (see core/services/service_access.h) ----
    void AppSuspendHasBegun(bool suspended) override;
    void HandlerFlushSession() override;
    void ManagerDoOnApplicationPause(bool pause) override;
    // The quit path's last analytics step: flushes the manager, then (when quitting) waits for
    // requests in flight at most QUIT_WAIT_SECONDS and saves the save store once more, so that
    // records the flush put in the local store reach the disk.
    void ManagerFlushSession() override;
    // The part of ManagerFlushSession after the flush: bounded wait, then save.
    void FinishQuit();
    // The data-stream provider's unsent cache goes to the local store (saved at once).
    void StoreBeforeShutdown() override;

    AnalyticsHandler& Handler() { return *m_handler; }
    AnalyticsManager& Manager() { return *m_manager; }
    // The data-stream provider the manager registered (nullptr if none).
    FirehoseProvider* DataStream() const { return m_dataStream.lock().get(); }
    const std::shared_ptr<engine::HttpClient>& Http() const { return m_http; }
    // The current world's HTTP client (its completions are delivered by the frame loop), or a
    // client of the services' own without a world.
    static std::shared_ptr<engine::HttpClient> SharedHttpClient();

    AnalyticsServices(const AnalyticsSettings& settings);
    ~AnalyticsServices() override;
    AnalyticsServices(const AnalyticsServices&) = delete;
    AnalyticsServices& operator=(const AnalyticsServices&) = delete;

private:
    AnalyticsSettings m_settings;
    std::shared_ptr<engine::HttpClient> m_http;
    std::shared_ptr<GameAnalyticsSdk> m_gameAnalytics;
    std::shared_ptr<FacebookSdk> m_facebook;
    std::shared_ptr<AnalyticsHandler> m_handler;
    std::shared_ptr<AnalyticsManager> m_manager;
    std::weak_ptr<FirehoseProvider> m_dataStream;
};

// Sets Bootstrap::Hooks().initAnalytics to build AnalyticsServices from the settings in the data
// folder and the environment, keep it alive with the start-up component and hand it the pause and
// quit relay. Idempotent.
void InstallAnalyticsBootstrapHook();

// Registers the analytics component types (RewardAdOfferedTrigger, AnalyticsHttpDispatcher).
// Idempotent.
void RegisterAnalyticsTypes();

}  // namespace VXAnalytics::Analytics
