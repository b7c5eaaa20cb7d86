// GameAnalyticsClient: signing, gzip, init's clock offset, event building.

#include "analytics/cloud/game_analytics_client.h"

#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "core/utils/compression.h"
#include "engine/net/crypto.h"

namespace VXAnalytics::Cloud
{

namespace
{

using VXCore::Utils::Value;

// Builds collector events from session data and carries them, along with init, over one signed
// POST path. Init and SendEvents each encode a JSON body and hand it to Post, which checks the
// keys, compresses, measures, signs and sends, in that order. Each also passes two callbacks, one
// for an HTTP outcome and one for a request refused locally. A good init answer stores the clock
// offset that ClientTs adds, so events built before it carry the uncorrected clock.
// ProgressionEvent and DesignEvent only validate and build; the caller gathers their values into
// the list for SendEvents.
std::vector<std::string_view> SplitParts(std::string_view text)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true)
    {
        const std::size_t colon = text.find(':', start);
        parts.push_back(
            text.substr(start, colon == std::string_view::npos ? std::string_view::npos : colon - start));
        if (colon == std::string_view::npos)
        {
            return parts;
        }
        // After a trailing colon this equals the text's length, where find fails and substr gives
        // one last empty part: "a:" yields "a" and "", and an empty text yields a single empty
        // part. DesignEvent relies on these empty parts to refuse such ids.
        start = colon + 1;
    }
}

}  // namespace

// The colon is refused, so no part can add a level of its own when ProgressionEvent joins the
// parts with colons. The explicit ASCII ranges keep the answer independent of the locale.
bool GameAnalyticsClient::IsValidEventPart(std::string_view part)
{
    if (part.empty() || part.size() > 64)
    {
        return false;
    }
    for (char c : part)
    {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == ' ' || c == '-' || c == '_' || c == '.' || c == '(' || c == ')' || c == '!' ||
                        c == '?';
        if (!ok)
        {
            return false;
        }
    }
    return true;
}

std::string GameAnalyticsClient::Sign(std::string_view secretKey, std::string_view body)
{
    return engine::Base64Encode(engine::HmacSha256(secretKey, body));
}

GameAnalyticsClient::GameAnalyticsClient(engine::HttpClient& http, GameAnalyticsSettings settings,
                                         Detail::EpochClock clock)
    : m_settings(std::move(settings)), m_clock(std::move(clock)), m_scope(http)
{
    // Calling an empty std::function throws, so the default is put in place before ClientTs or
    // Init can use the clock.
    if (!m_clock)
    {
        m_clock = &Detail::SystemEpochSeconds;
    }
    while (!m_settings.baseUrl.empty() && m_settings.baseUrl.back() == '/')
    {
        m_settings.baseUrl.pop_back();
    }
}

GameAnalyticsClient::~GameAnalyticsClient() = default;

// The floor is taken after the sum, so the fraction kept in the offset still counts: a clock of
// 995.5 with an offset of 9.75 gives 1005.25, sent as 1005. Until an init succeeds the offset is
// 0.
int64_t GameAnalyticsClient::ClientTs() const
{
    return static_cast<int64_t>(std::floor(m_clock() + m_offsetSeconds));
}

// Takes the route's last path segment and an encoded body. A request that fails the local checks
// ends in `refused` and is not sent; otherwise the response, good or bad, goes to `handle`, which
// must test it.
void GameAnalyticsClient::Post(std::string_view route, std::string json,
                               std::function<void(const engine::HttpResponse&)> handle,
                               std::function<void(CloudError)> refused)
{
    // The scope delivers the refusal, so it is not called from inside Post. The lambda moves
    // `refused` away and can be used once, which is why each use is followed by a return.
    auto refuse = [this, &refused](std::string why)
    { m_scope.Post([refused = std::move(refused), why = std::move(why)] { refused(InvalidRequest(why)); }); };
    if (m_settings.gameKey.empty() || m_settings.secretKey.empty())
    {
        refuse("the game key and secret key must be set");
        return;
    }
    std::string body = std::move(json);
    if (m_settings.gzip)
    {
        std::optional<std::string> compressed = VXCore::Utils::Compression::GZipCompress(body);
        if (!compressed)
        {
            refuse("the body could not be compressed");
            return;
        }
        body = std::move(*compressed);
    }
    // Measured after compression, so a longer JSON text passes when it shrinks enough. Exactly
    // 1048576 bytes is still accepted.
    if (body.size() > MAX_BODY_BYTES)
    {
        refuse("the body is " + std::to_string(body.size()) + " bytes, over the collector's 1 MB limit");
        return;
    }
    engine::HttpRequest request;
    request.method = "POST";
    request.url = m_settings.baseUrl + "/v2/" + m_settings.gameKey + "/" + std::string(route);
    request.timeoutSeconds = m_settings.timeoutSeconds;
    // The signature has to cover the final bytes: after compression, and before the body is moved
    // into the request below.
    request.headers = {
        {"Content-Type", "application/json"},
        {"Authorization", Sign(m_settings.secretKey, body)},
    };
    if (m_settings.gzip)
    {
        request.headers.emplace_back("Content-Encoding", "gzip");
    }
    request.body = std::move(body);
    m_scope.Send(std::move(request), std::move(handle));
}

// Expects a response that is not Ok; both callers test that first.
CloudError GameAnalyticsClient::ErrorFrom(const engine::HttpResponse& response) const
{
    if (response.transportError)
    {
        // No answer at all is the one case worth sending again.
        return TransportFailure(response);
    }
    CloudError error;
    error.httpStatus = response.status;
    if (response.status == 401)
    {
        error.kind = CloudErrorKind::SERVICE;
        error.code = "401";
        error.message = "the collector refused the game key or the signature";
        return error;
    }
    // The collector's 400 carries no code of its own, only its text, which is not ours to log.
    error.kind = response.status == 400 ? CloudErrorKind::SERVICE : CloudErrorKind::HTTP;
    // Only a 400 gets a code here. A 503, for example, becomes kind HTTP with an empty code, and
    // its number is found in httpStatus.
    error.code = response.status == 400 ? "400" : "";
    error.message = Detail::DescribeAnswer(response);
    return error;
}

void GameAnalyticsClient::Init(const GaSession& session, std::function<void(const GaInitResult&)> done)
{
    Value body = Value::MakeMap();
    body["platform"] = session.platform;
    body["os_version"] = session.osVersion;
    body["sdk_version"] = session.sdkVersion;
    std::optional<std::string> json = Detail::EncodeJson(body);
    auto refused = [done](CloudError error)
    {
        GaInitResult result;
        result.error = std::move(error);
        done(result);
    };
    Post(
        "init", json.value_or("{}"),
        [this, done](const engine::HttpResponse& response)
        {
            GaInitResult result;
            if (!response.Ok())
            {
                result.error = ErrorFrom(response);
                result.httpStatus = response.transportError ? 0 : response.status;
                if (const std::string* after = engine::FindHeader(response.headers, "Retry-After"))
                {
                    // Only the delta-seconds form; an HTTP date is treated as absent.
                    char* end = nullptr;
                    const double seconds = std::strtod(after->c_str(), &end);
                    // The number must use up the whole header value: "120" gives 120, while "120s"
                    // or an empty value leaves the negative default. The finite check is needed
                    // because strtod also reads "inf" and "nan".
                    if (end != after->c_str() && *end == '\0' && std::isfinite(seconds) && seconds >= 0.0)
                    {
                        result.retryAfterSeconds = seconds;
                    }
                }
                done(result);
                return;
            }
            const std::optional<Value> answer = Detail::DecodeJsonObject(response.body);
            const Value* enabled = answer ? answer->Find("enabled") : nullptr;
            const Value* serverTs = answer ? answer->Find("server_ts") : nullptr;
            const std::optional<bool> isEnabled = enabled ? enabled->AsBool() : std::nullopt;
            const std::optional<double> serverTime = serverTs ? serverTs->AsDouble() : std::nullopt;
            // Tested before any member changes, so an unusable answer leaves the flag and offset
            // of an earlier init in force.
            if (!isEnabled || !serverTime || !std::isfinite(*serverTime) || *serverTime <= 0.0)
            {
                result.error = Detail::BadAnswer(response, "init answer lacks enabled or server_ts");
                done(result);
                return;
            }
            m_initialised = true;
            m_enabled = *isEnabled;
            // With a server time of 1000 and our clock at 990.25 the offset is 9.75, which brings
            // ClientTs to 1000 at that moment. It is stored before `done` runs, so the callback
            // can already build corrected events.
            m_offsetSeconds = std::floor(*serverTime) - m_clock();
            result.enabled = m_enabled;
            result.serverTs = static_cast<int64_t>(*serverTime);
            result.clockOffsetSeconds = m_offsetSeconds;
            done(result);
        },
        refused);
}

// Does not consult the enabled flag, so a caller that wants to honour init's answer tests Enabled
// first. The list is encoded as given; the events in it are not checked again.
void GameAnalyticsClient::SendEvents(const Value& events, std::function<void(const GaSubmitResult&)> done)
{
    auto refused = [done](CloudError error)
    {
        GaSubmitResult result;
        result.error = std::move(error);
        done(result);
    };
    std::optional<std::string> json = events.IsList() ? Detail::EncodeJson(events) : std::nullopt;
    // A value that is not a list leaves `json` empty, and the short circuit then skips the Size
    // call.
    if (!json || events.Size() == 0)
    {
        m_scope.Post([refused]
                     { refused(InvalidRequest("events must be a non-empty list that encodes as JSON")); });
        return;
    }
    Post(
        "events", std::move(*json),
        [this, done](const engine::HttpResponse& response)
        {
            GaSubmitResult result;
            if (!response.Ok())
            {
                result.error = ErrorFrom(response);
            }
            done(result);
        },
        refused);
}

Value GameAnalyticsClient::SharedFields(const GaSession& session) const
{
    Value event = Value::MakeMap();
    event["v"] = 2;
    event["user_id"] = session.userId;
    event["client_ts"] = ClientTs();
    event["sdk_version"] = session.sdkVersion;
    event["os_version"] = session.osVersion;
    event["manufacturer"] = session.manufacturer;
    event["device"] = session.device.substr(0, 64);
    event["platform"] = session.platform;
    event["session_id"] = session.sessionId;
    // A count of 0 or below is raised to 1 rather than refused.
    event["session_num"] = std::max(1, session.sessionNum);
    if (!session.buildVersion.empty())
    {
        event["build"] = session.buildVersion;
    }
    return event;
}

std::optional<Value> GameAnalyticsClient::ProgressionEvent(const GaSession& session,
                                                           GaProgressionStatus status, std::string_view p1,
                                                           std::string_view p2, std::string_view p3,
                                                           std::optional<int> score,
                                                           std::optional<int> attemptNum) const
{
    // p3 without p2 is refused because the loop below skips empty parts: "a", "", "c" would
    // otherwise become "Start:a:c", with the third part moved to the second level.
    if (!IsValidEventPart(p1) || (!p2.empty() && !IsValidEventPart(p2)) ||
        (!p3.empty() && !IsValidEventPart(p3)) || (p2.empty() && !p3.empty()))
    {
        return std::nullopt;
    }
    if (status == GaProgressionStatus::START && score)
    {
        return std::nullopt;
    }
    std::string eventId = status == GaProgressionStatus::START      ? "Start"
                          : status == GaProgressionStatus::COMPLETE ? "Complete"
                                                                    : "Fail";
    for (std::string_view part : {p1, p2, p3})
    {
        if (!part.empty())
        {
            eventId += ":";
            eventId += part;
        }
    }
    Value event = SharedFields(session);
    event["category"] = "progression";
    event["event_id"] = std::move(eventId);
    if (score)
    {
        event["score"] = *score;
    }
    // An attempt number given with another status is dropped and the event is still built, unlike
    // a score with START, which refuses the event.
    if (attemptNum && status == GaProgressionStatus::COMPLETE)
    {
        event["attempt_num"] = *attemptNum;
    }
    return event;
}

std::optional<Value> GameAnalyticsClient::DesignEvent(const GaSession& session, std::string_view eventId,
                                                      std::optional<double> value) const
{
    const std::vector<std::string_view> parts = SplitParts(eventId);
    if (parts.size() > 5)
    {
        return std::nullopt;
    }
    for (std::string_view part : parts)
    {
        if (!IsValidEventPart(part))
        {
            return std::nullopt;
        }
    }
    // JSON has no form for NaN or infinity, so one such value could keep the whole batch from
    // being encoded.
    if (value && !std::isfinite(*value))
    {
        return std::nullopt;
    }
    Value event = SharedFields(session);
    event["category"] = "design";
    event["event_id"] = std::string(eventId);
    if (value)
    {
        event["value"] = *value;
    }
    return event;
}

}  // namespace VXAnalytics::Cloud
