// The one URL parser: the parts of the URLs our clients request, and every hostile URL of the
// shared table refused, by the parser itself or by the request rule on top of it.
#include "engine/net/url.h"

#include <gtest/gtest.h>

#include <string>

#include "common/net/hostile_urls.h"
#include "engine/net/http_client.h"

namespace
{

// ASSERT_TRUE on the parse result stops the whole test at the first URL that fails to parse,
// because the checks after it dereference the optional. The EXPECT lines let one case report
// several wrong parts at once.
TEST(Url, ReadsThePartsTheClientsAndTheSignerUse)
{
    struct Case
    {
        const char* text;
        const char* scheme;
        const char* host;
        // 0 stands for a URL that names no port; the scheme's default is not filled in.
        unsigned port;
        // The host plus the port if one was given. An IPv6 address keeps its brackets here but
        // loses them in host: "[::1]:9" against "::1".
        const char* authority;
        const char* path;
        const char* query;
        // What RequestText() puts together again from the parts. The fragment is gone, while the
        // query stays as written, so "y=%2F" is not decoded.
        const char* request;
    };
    const Case cases[] = {
        {"https://kinesis.us-west-2.amazonaws.com/", "https", "kinesis.us-west-2.amazonaws.com", 0,
         "kinesis.us-west-2.amazonaws.com", "/", "", "https://kinesis.us-west-2.amazonaws.com/"},
        {"https://api.gameanalytics.com", "https", "api.gameanalytics.com", 0, "api.gameanalytics.com", "/",
         "", "https://api.gameanalytics.com/"},
        {"HTTP://LocalHost:8080/v2/key/init?x=1&y=%2F#frag", "http", "localhost", 8080, "localhost:8080",
         "/v2/key/init", "x=1&y=%2F", "http://localhost:8080/v2/key/init?x=1&y=%2F"},
        {"http://[::1]:9/", "http", "::1", 9, "[::1]:9", "/", "", "http://[::1]:9/"},
        {"https://Example.COM.:0443?q", "https", "example.com.", 443, "example.com.:443", "/", "q",
         "https://example.com.:443/?q"},
        {"https://graph.facebook.com/v17.0/123/activities", "https", "graph.facebook.com", 0,
         "graph.facebook.com", "/v17.0/123/activities", "",
         "https://graph.facebook.com/v17.0/123/activities"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        std::string why;
        const auto url = engine::ParseUrl(c.text, &why);
        ASSERT_TRUE(url.has_value()) << why;
        EXPECT_EQ(url->scheme, c.scheme);
        EXPECT_EQ(url->host, c.host);
        EXPECT_EQ(url->port, c.port);
        EXPECT_EQ(url->authority, c.authority);
        EXPECT_EQ(url->path, c.path);
        EXPECT_EQ(url->query, c.query);
        EXPECT_EQ(url->RequestText(), c.request);
    }
    EXPECT_FALSE(engine::ParseUrl(std::string(engine::MAX_URL_LENGTH, 'a')).has_value());
}

TEST(Url, EveryHostileUrlIsRefusedWithAReason)
{
    for (const TestNet::HostileUrl& hostile : TestNet::HostileUrls(8080))
    {
        SCOPED_TRACE(hostile.url + " (" + hostile.why + ")");
        // CheckUrl returns the reason for a refusal and an empty string for a URL it accepts.
        EXPECT_FALSE(engine::CheckUrl(hostile.url).empty());
    }
    // Without these, a check that refused every URL would pass the loop above.
    for (const std::string& good : TestNet::GoodUrls(8080))
    {
        EXPECT_EQ(engine::CheckUrl(good), "") << good;
    }
    // Parsed, but not to be requested: the request rule lies on top of the parser.
    EXPECT_TRUE(engine::ParseUrl("http://example.com/").has_value());
    EXPECT_TRUE(engine::ParseUrl("ftp://127.0.0.1/").has_value());
}

}  // namespace
