// SigV4 signing: canonical request, string to sign, signing key, Authorization header.

#include "analytics/cloud/aws_sigv4.h"

#include <algorithm>
#include <cctype>
#include <utility>
#include <vector>

#include "engine/net/crypto.h"

namespace VXAnalytics::Cloud
{

namespace
{

// Builds the headers that authenticate a JSON POST to an AWS service. SignJsonPost formats the
// time, assembles the headers and hands them to SignV4, which normalises them into a canonical
// request, hashes that into a string to sign, and signs it with a key from DeriveSigningKey. One
// timestamp runs through all of it: the X-Amz-Date header, the string to sign and the date part of
// the scope must agree, or the service computes a different signature. The functions keep no state
// between calls.
std::string Lower(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// Trims the value and collapses inner runs of spaces to one, as the canonical form asks.
std::string CanonicalValue(std::string_view value)
{
    // Traced on "  a \t b  ": the leading blanks leave `out` empty, so no space is pending; the
    // blanks after "a" set the flag once; "b" writes one space and itself; the trailing blanks set
    // the flag, but nothing follows to write it. The result is "a b". A value of blanks alone
    // gives an empty string.
    std::string out;
    out.reserve(value.size());
    bool pendingSpace = false;
    for (char c : value)
    {
        const bool space = c == ' ' || c == '\t';
        if (space)
        {
            pendingSpace = !out.empty();
            continue;
        }
        if (pendingSpace)
        {
            out.push_back(' ');
            pendingSpace = false;
        }
        out.push_back(c);
    }
    return out;
}

}  // namespace

std::string DeriveSigningKey(std::string_view secretKey, std::string_view date, std::string_view region,
                             std::string_view service)
{
    // Each HMAC output is the raw key of the next step, not its hex text, so the order date,
    // region, service, terminator is fixed. Swapping two steps gives a valid-looking key that the
    // service does not share.
    std::string key = "AWS4";
    key.append(secretKey);
    std::string dateKey = engine::HmacSha256(key, date);
    std::string regionKey = engine::HmacSha256(dateKey, region);
    std::string serviceKey = engine::HmacSha256(regionKey, service);
    return engine::HmacSha256(serviceKey, "aws4_request");
}

SigV4Result SignV4(const AwsCredentials& credentials, const SigV4Input& input)
{
    // Lower-case names, sorted; repeated names join their values with commas in the given order.
    std::vector<std::pair<std::string, std::string>> headers;
    for (const auto& [name, value] : input.headers)
    {
        std::string lowerName = Lower(name);
        std::string canonical = CanonicalValue(value);
        auto found = std::find_if(headers.begin(), headers.end(),
                                  [&lowerName](const auto& header) { return header.first == lowerName; });
        if (found != headers.end())
        {
            found->second += "," + canonical;
        }
        else
        {
            headers.emplace_back(std::move(lowerName), std::move(canonical));
        }
    }
    // Names are unique after the merge above, so the order is fully decided by the byte order of
    // the lower-case names.
    std::stable_sort(headers.begin(), headers.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });

    SigV4Result result;
    std::string canonicalHeaders;
    for (const auto& [name, value] : headers)
    {
        // Both lists are built in one pass over the same sorted headers, because the signed names
        // must match the canonical lines in content and order.
        canonicalHeaders += name + ":" + value + "\n";
        if (!result.signedHeaders.empty())
        {
            result.signedHeaders += ";";
        }
        result.signedHeaders += name;
    }

    // `canonicalHeaders` already ends with a newline, so the extra one makes the empty line that
    // separates the headers from the signed names. An empty query still keeps its own empty line.
    result.canonicalRequest = input.method + "\n" + input.path + "\n" + input.query + "\n" +
                              canonicalHeaders + "\n" + result.signedHeaders + "\n" +
                              engine::Sha256Hex(input.body);

    // The scope takes the day from the timestamp itself: "20240102T030405Z" gives "20240102".
    // Reading the clock again here could give another day around midnight.
    const std::string date = input.amzDate.substr(0, 8);
    result.scope = date + "/" + input.region + "/" + input.service + "/aws4_request";
    result.stringToSign = "AWS4-HMAC-SHA256\n" + input.amzDate + "\n" + result.scope + "\n" +
                          engine::Sha256Hex(result.canonicalRequest);

    const std::string signingKey = DeriveSigningKey(credentials.secretKey, date, input.region, input.service);
    result.signature = engine::HexLower(engine::HmacSha256(signingKey, result.stringToSign));
    result.authorization = "AWS4-HMAC-SHA256 Credential=" + credentials.accessKeyId + "/" + result.scope +
                           ", SignedHeaders=" + result.signedHeaders + ", Signature=" + result.signature;
    return result;
}

std::string FormatAmzDate(std::time_t epochSeconds)
{
    std::tm utc{};
    gmtime_r(&epochSeconds, &utc);
    char text[32];
    // Epoch second 0 gives "19700101T000000Z", 16 characters. strftime returns 0 when the text
    // does not fit, which would make the result an empty string.
    const std::size_t length = std::strftime(text, sizeof(text), "%Y%m%dT%H%M%SZ", &utc);
    return std::string(text, length);
}

engine::HttpHeaders SignJsonPost(const AwsCredentials& credentials, std::string_view region,
                                 std::string_view service, std::string_view host, std::string_view target,
                                 std::string_view body, std::time_t now)
{
    SigV4Input input;
    input.region = std::string(region);
    input.service = std::string(service);
    input.amzDate = FormatAmzDate(now);
    input.body = body;
    input.headers = {
        {"Host", std::string(host)},
        {"Content-Type", "application/x-amz-json-1.1"},
        {"X-Amz-Date", input.amzDate},
        {"X-Amz-Target", std::string(target)},
    };
    // The token has to join the headers before SignV4 runs, so that it is covered by the
    // signature.
    if (!credentials.sessionToken.empty())
    {
        input.headers.emplace_back("X-Amz-Security-Token", credentials.sessionToken);
    }
    const SigV4Result signature = SignV4(credentials, input);
    // The headers are moved out only after signing. They keep the spelling given above, since
    // SignV4 lower-cases its own copies, and Authorization comes last because it cannot be part of
    // what it signs.
    engine::HttpHeaders headers = std::move(input.headers);
    headers.emplace_back("Authorization", signature.authorization);
    return headers;
}

}  // namespace VXAnalytics::Cloud
