#pragma once
// A small client of the GameAnalytics collection REST API (v2): init and events.
//
// Every body is signed: Authorization = Base64(HMAC-SHA256(secret key, the body bytes exactly as
// sent)), so with gzip on, over the compressed bytes. Init's server time gives the offset that
// corrects client_ts on every event built afterwards. The service is told apart from the network:
// only a missing answer is worth sending again (the service has seen any answered batch).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "analytics/cloud/cloud_error.h"
#include "analytics/cloud/detail/cloud_http.h"
#include "core/utils/value.h"
#include "engine/net/http_client.h"

namespace VXAnalytics::Cloud
{

// Collector hosts.
inline constexpr const char* GA_PRODUCTION_URL = "https://api.gameanalytics.com";
inline constexpr const char* GA_SANDBOX_URL = "https://sandbox-api.gameanalytics.com";

// Keys and transport choices.
struct GameAnalyticsSettings
{
    std::string gameKey;
    std::string secretKey;                    // a secret: never logged
    std::string baseUrl = GA_PRODUCTION_URL;  // scheme and host, no trailing slash
    bool gzip = true;                         // compress bodies (Content-Encoding: gzip)
    double timeoutSeconds = 15.0;
};

// The device and session every event carries.
struct GaSession
{
    std::string userId;     // stable across launches
    std::string sessionId;  // lower-case UUID
    int sessionNum = 1;     // at least 1
#ifdef __EMSCRIPTEN__
    std::string platform = "webgl";  // the collector's name for a browser build
    std::string osVersion = "webgl 2.0";
#else
    std::string platform = "linux";
    std::string osVersion = "linux 6.1";
#endif
    std::string manufacturer = "unknown";
    std::string device = "unknown";  // at most 64 characters
    std::string sdkVersion = "rest api v2";
    std::string buildVersion;  // sent as "build" when not empty
};

// Progression status as the collector names it.
enum class GaProgressionStatus : uint8_t
{
    START,
    COMPLETE,
    FAIL,
};

// Init's answer.
struct GaInitResult
{
    CloudError error;
    bool enabled = false;
    int64_t serverTs = 0;
    double clockOffsetSeconds = 0.0;  // server time minus our clock when the answer came
    int httpStatus = 0;               // of a refusal; 0 when no answer came
    double retryAfterSeconds = -1.0;  // a refusal's Retry-After in seconds; negative when absent
};

// The answer to an events batch.
struct GaSubmitResult
{
    CloudError error;  // SERVICE "400" for a refused batch, "401" for a bad key or signature
};

// Main thread only. Holds a reference to the HTTP client, which must outlive it; answers still in
// flight when it is destroyed are ignored. Callbacks run from a later HttpClient::Poll.
class GameAnalyticsClient
{
public:
    // Largest body the collector accepts, counted as sent (after gzip).
    static constexpr std::size_t MAX_BODY_BYTES = 1u << 20;

    // `clock` gives epoch seconds; empty means the system clock.
    GameAnalyticsClient(engine::HttpClient& http, GameAnalyticsSettings settings,
                        Detail::EpochClock clock = {});
    ~GameAnalyticsClient();
    GameAnalyticsClient(const GameAnalyticsClient&) = delete;
    GameAnalyticsClient& operator=(const GameAnalyticsClient&) = delete;

    // POST /v2/{game key}/init. On success the clock offset and the enabled flag are kept.
    void Init(const GaSession& session, std::function<void(const GaInitResult&)> done);

    // POST /v2/{game key}/events with `events`, a list of event maps.
    void SendEvents(const VXCore::Utils::Value& events, std::function<void(const GaSubmitResult&)> done);

    // Whether init has answered, and what it said.
    bool Initialised() const { return m_initialised; }
    bool Enabled() const { return m_enabled; }

    // Our clock corrected by init's server time, in whole seconds (the client_ts to send).
    int64_t ClientTs() const;

    // The fields every event shares (v, user_id, client_ts, sdk_version, os_version, manufacturer,
    // device, platform, session_id, session_num, build).
    VXCore::Utils::Value SharedFields(const GaSession& session) const;

    // A progression event ("Status:p1[:p2[:p3]]"; empty trailing parts are left out). nullopt when a
    // part is invalid, a middle part is empty, or a score is given with START.
    std::optional<VXCore::Utils::Value> ProgressionEvent(const GaSession& session, GaProgressionStatus status,
                                                         std::string_view p1, std::string_view p2,
                                                         std::string_view p3, std::optional<int> score = {},
                                                         std::optional<int> attemptNum = {}) const;

    // A design event with 1 to 5 ':'-separated parts and an optional value; nullopt when invalid.
    std::optional<VXCore::Utils::Value> DesignEvent(const GaSession& session, std::string_view eventId,
                                                    std::optional<double> value = {}) const;

    // True for 1 to 64 characters of letters, digits, space and -_.()!?
    static bool IsValidEventPart(std::string_view part);

    // Base64(HMAC-SHA256(secretKey, body)): the Authorization header value.
    static std::string Sign(std::string_view secretKey, std::string_view body);

private:
    void Post(std::string_view route, std::string json,
              std::function<void(const engine::HttpResponse&)> handle,
              std::function<void(CloudError)> refused);
    CloudError ErrorFrom(const engine::HttpResponse& response) const;

    GameAnalyticsSettings m_settings;
    Detail::EpochClock m_clock;
    bool m_initialised = false;
    bool m_enabled = false;
    double m_offsetSeconds = 0.0;
    engine::HttpRequestScope m_scope;  // last: its callbacks use the members above
};

}  // namespace VXAnalytics::Cloud
