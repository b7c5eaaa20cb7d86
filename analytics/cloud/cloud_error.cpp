// CloudError helpers and redaction.

#include "analytics/cloud/cloud_error.h"

#include <algorithm>
#include <vector>

#include "engine/net/crypto.h"

namespace VXAnalytics::Cloud
{

namespace
{

// Blanks the value after `marker` up to the next separator (space, comma, quote, end).
void BlankAfter(std::string& text, std::string_view marker)
{
    // In "Credential=abc/scope, Signature=1f" the first marker's value ends at the comma, so the
    // scope goes with it and the rest of the text stays readable. A marker with nothing behind it
    // still gets the placeholder.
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
        // Ten is the length of "<redacted>"; the search resumes behind the inserted text, so each
        // round moves forward.
        at = start + 10;
    }
}

// Percent-encoding of every byte outside the unreserved set, with upper- or lower-case hex;
// `spaceAsPlus` gives the form-encoded shape.
std::string PercentEncoded(std::string_view text, bool upperHex, bool spaceAsPlus)
{
    const char* hex = upperHex ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string out;
    for (const char ch : text)
    {
        // Plain char may be signed, and a byte above 127 would then be negative and index outside
        // the hex digits after the shift.
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '_' || c == '.' || c == '~')
            out += ch;
        else if (c == ' ' && spaceAsPlus)
            out += '+';
        else
        {
            // A slash, byte 0x2F, becomes "%2F" or "%2f": the high four bits pick the first digit
            // and the low four the second.
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// The secret as JSON writers may echo it: "/" written as "\/", quotes and backslashes escaped.
std::string JsonEscaped(std::string_view text)
{
    std::string out;
    for (const char c : text)
    {
        if (c == '/' || c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out;
}

// Every shape in which a secret can come back in an answer or an error text.
std::vector<std::string> SecretForms(std::string_view secret)
{
    // For "ab/c" the list ends up with six forms: the raw text, "ab%2Fc", "ab%2fc", "ab\/c",
    // "YWIvYw==" and "YWIvYw". Shapes that come out equal, such as the two space styles of a
    // secret without spaces, are kept once.
    std::vector<std::string> forms{std::string(secret)};
    const auto add = [&forms](std::string form)
    {
        for (const std::string& known : forms)
            if (known == form)
                return;
        forms.push_back(std::move(form));
    };
    for (const bool upper : {true, false})
        for (const bool plus : {false, true})
            add(PercentEncoded(secret, upper, plus));
    add(JsonEscaped(secret));
    std::string base64 = engine::Base64Encode(secret);
    add(base64);
    // Base64 without its padding, and the URL-safe alphabet.
    while (!base64.empty() && base64.back() == '=')
        base64.pop_back();
    add(base64);
    // Only the unpadded text is converted. Padded URL-safe text contains this form too, so the
    // secret part is still found and at most the "=" signs remain.
    for (char& c : base64)
        c = c == '+' ? '-' : c == '/' ? '_' : c;
    add(base64);
    // Longest first, so that a longer form is not left half-replaced by a shorter one.
    std::sort(forms.begin(), forms.end(),
              [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    return forms;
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
    // Reached only by a value outside the enumerators. Without a default label, compilers can warn
    // when a new kind has no case.
    return "unknown";
}

std::string CloudError::Describe() const
{
    // A throttled call reads "service (HTTP 400) ThrottlingException: Rate exceeded [retryable]".
    // Parts that are empty or zero are left out together with their punctuation.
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
    // No secrets are known at this point, so this blanks the marked values and limits the length.
    // The status stays 0.
    error.message = RedactSecrets(response.errorMessage, {});
    return error;
}

CloudError InvalidRequest(std::string message)
{
    CloudError error;
    error.kind = CloudErrorKind::INVALID_REQUEST;
    // The text is taken as given, with no redaction or length limit, so pass wording that holds no
    // secret. The error is not retryable, because the same arguments would be refused again.
    error.message = std::move(message);
    return error;
}

std::string RedactSecrets(std::string text, std::initializer_list<std::string_view> secrets)
{
    for (std::string_view secret : secrets)
    {
        // An empty pattern matches at every position, so the replace loop below would insert
        // placeholders without end.
        if (secret.empty())
        {
            continue;
        }
        // Known secrets go first, wherever they stand; the markers then catch values the caller
        // could not name.
        for (const std::string& form : SecretForms(secret))
        {
            std::size_t at = 0;
            while ((at = text.find(form, at)) != std::string::npos)
            {
                text.replace(at, form.size(), "<redacted>");
                at += 10;
            }
        }
    }
    BlankAfter(text, "Signature=");
    BlankAfter(text, "Credential=");
    BlankAfter(text, "X-Amz-Security-Token=");
    BlankAfter(text, "access_token=");
    // Cutting comes last: cut earlier, a secret across the limit would leave a front part that
    // matches no form. A shortened text is 400 characters plus the three dots.
    if (text.size() > MAX_MESSAGE_LENGTH)
    {
        text.resize(MAX_MESSAGE_LENGTH);
        text += "...";
    }
    return text;
}

}  // namespace VXAnalytics::Cloud
