#pragma once
// Internal helpers shared by the cloud clients: JSON answers, AWS error bodies, the clock.
// No stability promise: include only from analytics/cloud/.

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "analytics/cloud/cloud_error.h"
#include "core/utils/value.h"
#include "engine/net/http_client.h"

namespace VXAnalytics::Cloud::Detail
{

// Seconds since the Unix epoch; injectable so that tests can move time.
using EpochClock = std::function<double()>;

// The system clock.
double SystemEpochSeconds();

// The map at the top of a JSON answer, or nullopt when the text is not a JSON object.
std::optional<VXCore::Utils::Value> DecodeJsonObject(std::string_view text);

// The JSON text of `value`, or nullopt (it never fails for the maps our clients build).
std::optional<std::string> EncodeJson(const VXCore::Utils::Value& value);

// A string member of map `object`, or nullptr when absent or not a string.
const std::string* StringMember(const VXCore::Utils::Value& object, std::string_view key);

// Whether an AWS error code (or, for unknown codes, the HTTP status) is worth retrying:
// throttling, limits, internal failures, 429 and 500/502/503/504/509; never bad arguments,
// missing resources, denied access or KMS key problems.
bool IsRetryableAwsError(std::string_view code, int httpStatus);

// The error of a non-2xx AWS JSON 1.1 answer: its code is `__type` (the part after '#', or the
// x-amzn-ErrorType header) when it reads as one (ServiceToken, redacted with `secrets`); its
// message says only the status and the answer's length. The body's `message` is never taken:
// a server's free text is not ours to log, whatever secret it may echo in whatever encoding.
CloudError AwsErrorFromResponse(const engine::HttpResponse& response,
                                std::initializer_list<std::string_view> secrets);

// Our own words for an answer, for errors and logs: "HTTP <status>, <n> bytes".
std::string DescribeAnswer(const engine::HttpResponse& response);

// `text` when it reads as a service's error code or type (1 to 64 letters, digits, '_', '.' or
// '-'), with `secrets` redacted; empty otherwise.
std::string ServiceToken(std::string_view text, std::initializer_list<std::string_view> secrets);

// A BAD_ANSWER error naming what was wrong with a success answer.
CloudError BadAnswer(const engine::HttpResponse& response, std::string what);

}  // namespace VXAnalytics::Cloud::Detail
