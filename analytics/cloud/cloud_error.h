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

// A failure as the caller sees it. No text of a service's answer is kept but its error code or
// type (a short token, redacted): the message is our own words (the status and the answer's
// length, or what was wrong with it), or the transport's. Texts never carry keys, tokens or
// signatures.
struct CloudError
{
    CloudErrorKind kind = CloudErrorKind::NONE;
    int httpStatus = 0;      // 0 when no answer arrived
    std::string code;        // the service's error code ("ResourceNotFoundException", "190")
    std::string message;     // human-readable, bounded in length, never the answer's own text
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

// A second line of defence for the few texts an error keeps (the transport's message, the short
// codes and types of an answer); an answer's free text is never kept at all, since no list of
// shapes can cover every encoding a server may echo a secret in.
// `text` with every occurrence of each non-empty secret replaced by "<redacted>" in each shape it can
// come back in (raw, percent-encoded with either hex case, form-encoded, JSON-escaped, Base64 with or
// without padding and in the URL-safe alphabet), the value of any
// "Signature=" or "Credential=" part blanked, and cut to MAX_MESSAGE_LENGTH characters. Secrets
// shorter than four characters are still replaced (a short secret is a bad secret, not a safe one).
std::string RedactSecrets(std::string text, std::initializer_list<std::string_view> secrets);

// Longest message a CloudError carries; a hostile answer cannot make our logs grow without bound.
inline constexpr std::size_t MAX_MESSAGE_LENGTH = 400;

}  // namespace VXAnalytics::Cloud
