/*
 * Exercises the client that posts app events to the Graph API as URL-encoded forms, against a
 * double on a loopback server. The double checks path, token and event kind, stores the decoded
 * form, then answers with success or with whatever a test has set as an override. Tests send an
 * activity through the fixture, which waits for the callback, and then look at the stored forms or
 * at the classified error. Activities that break the event rules must fail without any request
 * reaching the server.
 */
#include "analytics/cloud/facebook_client.h"

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "analytics/common/hostile_echoes.h"
#include "common/net/loopback_server.h"
#include "core/utils/compression.h"
#include "core/utils/json_serializer.h"

namespace
{

using TestNet::ServerRequest;
using TestNet::ServerResponse;
using VXAnalytics::Cloud::CloudErrorKind;
using VXAnalytics::Cloud::FacebookActivity;
using VXAnalytics::Cloud::FacebookActivityKind;
using VXAnalytics::Cloud::FacebookAppEvent;
using VXAnalytics::Cloud::FacebookClient;
using VXAnalytics::Cloud::FacebookResult;
using VXAnalytics::Cloud::FacebookSettings;
using VXCore::Utils::JsonSerializer;
using VXCore::Utils::Value;

// Appears in the request path and, joined to the client token by '|', as the first half of the
// access token.
constexpr const char* APP_ID = "123456789012345";
constexpr const char* CLIENT_TOKEN = "0123456789abcdef0123456789abcdef";

ServerResponse Answer(int status, std::string body)
{
    ServerResponse response;
    response.status = status;
    response.headers = {{"Content-Type", "application/json"}};
    response.body = std::move(body);
    return response;
}

// Decodes application/x-www-form-urlencoded text.
std::map<std::string, std::string> ParseForm(std::string_view form)
{
    // Turns '+' into a space and %XX into one byte. In "a%26b" the digits 26 become '&' and
    // decoding goes on at 'b'. A '%' with fewer than two characters after it is kept as it stands.
    auto decode = [](std::string_view text)
    {
        std::string out;
        for (std::size_t i = 0; i < text.size(); ++i)
        {
            if (text[i] == '+')
            {
                out.push_back(' ');
            }
            else if (text[i] == '%' && i + 2 < text.size())
            {
                out.push_back(static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16)));
                // Steps onto the second hex digit; the loop's own increment then moves past it.
                i += 2;
            }
            else
            {
                out.push_back(text[i]);
            }
        }
        return out;
    };
    std::map<std::string, std::string> fields;
    std::size_t start = 0;
    // For "a=1&b=2" the first turn ends at index 3 and the next starts at 4. Using <= lets an
    // empty form or a trailing '&' give one last empty pair, which is skipped for having no '='.
    while (start <= form.size())
    {
        const std::size_t amp = form.find('&', start);
        const std::string_view pair =
            form.substr(start, amp == std::string_view::npos ? std::string_view::npos : amp - start);
        const std::size_t eq = pair.find('=');
        if (eq != std::string_view::npos)
        {
            // Names and values are decoded after the split, so an encoded '&' or '=' inside a
            // value cannot break the form apart. A repeated name keeps its last value.
            fields[decode(pair.substr(0, eq))] = decode(pair.substr(eq + 1));
        }
        if (amp == std::string_view::npos)
        {
            break;
        }
        start = amp + 1;
    }
    return fields;
}

// A Graph stand-in: matches the path, accepts plain or gzipped forms, checks the token and the
// event kind, parses custom_events and keeps each accepted form.
class GraphDouble
{
public:
    GraphDouble() : m_server([this](const ServerRequest& request) { return Handle(request); }) {}

    std::string BaseUrl() const { return m_server.Url(""); }
    const TestNet::LoopbackServer& Server() const { return m_server; }

    // The answer stays in force for all later accepted requests until it is replaced; nullopt
    // brings back the normal success.
    void Override(std::optional<ServerResponse> answer)
    {
        std::lock_guard lock(m_mutex);
        m_override = std::move(answer);
    }
    std::vector<std::map<std::string, std::string>> Forms()
    {
        // Returns a copy made under the lock, so a test can go through the forms while the handler
        // may still add more.
        std::lock_guard lock(m_mutex);
        return m_forms;
    }

private:
    ServerResponse Handle(const ServerRequest& request)
    {
        // Accepted with or without the version prefix, so a test can cover both forms of the
        // address.
        const std::string path = std::string("/") + APP_ID + "/activities";
        const std::string versioned = std::string("/v17.0/") + APP_ID + "/activities";
        if (request.method != "POST" || (request.path != path && request.path != versioned))
        {
            return Answer(
                404,
                R"({"error": {"message": "Unknown path", "type": "GraphMethodException", "code": 100}})");
        }
        std::string body = request.body;
        if (const std::string* encoding = request.Header("Content-Encoding"); encoding && *encoding == "gzip")
        {
            // Data that cannot be unpacked becomes an empty form, which then fails the token check
            // and gets a 400.
            body = VXCore::Utils::Compression::GZipDecompress(body).value_or("");
        }
        auto form = ParseForm(body);
        if (form["access_token"] != std::string(APP_ID) + "|" + CLIENT_TOKEN)
        {
            return Answer(
                400,
                R"({"error": {"message": "Invalid OAuth access token - Cannot parse access token", "type": "OAuthException", "code": 190, "error_subcode": 463, "fbtrace_id": "AbCdEf"}})");
        }
        if (form["event"] != "CUSTOM_APP_EVENTS" && form["event"] != "MOBILE_APP_INSTALL")
        {
            return Answer(400,
                          R"({"error": {"message": "bad event", "type": "OAuthException", "code": 100}})");
        }
        // The lookup of custom_events has to stay inside this branch. Indexing a map adds a
        // missing key, so an install form would be stored with an empty custom_events and the test
        // that counts that key would fail.
        if (form["event"] == "CUSTOM_APP_EVENTS")
        {
            bool ok = false;
            const Value events = JsonSerializer::JsonDecode(form["custom_events"], ok);
            // An empty list is refused too, so an accepted custom form holds at least one event.
            if (!ok || !events.IsList() || events.Size() == 0)
            {
                return Answer(
                    400, R"({"error": {"message": "custom_events", "type": "OAuthException", "code": 100}})");
            }
        }
        std::lock_guard lock(m_mutex);
        // Stored before the override is looked at, so Forms() also lists requests that were given
        // an error answer on purpose.
        m_forms.push_back(form);
        // Comes after the checks, so a malformed request still gets its own error and cannot pass
        // as the case under test.
        if (m_override)
        {
            return *m_override;
        }
        return Answer(200, R"({"success": true})");
    }

    // Guards m_override and m_forms, which the tests and the server's handler share.
    std::mutex m_mutex;
    std::optional<ServerResponse> m_override;
    std::vector<std::map<std::string, std::string>> m_forms;
    // Last, so the handler's mutex, override and forms exist before the server starts and outlive
    // it.
    TestNet::LoopbackServer m_server;
};

class FacebookClientTest : public ::testing::Test
{
protected:
    FacebookSettings Settings() const
    {
        FacebookSettings settings;
        settings.appId = APP_ID;
        settings.clientToken = CLIENT_TOKEN;
        settings.baseUrl = m_double.BaseUrl();
        settings.timeoutSeconds = 5.0;
        return settings;
    }

    // A valid activity that other tests copy and spoil in one place. The first event has a value
    // and parameters, the second neither, so both shapes are covered.
    static FacebookActivity Custom()
    {
        FacebookActivity activity;
        activity.anonId = "XZ0a1b2c3d-anon";
        FacebookAppEvent event;
        event.name = "level_complete";
        event.logTime = 1700000000;
        // Exact in binary, even in single precision, so the test can compare it with plain
        // equality after the trip through JSON.
        event.valueToSum = 2.5;
        event.parameters = Value::MakeMap();
        event.parameters["level"] = 3;
        // The '&' and the spaces would split or alter the form if the client did not escape them.
        event.parameters["mode"] = "boss & friends";
        activity.events.push_back(event);
        FacebookAppEvent activate;
        activate.name = FacebookClient::ACTIVATE_APP_EVENT;
        activate.logTime = 1700000001;
        activity.events.push_back(activate);
        return activity;
    }

    std::optional<FacebookResult> Send(FacebookClient& client, const FacebookActivity& activity)
    {
        std::optional<FacebookResult> result;
        client.SendActivity(activity, [&result](const FacebookResult& r) { result = r; });
        // The callback must not run inside SendActivity, and this applies to refused activities as
        // well.
        EXPECT_FALSE(result.has_value());
        m_http.WaitIdle(10.0);
        return result;
    }

    GraphDouble m_double;
    engine::HttpClient m_http;
};

TEST_F(FacebookClientTest, CustomEventsReachTheGraphAsAForm)
{
    // The first pass sends a plain form to the path without a version, the second a gzipped form
    // to the v17.0 path.
    for (bool gzip : {false, true})
    {
        FacebookSettings settings = Settings();
        settings.gzip = gzip;
        settings.apiVersion = gzip ? "v17.0" : "";
        FacebookClient client(m_http, settings);
        const auto result = Send(client, Custom());
        ASSERT_TRUE(result.has_value());
        EXPECT_FALSE(result->error.Failed()) << result->error.Describe();
        const auto requests = m_double.Server().Requests();
        EXPECT_EQ(*requests.back().Header("Content-Type"), "application/x-www-form-urlencoded");
        EXPECT_EQ(requests.back().Header("Content-Encoding") != nullptr, gzip);
    }
    const auto forms = m_double.Forms();
    ASSERT_EQ(forms.size(), 2u);
    // A copy that can be changed, since indexing a map may insert. Absent fields are therefore
    // tested with count, not with [].
    auto form = forms[0];
    EXPECT_EQ(form["event"], "CUSTOM_APP_EVENTS");
    EXPECT_EQ(form["anon_id"], "XZ0a1b2c3d-anon");
    EXPECT_EQ(form.count("advertiser_id"), 0u);
    EXPECT_EQ(form["advertiser_tracking_enabled"], "0");
    EXPECT_EQ(form["application_tracking_enabled"], "1");
    EXPECT_EQ(form["extinfo"], R"(["a2"])");
    const Value events = JsonSerializer::JsonDecode(form["custom_events"]);
    ASSERT_EQ(events.Size(), 2u);
    EXPECT_EQ(*events[0].Find("_eventName")->AsString(), "level_complete");
    EXPECT_EQ(events[0].Find("_logTime")->AsInt64(), 1700000000);
    EXPECT_EQ(events[0].Find("_valueToSum")->AsDouble(), 2.5);
    EXPECT_EQ(events[0].Find("level")->AsInt(), 3);
    EXPECT_EQ(*events[0].Find("mode")->AsString(), "boss & friends");
    EXPECT_EQ(*events[1].Find("_eventName")->AsString(), "fb_mobile_activate_app");
    // No value was set on this event, so the member has to be left out, not sent as zero.
    EXPECT_FALSE(events[1].Contains("_valueToSum"));
    EXPECT_EQ(forms[1], forms[0]);  // the gzipped form is the same form
}

TEST_F(FacebookClientTest, InstallEventsCarryNoCustomEvents)
{
    FacebookClient client(m_http, Settings());
    FacebookActivity install;
    install.kind = FacebookActivityKind::MOBILE_APP_INSTALL;
    install.advertiserId = "38400000-8cf0-11bd-b23e-10b96e40000d";
    install.advertiserTrackingEnabled = true;
    const auto result = Send(client, install);
    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(result->error.Failed()) << result->error.Describe();
    // at(0) throws if no form was accepted, where plain indexing would read past the end.
    auto form = m_double.Forms().at(0);
    EXPECT_EQ(form["event"], "MOBILE_APP_INSTALL");
    EXPECT_EQ(form["advertiser_id"], install.advertiserId);
    EXPECT_EQ(form["advertiser_tracking_enabled"], "1");
    EXPECT_EQ(form.count("custom_events"), 0u);
}

TEST_F(FacebookClientTest, GraphErrorsAreClassifiedAndTheTokenIsNeverEchoed)
{
    {
        FacebookSettings settings = Settings();
        // Passes the client's own checks but does not match the double's token, so the answer is
        // the code 190 error with its subcode and trace id.
        settings.clientToken = "wrongtoken0123456789";
        FacebookClient client(m_http, settings);
        const auto result = Send(client, Custom());
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(result->error.kind, CloudErrorKind::SERVICE);
        EXPECT_EQ(result->error.code, "190");
        EXPECT_FALSE(result->error.retryable);
        EXPECT_EQ(result->errorSubcode, 463);
        EXPECT_EQ(result->errorType, "OAuthException");
        EXPECT_EQ(result->fbtraceId, "AbCdEf");
    }
    struct Case
    {
        const char* name;
        ServerResponse answer;
        CloudErrorKind kind;
        const char* code;
        bool retryable;
    };
    // Puts the full access token into the error message, to show that a description does not
    // repeat it.
    const std::string echo = std::string(R"({"error": {"message": "Token )") + APP_ID + "|" + CLIENT_TOKEN +
                             R"( rate limited", "type": "OAuthException", "code": 4}})";
    // An error object with a code counts as SERVICE, an error status without one as HTTP, and a
    // 200 without a true success as BAD_ANSWER. Codes 4 and 17 are throttling and retryable, code
    // 10 is not. The text "true" does not stand for the boolean.
    const Case cases[] = {
        {"app throttled, token echoed", Answer(400, echo), CloudErrorKind::SERVICE, "4", true},
        {"user throttled", Answer(400, R"({"error": {"message": "slow down", "code": 17}})"),
         CloudErrorKind::SERVICE, "17", true},
        {"permission", Answer(403, R"({"error": {"message": "no", "code": 10}})"), CloudErrorKind::SERVICE,
         "10", false},
        {"plain server error", Answer(502, "Bad Gateway"), CloudErrorKind::HTTP, "", true},
        {"error of the wrong shape", Answer(400, R"({"error": "nope"})"), CloudErrorKind::HTTP, "", false},
        {"success false", Answer(200, R"({"success": false})"), CloudErrorKind::BAD_ANSWER, "", false},
        {"success not a bool", Answer(200, R"({"success": "true"})"), CloudErrorKind::BAD_ANSWER, "", false},
        {"not JSON", Answer(200, "ok"), CloudErrorKind::BAD_ANSWER, "", false},
        {"huge", Answer(200, std::string(5u << 20, ' ')), CloudErrorKind::TRANSPORT, "", true},
    };
    FacebookClient client(m_http, Settings());
    for (const Case& c : cases)
    {
        // The activity itself is valid, so the double's checks pass and the client sees exactly
        // this answer.
        m_double.Override(c.answer);
        const auto result = Send(client, Custom());
        ASSERT_TRUE(result.has_value()) << c.name;
        EXPECT_EQ(result->error.kind, c.kind) << c.name << ": " << result->error.Describe();
        EXPECT_EQ(result->error.code, c.code) << c.name;
        EXPECT_EQ(result->error.retryable, c.retryable) << c.name;
        // Run for each case, though just the first one echoes the token.
        EXPECT_EQ(result->error.Describe().find(CLIENT_TOKEN), std::string::npos) << c.name;
    }
}

// The Graph error's message, whatever it echoes in whatever shape, is never kept: an error says
// the status, the answer's length, the code and the type field.
TEST_F(FacebookClientTest, ErrorsKeepTheStatusLengthCodeAndTypeButNoTextOfTheAnswer)
{
    FacebookClient client(m_http, Settings());
    for (const auto& [shape, text] : AnalyticsTest::HostileEchoes(std::string(APP_ID) + "|" + CLIENT_TOKEN))
    {
        SCOPED_TRACE(shape);
        const std::string body = R"({"error": {"message": ")" + text +
                                 R"(", "type": "OAuthException", "code": 4, "fbtrace_id": "AbCdEf"}})";
        m_double.Override(Answer(400, body));
        const auto result = Send(client, Custom());
        ASSERT_TRUE(result.has_value());
        // Compares the whole text, so nothing from the message can slip in. Code 4 is throttling,
        // hence the retryable mark at the end.
        EXPECT_EQ(result->error.Describe(), "service (HTTP 400) 4: HTTP 400, " + std::to_string(body.size()) +
                                                " bytes, type OAuthException [retryable]");
        EXPECT_EQ(result->errorType, "OAuthException");
        EXPECT_EQ(result->fbtraceId, "AbCdEf");
    }
    // Fields that should hold a token but hold free text are dropped, not logged.
    m_double.Override(Answer(400, std::string(R"({"error": {"type": ")") + CLIENT_TOKEN + " " +
                                      AnalyticsTest::FREE_TEXT_MARKER +
                                      R"(", "fbtrace_id": "a b", "code": 190}})"));
    const auto result = Send(client, Custom());
    ASSERT_TRUE(result.has_value());
    // Both fields contained a space, so they are dropped as free text. The numeric code beside
    // them is still kept.
    EXPECT_EQ(result->errorType, "");
    EXPECT_EQ(result->fbtraceId, "");
    EXPECT_EQ(result->error.code, "190");
    EXPECT_EQ(result->error.Describe().find(AnalyticsTest::FREE_TEXT_MARKER), std::string::npos);
}

TEST_F(FacebookClientTest, InvalidActivitiesAreRefusedWithoutTraffic)
{
    FacebookClient client(m_http, Settings());
    std::vector<std::pair<const char*, FacebookActivity>> cases;
    // Spoils the first event and leaves the second valid, so one bad event is enough to refuse the
    // whole activity.
    auto withName = [](std::string name)
    {
        FacebookActivity activity = Custom();
        activity.events[0].name = std::move(name);
        return activity;
    };
    cases.emplace_back("name too long", withName(std::string(41, 'a')));
    cases.emplace_back("name starts with a space", withName(" level"));
    cases.emplace_back("name starts with '-'", withName("-level"));
    cases.emplace_back("name with a dot", withName("level.complete"));
    cases.emplace_back("empty name", withName(""));
    FacebookActivity nested = Custom();
    // Parameter values have to be plain; even an empty list is refused.
    nested.events[0].parameters["list"] = Value::MakeList();
    cases.emplace_back("nested parameter", nested);
    FacebookActivity many = Custom();
    // Custom() has already set level and mode, so the event ends up with 28 parameters.
    for (int i = 0; i < 26; ++i)
    {
        many.events[0].parameters["p" + std::to_string(i)] = i;
    }
    cases.emplace_back("26 parameters", many);
    FacebookActivity anonymous = Custom();
    // Custom() sets no advertiser id either, which leaves the activity with nothing to identify
    // the sender by.
    anonymous.anonId.clear();
    cases.emplace_back("no id", anonymous);
    FacebookActivity empty = Custom();
    empty.events.clear();
    cases.emplace_back("no events", empty);
    FacebookActivity notMap = Custom();
    notMap.events[0].parameters = Value("text");
    cases.emplace_back("parameters not a map", notMap);
    for (const auto& [name, activity] : cases)
    {
        const auto result = Send(client, activity);
        ASSERT_TRUE(result.has_value()) << name;
        EXPECT_EQ(result->error.kind, CloudErrorKind::INVALID_REQUEST) << name;
    }
    // Covers all the cases at once: each was answered with INVALID_REQUEST and none reached the
    // server.
    EXPECT_EQ(m_double.Server().RequestCount(), 0u);
    // An underscore or a digit may come first. A space or a hyphen is allowed inside a name,
    // though not at its start.
    for (const char* good :
         {"level_complete", "_private", "9lives", "fb_mobile_activate_app", "with space-dash"})
    {
        EXPECT_TRUE(FacebookClient::IsValidEventName(good)) << good;
    }
}

TEST_F(FacebookClientTest, FormEncodingEscapesEverythingButTheUnreserved)
{
    // Letters, digits and the marks - . _ * go through unchanged.
    EXPECT_EQ(FacebookClient::FormEncode("aZ09-._*"), "aZ09-._*");
    EXPECT_EQ(FacebookClient::FormEncode("a b&c=d|e"), "a+b%26c%3Dd%7Ce");
    // The accented letter is two bytes in UTF-8, and each is escaped on its own with upper-case
    // digits, as %C3%A9.
    EXPECT_EQ(FacebookClient::FormEncode("[\"\xc3\xa9\"]"), "%5B%22%C3%A9%22%5D");
}

}  // namespace
