#pragma once
// AWS Signature Version 4 for the JSON 1.1 POST calls our cloud clients make.
//
// The canonical form follows the published algorithm: canonical request (method, path, query,
// canonical headers, signed header names, hex SHA-256 of the body), string to sign, an HMAC chain
// for the signing key, hex signature. Paths and queries are taken as already in canonical form
// (our calls always post to "/" with no query). Pure functions; thread-safe.

#include <ctime>
#include <string>
#include <string_view>

#include "engine/net/http_client.h"

namespace VXAnalytics::Cloud
{

// A key pair, with the session token of temporary credentials. Secret key and token are secrets:
// nothing that logs or reports errors may print them.
struct AwsCredentials
{
    std::string accessKeyId;
    std::string secretKey;
    std::string sessionToken;  // empty for long-term keys
    double expiration = 0.0;   // epoch seconds; 0 when they do not expire

    bool Empty() const { return accessKeyId.empty() || secretKey.empty(); }
};

// What gets signed. `headers` must include host and x-amz-date; every header given is signed.
struct SigV4Input
{
    std::string method = "POST";
    std::string path = "/";
    std::string query;
    engine::HttpHeaders headers;
    std::string_view body;  // not owned: must outlive the SignV4 call
    std::string region;
    std::string service;
    std::string amzDate;  // YYYYMMDDTHHMMSSZ, the same text as the x-amz-date header
};

// Every intermediate step, so that tests can compare each against published vectors.
struct SigV4Result
{
    std::string canonicalRequest;
    std::string stringToSign;
    std::string scope;          // date/region/service/aws4_request
    std::string signedHeaders;  // lower-case names joined by ';'
    std::string signature;      // lower-case hex
    std::string authorization;  // the Authorization header value
};

// Signs `input` with `credentials` (the session token is not added here: put an
// x-amz-security-token header in `input.headers` to have it signed).
SigV4Result SignV4(const AwsCredentials& credentials, const SigV4Input& input);

// The raw signing key: HMAC chain from "AWS4" + secret over date, region, service, "aws4_request".
std::string DeriveSigningKey(std::string_view secretKey, std::string_view date, std::string_view region,
                             std::string_view service);

// Formats a UTC time as YYYYMMDDTHHMMSSZ.
std::string FormatAmzDate(std::time_t epochSeconds);

// The headers of a signed JSON 1.1 POST to "/": Host, Content-Type, X-Amz-Date, X-Amz-Target,
// X-Amz-Security-Token (when the credentials carry one) and Authorization. `host` is exactly the
// Host header that will be sent (host, plus ":port" when the URL names a port).
engine::HttpHeaders SignJsonPost(const AwsCredentials& credentials, std::string_view region,
                                 std::string_view service, std::string_view host, std::string_view target,
                                 std::string_view body, std::time_t now);

}  // namespace VXAnalytics::Cloud
