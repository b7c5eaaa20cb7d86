#pragma once
// A small client of the Facebook Graph API app-events call: POST /{app-id}/activities with a
// form-urlencoded body, authorised with the app's client token ("APPID|CLIENTTOKEN").

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analytics/cloud/cloud_error.h"
#include "analytics/cloud/detail/cloud_http.h"
#include "core/utils/value.h"
#include "engine/net/http_client.h"

namespace VXAnalytics::Cloud
{

// The app and where its events go.
struct FacebookSettings
{
    std::string appId;
    std::string clientToken;  // a secret: never logged
    std::string baseUrl = "https://graph.facebook.com";
    std::string apiVersion;  // e.g. "v17.0"; empty for the unversioned path
    bool gzip = false;       // compress the form body (Content-Encoding: gzip), as mobile clients do
    double timeoutSeconds = 15.0;
};

// What an activities call reports.
enum class FacebookActivityKind : uint8_t
{
    MOBILE_APP_INSTALL,
    CUSTOM_APP_EVENTS,
};

// One custom event.
struct FacebookAppEvent
{
    std::string name;     // see IsValidEventName
    int64_t logTime = 0;  // epoch seconds
    std::optional<double> valueToSum;
    VXCore::Utils::Value parameters;  // null, or a map of text keys to strings, numbers or bools
};

// One activities call. `advertiserId` is used when set, else `anonId` (one of them is required).
struct FacebookActivity
{
    FacebookActivityKind kind = FacebookActivityKind::CUSTOM_APP_EVENTS;
    std::string advertiserId;
    std::string anonId;
    bool advertiserTrackingEnabled = false;
    bool applicationTrackingEnabled = true;
    std::vector<FacebookAppEvent> events;  // custom events only; at least one
    // The device description; its first element names the platform kind ("a2" is the Android kind,
    // the closest the service has to a desktop one).
    std::vector<std::string> extinfo = {"a2"};
};

// The call's outcome. On a Graph error, `error.code` is the numeric code ("190"), retryable for
// the temporary ones (1, 2, 4, 17, 341).
struct FacebookResult
{
    CloudError error;
    int errorSubcode = 0;
    std::string errorType;
    std::string fbtraceId;
};

// Main thread only. Holds a reference to the HTTP client, which must outlive it; answers still in
// flight when it is destroyed are ignored. Callbacks run from a later HttpClient::Poll.
class FacebookClient
{
public:
    // Custom parameters allowed per event.
    static constexpr std::size_t MAX_PARAMETERS = 25;
    // The activation event the service counts as an app launch.
    static constexpr const char* ACTIVATE_APP_EVENT = "fb_mobile_activate_app";

    FacebookClient(engine::HttpClient& http, FacebookSettings settings);
    ~FacebookClient();
    FacebookClient(const FacebookClient&) = delete;
    FacebookClient& operator=(const FacebookClient&) = delete;

    // Sends one activities call. Invalid activities fail with INVALID_REQUEST without traffic.
    void SendActivity(const FacebookActivity& activity, std::function<void(const FacebookResult&)> done);

    // The form body SendActivity would send (before gzip), or an empty text with `outProblem` set.
    std::string BuildForm(const FacebookActivity& activity, std::string& outProblem) const;

    // True for at most 40 characters of letters, digits, space, '_' and '-', starting with a
    // letter, digit or '_'. Parameter names follow the same rule.
    static bool IsValidEventName(std::string_view name);

    // application/x-www-form-urlencoded escaping of one key or value.
    static std::string FormEncode(std::string_view text);

private:
    FacebookResult ResultFrom(const engine::HttpResponse& response) const;

    FacebookSettings m_settings;
    engine::HttpRequestScope m_scope;  // last: its callbacks use the members above
};

}  // namespace VXAnalytics::Cloud
