#pragma once
// Small stand-ins for the outside services' client SDKs, over our own HTTP clients: what the
// providers and the kit's Analytics component call (initialise, progression and design events;
// initialise, is-initialised, activate, log app event). A service whose settings are empty is off:
// it never initialises and sends nothing. Main thread only; completions come through the shared
// engine::HttpClient's Poll (which must not be null). Failures are logged without secrets and
// otherwise ignored.

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "analytics/cloud/facebook_client.h"
#include "analytics/cloud/game_analytics_client.h"
#include "analytics/providers/analytics_settings.h"
#include "core/utils/value.h"
#include "engine/net/http_client.h"

namespace VXAnalytics::Analytics
{

// A new random lower-case GUID (8-4-4-4-12).
std::string NewLowerCaseGuid();

// GameAnalytics: init once, then events; events made before init has answered wait (at most
// MAX_PENDING, oldest dropped first) and are sent, or dropped when the collector says disabled.
class GameAnalyticsSdk
{
public:
    static constexpr std::size_t MAX_PENDING = 200;
    // Init is tried this many times in all when it gets no answer, 429 or a 5xx status; a 400 or
    // 401 refusal stays a refusal.
    static constexpr int MAX_INIT_ATTEMPTS = 4;
    // Back-off before the second attempt, doubled for each later one.
    static constexpr double INIT_RETRY_SECONDS = 2.0;
    // Longest wait a Retry-After answer can ask for.
    static constexpr double MAX_RETRY_AFTER_SECONDS = 60.0;

    GameAnalyticsSdk(std::shared_ptr<engine::HttpClient> http, const AnalyticsSettings& settings,
                     std::string userId);
    ~GameAnalyticsSdk();
    GameAnalyticsSdk(const GameAnalyticsSdk&) = delete;
    GameAnalyticsSdk& operator=(const GameAnalyticsSdk&) = delete;

    bool Enabled() const { return m_client != nullptr; }
    // Starts init unless it has answered or is under way.
    void Initialize();
    // A progression event ("Status:p1:p2:p3", optional score). Invalid parts are logged and dropped.
    void NewProgressionEvent(Cloud::GaProgressionStatus status, const std::string& progression1,
                             const std::string& progression2, const std::string& progression3,
                             std::optional<int> score);
    // A design event with `eventId`. Invalid ids are logged and dropped.
    void NewDesignEvent(const std::string& eventId);

    std::size_t EventsSent() const { return m_eventsSent; }

private:
    void StartInit();
    void Queue(VXCore::Utils::Value event);
    void SendPending();

    std::shared_ptr<engine::HttpClient> m_http;
    std::unique_ptr<Cloud::GameAnalyticsClient> m_client;
    Cloud::GaSession m_session;
    bool m_initStarted = false;
    bool m_initAnswered = false;
    int m_initAttempts = 0;
    std::deque<VXCore::Utils::Value> m_pending;
    std::size_t m_eventsSent = 0;
    engine::HttpRequestScope m_scope;  // last: its callbacks use the members above
};

// Facebook app events: initialise completes on the next poll (like the SDK, asynchronously),
// after which activation and named events are sent.
class FacebookSdk
{
public:
    FacebookSdk(std::shared_ptr<engine::HttpClient> http, const AnalyticsSettings& settings,
                std::string anonId);
    ~FacebookSdk();
    FacebookSdk(const FacebookSdk&) = delete;
    FacebookSdk& operator=(const FacebookSdk&) = delete;

    bool Enabled() const { return m_client != nullptr; }
    // Initialises and later calls `onInitComplete` (on the main thread); a service that is off
    // never completes.
    void Init(std::function<void()> onInitComplete);
    bool IsInitialized() const { return m_initialized; }
    // Reports an application activation.
    void ActivateApp();
    // Logs `eventName` with `parameters` (nullptr: none). False, with nothing sent, when the
    // parameters are not acceptable to the service.
    bool LogAppEvent(const std::string& eventName, const VXCore::Utils::Value::Map* parameters);

    std::size_t ActivitiesSent() const { return m_activitiesSent; }

private:
    bool Send(Cloud::FacebookAppEvent event);

    std::shared_ptr<engine::HttpClient> m_http;
    std::unique_ptr<Cloud::FacebookClient> m_client;
    std::string m_anonId;
    bool m_initialized = false;
    std::size_t m_activitiesSent = 0;
    engine::HttpRequestScope m_scope;  // last: its callbacks use the members above
};

}  // namespace VXAnalytics::Analytics
