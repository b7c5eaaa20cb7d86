/*
 * Text helpers for header lists. Trimming and comparing work on views without copying;
 * AppendHeaderLine makes owned strings from the trimmed halves of a line. FindHeader walks the
 * list in order using HeaderNameEquals, so lookup ignores case while the stored spelling stays as
 * it was.
 */
#include "engine/net/http_headers.h"

#include <cctype>

namespace engine
{
namespace
{
bool IsHeaderSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
}  // namespace

bool HeaderNameEquals(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    // std::tolower is undefined for negative values other than EOF, so bytes above 127 must go
    // through unsigned char first.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::string_view TrimHeaderText(std::string_view text)
{
    while (!text.empty() && IsHeaderSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsHeaderSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

const std::string* FindHeader(const HttpHeaders& headers, std::string_view name)
{
    for (const auto& [key, value] : headers)
        if (HeaderNameEquals(key, name))
            return &value;
    return nullptr;
}

bool AppendHeaderLine(std::string_view line, HttpHeaders& headers)
{
    // The first colon splits the line: "Host: a:80" gives "Host" and "a:80".
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos)
        return false;
    headers.emplace_back(std::string(TrimHeaderText(line.substr(0, colon))),
                         std::string(TrimHeaderText(line.substr(colon + 1))));
    return true;
}

bool IsKnownHttpMethod(std::string_view method)
{
    // The comparison is exact, since HTTP methods are case-sensitive: "get" is refused.
    return method == "GET" || method == "POST" || method == "PUT" || method == "DELETE" ||
           method == "PATCH" || method == "HEAD";
}

bool HeadersWellFormed(const HttpHeaders& headers)
{
    const auto hasLineBreak = [](std::string_view text)
    { return text.find('\r') != std::string_view::npos || text.find('\n') != std::string_view::npos; };
    // An empty value passes, an empty name does not.
    for (const auto& [name, value] : headers)
        if (name.empty() || hasLineBreak(name) || hasLineBreak(value) || name.find(':') != std::string::npos)
            return false;
    return true;
}
}  // namespace engine
