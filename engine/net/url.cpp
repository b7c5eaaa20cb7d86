// ParseUrl and CheckUrl: one reading of a URL for both HTTP clients, the settings check and the
// request signer.
#include "engine/net/url.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "engine/net/http_client.h"

namespace engine
{
namespace
{
// The ranges are spelled out instead of using std::isalpha, so the answer does not depend on the
// locale, and a byte above 127 is simply not a letter.
bool IsAlpha(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsHex(char c)
{
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// std::tolower is undefined for a negative char, hence the unsigned char parameter.
std::string Lower(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// Characters a path, query or fragment may hold as they are (RFC 3986 pchar, '/' and '?'; '%'
// is checked as an escape).
bool IsPathCharacter(char c)
{
    if (IsAlpha(c) || IsDigit(c))
        return true;
    switch (c)
    {
        case '-':
        case '.':
        case '_':
        case '~':
        case '!':
        case '$':
        case '&':
        case '\'':
        case '(':
        case ')':
        case '*':
        case '+':
        case ',':
        case ';':
        case '=':
        case ':':
        case '@':
        case '/':
        case '?':
        case '%':
            return true;
        default:
            return false;
    }
}

// Returns false in every case, so a check can record its reason and refuse in one statement. A
// null `outError` drops the reason but not the refusal.
bool Fail(std::string* outError, const char* why)
{
    if (outError != nullptr)
        *outError = why;
    return false;
}

// A path, query or fragment: allowed characters and well-formed escapes only.
bool CheckRest(std::string_view rest, std::string* outError)
{
    for (std::size_t i = 0; i < rest.size(); ++i)
    {
        const char c = rest[i];
        // '#' is not in the allowed set. ParseUrl cuts at the first one, so a second '#' inside
        // the fragment is refused here.
        if (!IsPathCharacter(c))
            return Fail(
                outError,
                "the URL holds a character it may not (space, control, non-ASCII or one of \"<>\\^`{|})");
        // The length test comes first and keeps both look-aheads inside the text: "%4" at the end
        // fails at 2 >= 2, while "%41" goes on to the digit tests.
        if (c == '%' && (i + 2 >= rest.size() || !IsHex(rest[i + 1]) || !IsHex(rest[i + 2])))
            return Fail(outError, "the URL has a malformed percent escape");
    }
    return true;
}

// A registered name or an IPv4 address, as written between "//" and the port.
bool CheckName(std::string_view host, std::string* outError)
{
    if (host.empty())
        return Fail(outError, "the URL has no host");
    if (host.size() > 254)  // 253 and the trailing dot of an absolute name
        return Fail(outError, "the URL's host is too long");
    std::size_t labelStart = 0;
    std::string_view last;
    // Runs one past the end so that the end of the host closes the last label just as a dot does:
    // "a.b" closes labels at i = 1 and i = 3.
    for (std::size_t i = 0; i <= host.size(); ++i)
    {
        if (i < host.size() && host[i] != '.')
        {
            const char c = host[i];
            if (!(IsAlpha(c) || IsDigit(c) || c == '-' || c == '_'))
                return Fail(outError, "the URL's host holds a character a host name may not");
            continue;
        }
        const std::string_view label = host.substr(labelStart, i - labelStart);
        // One trailing dot (an absolute name) is allowed; empty labels elsewhere are not.
        if (label.empty() && !(i == host.size() && i > 0))
            return Fail(outError, "the URL's host has an empty label");
        if (label.size() > 63)
            return Fail(outError, "the URL's host has a label over 63 characters");
        // Keeps the last label that has text, so a trailing dot does not hide a number: "127.1."
        // is still judged by its "1".
        if (!label.empty())
            last = label;
        labelStart = i + 1;
    }
    // A numeric last label makes the whole host an address to resolvers and browsers alike;
    // only the plain dotted quad reads the same everywhere.
    const bool numeric =
        !last.empty() && (std::all_of(last.begin(), last.end(), IsDigit) ||
                          (last.size() > 1 && last[0] == '0' && (last[1] == 'x' || last[1] == 'X')));
    if (numeric)
    {
        in_addr address{};
        const std::string text(host);
        // inet_pton takes exactly four decimal parts; a leading zero (octal to some) is refused too.
        bool leadingZero = false;
        for (std::size_t i = 0; i + 1 < text.size(); ++i)
            if (text[i] == '0' && (i == 0 || text[i - 1] == '.') && IsDigit(text[i + 1]))
                leadingZero = true;
        // inet_pton needs a terminated string, which a string_view does not promise; `text` is the
        // copy that provides it.
        if (leadingZero || inet_pton(AF_INET, text.c_str(), &address) != 1)
            return Fail(outError, "the URL's host is a number but not a dotted-quad IPv4 address");
    }
    return true;
}
}  // namespace

std::string Url::RequestText() const
{
    std::string text = scheme + "://" + authority + path;
    if (!query.empty())
        text += "?" + query;
    return text;
}

// Cuts the text into scheme, authority and tail, checks each piece, then fills the Url from what
// passed. The first failed check decides the reason; on success `outError` is left as it was.
std::optional<Url> ParseUrl(std::string_view text, std::string* outError)
{
    std::optional<Url> none;
    auto refuse = [&](const char* why)
    {
        Fail(outError, why);
        return none;
    };
    if (text.empty())
        return refuse("the URL is empty");
    if (text.size() > MAX_URL_LENGTH)
        return refuse("the URL is too long");

    const std::size_t schemeEnd = text.find("://");
    if (schemeEnd == std::string_view::npos || schemeEnd == 0 || !IsAlpha(text[0]))
        return refuse("malformed URL: no scheme://");
    for (std::size_t i = 0; i < schemeEnd; ++i)
    {
        const char c = text[i];
        if (!(IsAlpha(c) || IsDigit(c) || c == '+' || c == '-' || c == '.'))
            return refuse("malformed URL: bad scheme");
    }
    Url url;
    url.scheme = Lower(text.substr(0, schemeEnd));

    const std::string_view rest = text.substr(schemeEnd + 3);
    const std::size_t authorityEnd = rest.find_first_of("/?#");
    const std::string_view authority = rest.substr(0, authorityEnd);
    const std::string_view tail =
        authorityEnd == std::string_view::npos ? std::string_view() : rest.substr(authorityEnd);
    const std::size_t hash = tail.find('#');
    // The fragment is checked although it is dropped later, and separately because CheckRest
    // refuses '#'. Without a '#', `hash` is npos and the first substr covers the whole tail.
    if (!CheckRest(tail.substr(0, hash), outError) ||
        (hash != std::string_view::npos && !CheckRest(tail.substr(hash + 1), outError)))
        return none;
    // Only the authority is searched, so an '@' in the path or query remains allowed.
    if (authority.find('@') != std::string_view::npos)
        return refuse("the URL carries user info (\"user@\"); credentials belong in settings");

    // Host and port.
    std::string_view host = authority;
    std::string_view afterHost;
    // Brackets are handled before the search for a colon, because an IPv6 address is itself full
    // of colons.
    if (!authority.empty() && authority.front() == '[')
    {
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos)
            return refuse("the URL's IPv6 address has no closing bracket");
        host = authority.substr(1, close - 1);
        afterHost = authority.substr(close + 1);
        in6_addr address{};
        if (inet_pton(AF_INET6, std::string(host).c_str(), &address) != 1)
            return refuse("the URL's IPv6 address does not read");
        url.ipv6 = true;
    }
    else if (const std::size_t colon = authority.find(':'); colon != std::string_view::npos)
    {
        // Splits at the first colon. "h:80:90" leaves "80:90" as the port, which the digit test
        // below refuses.
        host = authority.substr(0, colon);
        afterHost = authority.substr(colon);
    }
    if (!url.ipv6 && !CheckName(host, outError))
        return none;
    if (!afterHost.empty())
    {
        const std::string_view port = afterHost.substr(1);
        // Matters after a bracketed address only, as in "[::1]80"; in the other branch the text
        // starts at the colon.
        if (afterHost.front() != ':')
            return refuse("the URL has text after its IPv6 address");
        // Five digits at most also keeps std::stoi from overflowing; "99999" passes here and fails
        // the range test. A colon with nothing after it is refused.
        if (port.empty() || port.size() > 5 || !std::all_of(port.begin(), port.end(), IsDigit))
            return refuse("the URL's port is not a number from 1 to 65535");
        const int number = std::stoi(std::string(port));
        if (number < 1 || number > 65535)
            return refuse("the URL's port is not a number from 1 to 65535");
        url.port = static_cast<std::uint16_t>(number);
    }
    url.host = Lower(host);
    // Rebuilt from the parsed parts, not copied, so one host and port give one spelling:
    // "EXAMPLE.com:0080" becomes "example.com:80". Port 0 was refused above, which leaves 0 free
    // to mean that none was given.
    url.authority = url.ipv6 ? "[" + url.host + "]" : url.host;
    if (url.port != 0)
        url.authority += ":" + std::to_string(url.port);

    // Path and query; the fragment is never sent.
    const std::string_view withoutFragment = tail.substr(0, hash);
    // For the tail "/a?b#c" the fragment is cut at 4 and the question mark found at 2, giving the
    // path "/a" and the query "b".
    const std::size_t question = withoutFragment.find('?');
    url.path = std::string(withoutFragment.substr(0, question));
    if (url.path.empty())
        url.path = "/";
    if (question != std::string_view::npos)
        url.query = std::string(withoutFragment.substr(question + 1));
    return url;
}

std::string CheckUrl(const std::string& url)
{
    std::string why;
    const std::optional<Url> parsed = ParseUrl(url, &why);
    if (!parsed)
        return why;
    if (parsed->scheme != "https" && !(parsed->scheme == "http" && IsLoopbackHost(parsed->host)))
        return "only https is allowed (plain http only to loopback addresses)";
    return {};
}

}  // namespace engine
