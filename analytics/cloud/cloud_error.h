#pragma once
// How our cloud clients report failure, and the redaction every reported text goes through.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "engine/net/http_client.h"

namespace VXAnalytics::Cloud
{

// Where a call failed.
enum class CloudErrorKind : uint8_t
{
    NONE,             // it succeeded
    INVALID_REQUEST,  // refused before sending (limits, malformed arguments, missing settings)
    NO_CREDENTIALS,   // credentials could not be obtained
    TRANSPORT,        // no usable answer: refused, timed out, cut off, too large
    HTTP,             // an HTTP error status without a recognisable service error body
    SERVICE,          // the service answered with an error code
    BAD_ANSWER,       // a success status with a body that is not what the API promises
};

// A failure as the caller sees it. Texts are redacted: they never carry keys, tokens or signatures.
struct CloudError
{
    CloudErrorKind kind = CloudErrorKind::NONE;
    int httpStatus = 0;      // 0 when no answer arrived
    std::string code;        // the service's error code ("ResourceNotFoundException", "190")
    std::string message;     // human-readable, bounded in length
    bool retryable = false;  // trying the same call again later may succeed
    bool timedOut = false;

    bool Failed() const { return kind != CloudErrorKind::NONE; }
    // One line for a log: kind, status, code and message.
    std::string Describe() const;
};

// Name of a kind for logs ("transport", "service", ...).
std::string_view CloudErrorKindName(CloudErrorKind kind);

// A TRANSPORT error from a response that had no usable answer (retryable: nothing was processed
// as far as the caller can tell, and the usual causes pass).
CloudError TransportFailure(const engine::HttpResponse& response);

// An INVALID_REQUEST error with `message`.
CloudError InvalidRequest(std::string message);

// `text` with every occurrence of each non-empty secret replaced by "<redacted>" in each shape it can
// come back in (raw, percent-encoded with either hex case, form-encoded, JSON-escaped, Base64 with or
// without padding and in the URL-safe alphabet), the value of any
// "Signature=" or "Credential=" part blanked, and cut to MAX_MESSAGE_LENGTH characters. Secrets
// shorter than four characters are still replaced (a short secret is a bad secret, not a safe one).
std::string RedactSecrets(std::string text, std::initializer_list<std::string_view> secrets);

// Longest message a CloudError carries; a hostile answer cannot make our logs grow without bound.
inline constexpr std::size_t MAX_MESSAGE_LENGTH = 400;

}  // namespace VXAnalytics::Cloud
