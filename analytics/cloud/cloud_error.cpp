// CloudError helpers and redaction.

#include "analytics/cloud/cloud_error.h"

namespace VXAnalytics::Cloud
{

namespace
{

// Blanks the value after `marker` up to the next separator (space, comma, quote, end).
void BlankAfter(std::string& text, std::string_view marker)
{
    std::size_t at = 0;
    while ((at = text.find(marker, at)) != std::string::npos)
    {
        const std::size_t start = at + marker.size();
        std::size_t end = start;
        while (end < text.size() && text[end] != ' ' && text[end] != ',' && text[end] != '"' &&
               text[end] != '\'' && text[end] != '&' && text[end] != '\n')
        {
            ++end;
        }
        text.replace(start, end - start, "<redacted>");
        at = start + 10;
    }
}

}  // namespace

std::string_view CloudErrorKindName(CloudErrorKind kind)
{
    switch (kind)
    {
        case CloudErrorKind::NONE:
            return "none";
        case CloudErrorKind::INVALID_REQUEST:
            return "invalid request";
        case CloudErrorKind::NO_CREDENTIALS:
            return "no credentials";
        case CloudErrorKind::TRANSPORT:
            return "transport";
        case CloudErrorKind::HTTP:
            return "http";
        case CloudErrorKind::SERVICE:
            return "service";
        case CloudErrorKind::BAD_ANSWER:
            return "bad answer";
    }
    return "unknown";
}

std::string CloudError::Describe() const
{
    std::string text(CloudErrorKindName(kind));
    if (httpStatus != 0)
    {
        text += " (HTTP " + std::to_string(httpStatus) + ")";
    }
    if (!code.empty())
    {
        text += " " + code;
    }
    if (!message.empty())
    {
        text += ": " + message;
    }
    if (retryable)
    {
        text += " [retryable]";
    }
    return text;
}

CloudError TransportFailure(const engine::HttpResponse& response)
{
    CloudError error;
    error.kind = CloudErrorKind::TRANSPORT;
    error.retryable = true;
    error.timedOut = response.timedOut;
    error.message = RedactSecrets(response.errorMessage, {});
    return error;
}

CloudError InvalidRequest(std::string message)
{
    CloudError error;
    error.kind = CloudErrorKind::INVALID_REQUEST;
    error.message = std::move(message);
    return error;
}

std::string RedactSecrets(std::string text, std::initializer_list<std::string_view> secrets)
{
    for (std::string_view secret : secrets)
    {
        if (secret.empty())
        {
            continue;
        }
        std::size_t at = 0;
        while ((at = text.find(secret, at)) != std::string::npos)
        {
            text.replace(at, secret.size(), "<redacted>");
            at += 10;
        }
    }
    BlankAfter(text, "Signature=");
    BlankAfter(text, "Credential=");
    BlankAfter(text, "X-Amz-Security-Token=");
    BlankAfter(text, "access_token=");
    if (text.size() > MAX_MESSAGE_LENGTH)
    {
        text.resize(MAX_MESSAGE_LENGTH);
        text += "...";
    }
    return text;
}

}  // namespace VXAnalytics::Cloud
