// FacebookClient: form building, validation, and reading Graph answers.

#include "analytics/cloud/facebook_client.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "core/utils/compression.h"

namespace VXAnalytics::Cloud
{

namespace
{

using VXCore::Utils::Value;

// Graph error codes that pass by themselves: unknown, service, app and user throttling.
bool IsTemporaryGraphCode(int code)
{
    // A lookup by exact value: 4 is found and counts as temporary, 190 is not found and does not.
    // ResultFrom turns the answer into the retryable flag, so adding a number here changes what
    // callers may resend.
    static constexpr std::array<int, 5> TEMPORARY = {1, 2, 4, 17, 341};
    return std::find(TEMPORARY.begin(), TEMPORARY.end(), code) != TEMPORARY.end();
}

// Decides which parameter values BuildForm accepts: nulls, lists and nested maps fail, so an event
// stays a flat object.
bool IsScalar(const Value& value)
{
    return value.IsString() || value.IsBool() || value.IsNumber();
}

}  // namespace

bool FacebookClient::IsValidEventName(std::string_view name)
{
    if (name.empty() || name.size() > 40)
    {
        return false;
    }
    for (std::size_t i = 0; i < name.size(); ++i)
    {
        const char c = name[i];
        const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        // Space and '-' count only after the first position: "a-b" passes, "-ab" fails. Bytes
        // outside ASCII match none of the ranges, so accented letters are refused too.
        const bool ok = alnum || c == '_' || (i > 0 && (c == ' ' || c == '-'));
        if (!ok)
        {
            return false;
        }
    }
    return true;
}

std::string FacebookClient::FormEncode(std::string_view text)
{
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char c : text)
    {
        // The unsigned copy keeps the shift below in range: with a signed char, a byte of 0x80 or
        // more would give a negative index into HEX.
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '.' || c == '_' || c == '*';
        if (plain)
        {
            out.push_back(c);
        }
        else if (c == ' ')
        {
            // A real '+' in the text is not in the plain set and becomes "%2B", so the two cannot
            // be confused when the form is decoded.
            out.push_back('+');
        }
        else
        {
            // High nibble first, then low: '|' is 0x7C, giving HEX[7] and HEX[12], which is "%7C".
            out.push_back('%');
            out.push_back(HEX[byte >> 4]);
            out.push_back(HEX[byte & 0x0f]);
        }
    }
    return out;
}

FacebookClient::FacebookClient(engine::HttpClient& http, FacebookSettings settings)
    : m_settings(std::move(settings)), m_scope(http)
{
    while (!m_settings.baseUrl.empty() && m_settings.baseUrl.back() == '/')
    {
        m_settings.baseUrl.pop_back();
    }
}

FacebookClient::~FacebookClient() = default;

std::string FacebookClient::BuildForm(const FacebookActivity& activity, std::string& outProblem) const
{
    // Cleared up front because SendActivity tells success from failure only by whether this text
    // is empty; a message left from an earlier call would read as a failure. Every early return
    // below therefore sets it.
    outProblem.clear();
    if (m_settings.appId.empty() || m_settings.clientToken.empty())
    {
        outProblem = "the app id and client token must be set";
        return {};
    }
    if (activity.advertiserId.empty() && activity.anonId.empty())
    {
        outProblem = "an advertiser id or an anonymous id is required";
        return {};
    }
    if (activity.extinfo.empty())
    {
        outProblem = "extinfo must name the platform kind first";
        return {};
    }
    std::vector<std::pair<std::string, std::string>> fields;
    fields.emplace_back("event", activity.kind == FacebookActivityKind::MOBILE_APP_INSTALL
                                     ? "MOBILE_APP_INSTALL"
                                     : "CUSTOM_APP_EVENTS");
    // Only one identifier is sent. When both are set the advertiser id wins and the anonymous id
    // is left out of the form.
    if (!activity.advertiserId.empty())
    {
        fields.emplace_back("advertiser_id", activity.advertiserId);
    }
    else
    {
        fields.emplace_back("anon_id", activity.anonId);
    }
    fields.emplace_back("advertiser_tracking_enabled", activity.advertiserTrackingEnabled ? "1" : "0");
    fields.emplace_back("application_tracking_enabled", activity.applicationTrackingEnabled ? "1" : "0");

    // An install call skips this block, so any events in the activity are neither checked nor
    // sent.
    if (activity.kind == FacebookActivityKind::CUSTOM_APP_EVENTS)
    {
        if (activity.events.empty())
        {
            outProblem = "a custom events call needs at least one event";
            return {};
        }
        Value events = Value::MakeList();
        for (const FacebookAppEvent& appEvent : activity.events)
        {
            if (!IsValidEventName(appEvent.name))
            {
                // One bad event refuses the whole call rather than being dropped from the list.
                // The quoted name is cut to 64 characters because a refused name can be of any
                // length.
                outProblem = "event name \"" + appEvent.name.substr(0, 64) + "\" is not valid";
                return {};
            }
            Value event = Value::MakeMap();
            event["_eventName"] = appEvent.name;
            event["_logTime"] = appEvent.logTime;
            if (appEvent.valueToSum)
            {
                // JSON has no form for NaN or infinity, so such a value is refused before
                // encoding.
                if (!std::isfinite(*appEvent.valueToSum))
                {
                    outProblem = "value to sum is not a finite number";
                    return {};
                }
                event["_valueToSum"] = *appEvent.valueToSum;
            }
            // Null means the event has no parameters and is fine; any other value that is not a
            // map is an error.
            if (!appEvent.parameters.IsNull())
            {
                const Value::Map* parameters = appEvent.parameters.AsMap();
                if (parameters == nullptr || parameters->Size() > MAX_PARAMETERS)
                {
                    outProblem = "parameters must be a map of at most 25 entries";
                    return {};
                }
                for (const auto& [key, value] : *parameters)
                {
                    if (!IsValidEventName(key) || !IsScalar(value))
                    {
                        outProblem = "parameter \"" + key.substr(0, 64) + "\" has an invalid name or value";
                        return {};
                    }
                    // Parameters sit beside the underscore fields in the same object, not in a
                    // nested one.
                    event[key] = value;
                }
            }
            events.Push(std::move(event));
        }
        std::optional<std::string> json = Detail::EncodeJson(events);
        if (!json)
        {
            outProblem = "the events could not be written as JSON";
            return {};
        }
        fields.emplace_back("custom_events", std::move(*json));
    }

    Value extinfo = Value::MakeList();
    for (const std::string& item : activity.extinfo)
    {
        extinfo.Push(item);
    }
    fields.emplace_back("extinfo", Detail::EncodeJson(extinfo).value_or("[]"));
    // The '|' joins the two halves here in plain form; the loop below escapes it as "%7C".
    // ResultFrom builds the same text to redact it, so the two must stay in step.
    fields.emplace_back("access_token", m_settings.appId + "|" + m_settings.clientToken);

    std::string form;
    for (const auto& [key, value] : fields)
    {
        if (!form.empty())
        {
            form += "&";
        }
        // Keys and values are escaped separately, and the "=" and "&" are added afterwards, so
        // those characters inside a value cannot split a field.
        form += FormEncode(key) + "=" + FormEncode(value);
    }
    return form;
}

void FacebookClient::SendActivity(const FacebookActivity& activity,
                                  std::function<void(const FacebookResult&)> done)
{
    std::string problem;
    std::string body = BuildForm(activity, problem);
    if (!problem.empty())
    {
        FacebookResult result;
        result.error = InvalidRequest(std::move(problem));
        m_scope.Post([done = std::move(done), result = std::move(result)] { done(result); });
        return;
    }
    engine::HttpRequest request;
    request.method = "POST";
    request.url = m_settings.baseUrl + (m_settings.apiVersion.empty() ? "" : "/" + m_settings.apiVersion) +
                  "/" + FormEncode(m_settings.appId) + "/activities";
    request.timeoutSeconds = m_settings.timeoutSeconds;
    request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
    if (m_settings.gzip)
    {
        if (std::optional<std::string> compressed = VXCore::Utils::Compression::GZipCompress(body))
        {
            body = std::move(*compressed);
            request.headers.emplace_back("Content-Encoding", "gzip");
        }
    }
    request.body = std::move(body);
    m_scope.Send(std::move(request), [this, done = std::move(done)](const engine::HttpResponse& response)
                 { done(ResultFrom(response)); });
}

FacebookResult FacebookClient::ResultFrom(const engine::HttpResponse& response) const
{
    FacebookResult result;
    if (response.transportError)
    {
        result.error = TransportFailure(response);
        return result;
    }
    const std::string fullToken = m_settings.appId + "|" + m_settings.clientToken;
    const std::optional<Value> answer = Detail::DecodeJsonObject(response.body);
    if (response.Ok())
    {
        const Value* success = answer ? answer->Find("success") : nullptr;
        if (success == nullptr || success->AsBool() != true)
        {
            result.error = Detail::BadAnswer(response, "the answer does not say success");
        }
        return result;
    }
    CloudError& error = result.error;
    error.httpStatus = response.status;
    error.message = Detail::DescribeAnswer(response);
    const Value* graphError = answer ? answer->Find("error") : nullptr;
    if (graphError == nullptr || !graphError->IsMap())
    {
        error.kind = CloudErrorKind::HTTP;
        error.retryable = response.status >= 500;
        return result;
    }
    // The error's code, subcode, type and trace id are kept; its message, free text, is not.
    error.kind = CloudErrorKind::SERVICE;
    const Value* code = graphError->Find("code");
    const std::optional<int64_t> number = code ? code->AsInt64() : std::nullopt;
    error.code = number ? std::to_string(*number) : std::string();
    error.retryable = number && IsTemporaryGraphCode(static_cast<int>(*number));
    if (const Value* subcode = graphError->Find("error_subcode"))
    {
        result.errorSubcode = subcode->AsInt().value_or(0);
    }
    if (const std::string* type = Detail::StringMember(*graphError, "type"))
    {
        result.errorType = Detail::ServiceToken(*type, {fullToken, m_settings.clientToken});
    }
    if (!result.errorType.empty())
    {
        error.message += ", type " + result.errorType;
    }
    if (const std::string* trace = Detail::StringMember(*graphError, "fbtrace_id"))
    {
        result.fbtraceId = Detail::ServiceToken(*trace, {fullToken, m_settings.clientToken});
    }
    return result;
}

}  // namespace VXAnalytics::Cloud
