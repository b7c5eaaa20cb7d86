/*
 * Feeds sample texts to RedactSecrets and compares what comes back. Whole results are compared
 * where possible, so text lost around a secret fails a test just as a leaked secret does.
 */
#include "analytics/cloud/cloud_error.h"

#include <gtest/gtest.h>

namespace
{

using VXAnalytics::Cloud::RedactSecrets;

TEST(CloudError, RedactionRemovesSecretsAndSignatureParts)
{
    struct Case
    {
        const char* name;
        std::string text;
        std::vector<std::string> secrets;
        std::string expected;
    };
    // The last two cases pass no secrets, so the parts must be found by their labels. A credential
    // ends at the comma, while the token value runs past '|' and stops at '&'.
    const Case cases[] = {
        {"every occurrence",
         "token abc123 and abc123 again",
         {"abc123"},
         "token <redacted> and <redacted> again"},
        {"several secrets", "k=SECRETKEY t=TOKEN", {"SECRETKEY", "TOKEN"}, "k=<redacted> t=<redacted>"},
        {"empty secret ignored", "nothing here", {""}, "nothing here"},
        {"authorization parts",
         "Authorization=AWS4-HMAC-SHA256 Credential=AKID/20150830/x, Signature=5da7c1, rest",
         {},
         "Authorization=AWS4-HMAC-SHA256 Credential=<redacted>, Signature=<redacted>, rest"},
        {"query-style token", "url?access_token=123|abc&x=1", {}, "url?access_token=<redacted>&x=1"},
    };
    for (const Case& c : cases)
    {
        std::string text = c.text;
        // The secrets are spelled out as a braced list for each size, so a case may hold at most
        // two; a longer list would reach the last branch and be passed as none.
        if (c.secrets.size() == 1)
        {
            text = RedactSecrets(text, {c.secrets[0]});
        }
        else if (c.secrets.size() == 2)
        {
            text = RedactSecrets(text, {c.secrets[0], c.secrets[1]});
        }
        else
        {
            text = RedactSecrets(text, {});
        }
        EXPECT_EQ(text, c.expected) << c.name;
    }
}

TEST(CloudError, LongTextsAreCutAfterRedaction)
{
    // A secret straddling the cut must not leave its first half behind.
    const std::string secret = "S3CR3T-VALUE-0123456789";
    // The secret starts five characters before the limit, so cutting first would leave "S3CR3" at
    // the end, where the whole secret no longer matches.
    std::string text(VXAnalytics::Cloud::MAX_MESSAGE_LENGTH - 5, 'x');
    text += secret;
    text += std::string(1000, 'y');
    const std::string redacted = RedactSecrets(text, {secret});
    EXPECT_LE(redacted.size(), VXAnalytics::Cloud::MAX_MESSAGE_LENGTH + 3);
    EXPECT_EQ(redacted.find("S3CR"), std::string::npos);
}

TEST(CloudError, SecretsAreRedactedInEveryShapeTheyComeBackIn)
{
    // A client token with the characters that change under each encoding.
    const std::string token = "ab/c+d%e=f g";
    struct Case
    {
        const char* name;
        std::string shape;
    };
    // The space has two encoded forms, %20 and '+', and JSON may put a backslash before '/'.
    const Case cases[] = {
        {"raw", token},
        {"URL-encoded, upper-case hex", "ab%2Fc%2Bd%25e%3Df%20g"},
        {"URL-encoded, lower-case hex", "ab%2fc%2bd%25e%3df%20g"},
        {"form-encoded", "ab%2Fc%2Bd%25e%3Df+g"},
        {"JSON-escaped", "ab\\/c+d%e=f g"},
        {"Base64", "YWIvYytkJWU9ZiBn"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string text = "server said: token " + c.shape + " is bad";
        EXPECT_EQ(RedactSecrets(text, {token}), "server said: token <redacted> is bad");
    }
}

}  // namespace
