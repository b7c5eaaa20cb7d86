/*
 * Checks the request signer against fixed known answers and against itself. The first two tests
 * compare its output with the suite's strings. The later ones check relations: two spellings of a
 * header must sign alike, and the headers made by SignJsonPost must give the same authorization
 * when fed back to SignV4. The two helpers supply the common credentials and input, which tests
 * alter in their own copies.
 */
#include "analytics/cloud/aws_sigv4.h"

#include <gtest/gtest.h>

#include "engine/net/crypto.h"

namespace
{

using VXAnalytics::Cloud::AwsCredentials;
using VXAnalytics::Cloud::SigV4Input;

// The public SigV4 test suite's fixed inputs.
AwsCredentials SuiteCredentials()
{
    AwsCredentials credentials;
    credentials.accessKeyId = "AKIDEXAMPLE";
    credentials.secretKey = "wJalrXUtnFEMI/K7MDENG+bPxRfiCYEXAMPLEKEY";
    return credentials;
}

// Sets no method or path: the expected canonical request below shows that the signer then uses
// POST and "/", with an empty query line.
SigV4Input SuiteInput()
{
    SigV4Input input;
    input.region = "us-east-1";
    input.service = "service";
    // Must equal the X-Amz-Date header below. Its first eight characters, 20150830, reappear as
    // the date in the credential scope.
    input.amzDate = "20150830T123600Z";
    input.headers = {{"Host", "example.amazonaws.com"}, {"X-Amz-Date", "20150830T123600Z"}};
    return input;
}

TEST(AwsSigV4, PostVanillaMatchesTheSuite)
{
    const auto result = VXAnalytics::Cloud::SignV4(SuiteCredentials(), SuiteInput());
    // The stages are checked in the order they are built, so the first failure shows where signing
    // went astray. The empty line after the path is the query, and the last line is the hash of
    // the body.
    EXPECT_EQ(result.canonicalRequest,
              "POST\n/\n\nhost:example.amazonaws.com\nx-amz-date:20150830T123600Z\n\nhost;x-amz-date\n"
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    // This hash is also the last line of the string to sign; checking it separately tells a
    // hashing error from an assembly error.
    EXPECT_EQ(engine::Sha256Hex(result.canonicalRequest),
              "553f88c9e4d10fc9e109e2aeb65f030801b70c2f6468faca261d401ae622fc87");
    EXPECT_EQ(result.stringToSign,
              "AWS4-HMAC-SHA256\n20150830T123600Z\n20150830/us-east-1/service/aws4_request\n"
              "553f88c9e4d10fc9e109e2aeb65f030801b70c2f6468faca261d401ae622fc87");
    EXPECT_EQ(result.signature, "5da7c1a2acd57cee7505fc6676e4e544621c30862966e37dddb68e92efbe5d6b");
    EXPECT_EQ(result.authorization,
              "AWS4-HMAC-SHA256 Credential=AKIDEXAMPLE/20150830/us-east-1/service/aws4_request, "
              "SignedHeaders=host;x-amz-date, "
              "Signature=5da7c1a2acd57cee7505fc6676e4e544621c30862966e37dddb68e92efbe5d6b");
}

TEST(AwsSigV4, PostFormBodyMatchesTheSuite)
{
    SigV4Input input = SuiteInput();
    // Given out of order and in mixed case: the canonical form sorts and lower-cases names.
    input.headers.insert(input.headers.begin(), {"Content-Type", "application/x-www-form-urlencoded"});
    const std::string body = "Param1=value1";
    input.body = body;
    const auto result = VXAnalytics::Cloud::SignV4(SuiteCredentials(), input);
    EXPECT_EQ(result.signedHeaders, "content-type;host;x-amz-date");
    // Differs from the plain POST's signature because the added header and the body's hash both
    // enter the canonical request.
    EXPECT_EQ(result.signature, "ff11897932ad3f4e8b18135d722051e5ac45fc38421b1da7b9d196a0fe09473a");
}

TEST(AwsSigV4, HeaderValuesAreTrimmedAndInnerSpacesCollapsed)
{
    SigV4Input spaced = SuiteInput();
    spaced.headers.emplace_back("My-Header1", "  value1   with    spaces  ");
    SigV4Input tidy = SuiteInput();
    tidy.headers.emplace_back("my-header1", "value1 with spaces");
    const auto a = VXAnalytics::Cloud::SignV4(SuiteCredentials(), spaced);
    const auto b = VXAnalytics::Cloud::SignV4(SuiteCredentials(), tidy);
    // Equal signatures alone would also result if the signer dropped this header from both
    // requests, so the normalised text is looked for as well.
    EXPECT_NE(a.canonicalRequest.find("my-header1:value1 with spaces\n"), std::string::npos);
    // Also shows that the case of the name does not matter: "My-Header1" and "my-header1" sign
    // alike.
    EXPECT_EQ(a.signature, b.signature);
}

TEST(AwsSigV4, SignedJsonPostCarriesEveryPartAndSignsTheToken)
{
    AwsCredentials credentials = SuiteCredentials();
    // With a session token set, the token must appear both as a header and in the signed header
    // list.
    credentials.sessionToken = "session-token-value";
    const std::string body = R"({"StreamName": "s"})";
    // A fixed time instead of the current one makes the date header and the credential scope
    // predictable.
    const std::time_t when = 1440938160;  // 2015-08-30T12:36:00Z
    const engine::HttpHeaders headers = VXAnalytics::Cloud::SignJsonPost(
        credentials, "us-west-2", "kinesis", "127.0.0.1:4567", "Kinesis_20131202.DescribeStream", body, when);

    ASSERT_NE(engine::FindHeader(headers, "X-Amz-Date"), nullptr);
    EXPECT_EQ(*engine::FindHeader(headers, "X-Amz-Date"), "20150830T123600Z");
    EXPECT_EQ(*engine::FindHeader(headers, "Host"), "127.0.0.1:4567");
    EXPECT_EQ(*engine::FindHeader(headers, "Content-Type"), "application/x-amz-json-1.1");
    EXPECT_EQ(*engine::FindHeader(headers, "X-Amz-Target"), "Kinesis_20131202.DescribeStream");
    EXPECT_EQ(*engine::FindHeader(headers, "X-Amz-Security-Token"), "session-token-value");
    const std::string* authorization = engine::FindHeader(headers, "Authorization");
    // Fatal on failure, since the pointer is dereferenced just below.
    ASSERT_NE(authorization, nullptr);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The signature after it is left open here and recomputed below.
    EXPECT_EQ(authorization->rfind(
                  "AWS4-HMAC-SHA256 Credential=AKIDEXAMPLE/20150830/us-west-2/kinesis/aws4_request, "
                  "SignedHeaders=content-type;host;x-amz-date;x-amz-security-token;x-amz-target, "
                  "Signature=",
                  0),
              0u)
        << *authorization;

    // Recomputing from the headers as sent gives the same signature; any change to the body or
    // the token gives another.
    SigV4Input check;
    check.region = "us-west-2";
    check.service = "kinesis";
    check.amzDate = "20150830T123600Z";
    for (const auto& header : headers)
    {
        // Authorization carries the signature itself, so it was not among the signed headers and
        // has to be left out of the recomputation.
        if (header.first != "Authorization")
        {
            check.headers.push_back(header);
        }
    }
    check.body = body;
    const std::string expected = VXAnalytics::Cloud::SignV4(credentials, check).authorization;
    EXPECT_EQ(*authorization, expected);
    const std::string tampered = R"({"StreamName": "t"})";
    // Only the body changes, by one letter, so a different result shows that the body is covered
    // by the signature.
    check.body = tampered;
    EXPECT_NE(VXAnalytics::Cloud::SignV4(credentials, check).authorization, expected);
    // The secret never appears in what is sent.
    for (const auto& [name, value] : headers)
    {
        EXPECT_EQ(value.find(credentials.secretKey), std::string::npos) << name;
    }
}

TEST(AwsSigV4, FormatsTheDateInUtc)
{
    // The epoch checks zero padding, and a conversion in local time would shift the hour on a
    // machine away from UTC.
    EXPECT_EQ(VXAnalytics::Cloud::FormatAmzDate(0), "19700101T000000Z");
    EXPECT_EQ(VXAnalytics::Cloud::FormatAmzDate(1440938160), "20150830T123600Z");
    // A leap day in a century year: 2000 divides by 400, so 29 February exists.
    EXPECT_EQ(VXAnalytics::Cloud::FormatAmzDate(951782400), "20000229T000000Z");
}

}  // namespace
