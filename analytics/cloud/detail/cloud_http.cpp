// Shared helpers of the cloud clients.

#include "analytics/cloud/detail/cloud_http.h"

#include <algorithm>
#include <array>
#include <chrono>

#include "core/utils/json_serializer.h"

namespace VXAnalytics::Cloud::Detail
{

using VXCore::Utils::JsonSerializer;
using VXCore::Utils::Value;

// Gives the cloud clients a wall clock, URL splitting, JSON access and one reading of AWS
// failures. AwsErrorFromResponse does most of the work: it decodes the body with DecodeJsonObject,
// picks fields with StringMember, redacts the texts and asks IsRetryableAwsError for a verdict.
// BadAnswer covers the other case, a response that arrived but lacks the promised content. Missing
// or malformed input comes back as nullopt, a null pointer or a less specific error, so callers
// must test for these.
double SystemEpochSeconds()
{
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::optional<Value> DecodeJsonObject(std::string_view text)
{
    bool success = false;
    Value value = JsonSerializer::JsonDecode(text, success);
    // Valid JSON that is an array, a string or a number is refused as well, so callers can look up
    // members right away.
    if (!success || !value.IsMap())
    {
        return std::nullopt;
    }
    return value;
}

std::optional<std::string> EncodeJson(const Value& value)
{
    return JsonSerializer::JsonEncode(value);
}

const std::string* StringMember(const Value& object, std::string_view key)
{
    // A missing member and one of another type both give null. The result is a pointer into
    // `object`, so use it only while that value lives.
    const Value* member = object.Find(key);
    return member != nullptr ? member->AsString() : nullptr;
}

bool IsRetryableAwsError(std::string_view code, int httpStatus)
{
    // Keep the array size equal to the number of entries. Surplus elements would be empty strings,
    // and an empty code would then match and count as retryable.
    static constexpr std::array<std::string_view, 16> RETRYABLE = {
        "ProvisionedThroughputExceededException",
        "ThrottlingException",
        "Throttling",
        "ThrottledException",
        "RequestThrottledException",
        "TooManyRequestsException",
        "LimitExceededException",
        "RequestLimitExceeded",
        "KMSThrottlingException",
        "InternalFailure",
        "InternalErrorException",
        "InternalServerError",
        "ServiceUnavailable",
        "ServiceUnavailableException",
        "RequestTimeoutException",
        // Temporary credentials ran out: a retry with fresh ones (which the caller fetches) works.
        "ExpiredTokenException",
    };
    static constexpr std::array<std::string_view, 11> PERMANENT = {
        "ResourceNotFoundException",    "InvalidArgumentException",
        "AccessDeniedException",        "ValidationException",
        "SerializationException",       "NotAuthorizedException",
        "UnrecognizedClientException",  "InvalidSignatureException",
        "IncompleteSignatureException", "MissingAuthenticationTokenException",
        "ResourceInUseException",
    };
    // This list is searched before the "KMS" prefix test, or KMSThrottlingException would be taken
    // for a permanent key problem.
    if (std::find(RETRYABLE.begin(), RETRYABLE.end(), code) != RETRYABLE.end())
    {
        return true;
    }
    // KMSDisabledException, KMSNotFoundException, KMSAccessDeniedException and the rest: the key
    // must be fixed first.
    if (code.rfind("KMS", 0) == 0 || std::find(PERMANENT.begin(), PERMANENT.end(), code) != PERMANENT.end())
    {
        return false;
    }
    // Only an unlisted or empty code gets this far, so a known code outweighs the status:
    // ResourceNotFoundException with status 500 is not retried, while an unknown code with 500 is.
    return httpStatus == 429 || httpStatus == 500 || httpStatus == 502 || httpStatus == 503 ||
           httpStatus == 504 || httpStatus == 509;
}

std::string DescribeAnswer(const engine::HttpResponse& response)
{
    return "HTTP " + std::to_string(response.status) + ", " + std::to_string(response.body.size()) + " bytes";
}

std::string ServiceToken(std::string_view text, std::initializer_list<std::string_view> secrets)
{
    const bool token = !text.empty() && text.size() <= 64 &&
                       std::all_of(text.begin(), text.end(),
                                   [](char c)
                                   {
                                       return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                                              (c >= '0' && c <= '9') || c == '_' || c == '.' || c == '-';
                                   });
    return token ? RedactSecrets(std::string(text), secrets) : std::string();
}

CloudError AwsErrorFromResponse(const engine::HttpResponse& response,
                                std::initializer_list<std::string_view> secrets)
{
    CloudError error;
    error.kind = CloudErrorKind::HTTP;
    error.httpStatus = response.status;

    std::string code;
    if (const std::optional<Value> body = DecodeJsonObject(response.body))
    {
        if (const std::string* type = StringMember(*body, "__type"))
        {
            code = *type;
        }
    }
    if (code.empty())
    {
        if (const std::string* header = engine::FindHeader(response.headers, "x-amzn-ErrorType"))
        {
            code = header->substr(0, header->find(':'));
        }
    }
    if (const std::size_t hash = code.rfind('#'); hash != std::string::npos)
    {
        code = code.substr(hash + 1);
    }
    error.code = ServiceToken(code, secrets);
    if (!error.code.empty())
    {
        error.kind = CloudErrorKind::SERVICE;
    }
    error.message = DescribeAnswer(response);
    error.retryable = IsRetryableAwsError(error.code, response.status);
    return error;
}

CloudError BadAnswer(const engine::HttpResponse& response, std::string what)
{
    CloudError error;
    error.kind = CloudErrorKind::BAD_ANSWER;
    error.httpStatus = response.status;
    // `what` is stored unredacted, so pass fixed wording and not parts of the body. The error
    // keeps the default of not retryable.
    error.message = std::move(what);
    return error;
}

}  // namespace VXAnalytics::Cloud::Detail
