#pragma once
// The one URL parser of the HTTP clients and the request signer: absolute URLs split into the
// parts they use, under rules strict enough that every consumer (libcurl, the browser's fetch, a
// Host header) reads a URL it accepts the same way.
//
// Accepted: scheme "://" host [":" port] [path] ["?" query] ["#" fragment], in printable ASCII.
// Refused, as no consumer should have to guess: user info ("user:pass@", which also hides the
// real host after a decoy), spaces, controls, backslashes, non-ASCII and the characters RFC 3986
// never allows in a URL (" < > ^ ` { | }), malformed percent escapes, percent-encoded or empty
// hosts, labels over 63 characters, ports outside 1 to 65535, IPv6 literals that do not read
// (zone ids included), and hosts whose last label is a number but which are not a plain dotted
// quad ("127.1", "2130706433", "0x7f.0.0.1"): resolvers and browsers read those as addresses,
// each its own way.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine
{

// An absolute URL's parts. Texts are as written except where noted.
struct Url
{
    std::string scheme;      // lower case
    std::string host;        // lower case; an IPv6 literal without its brackets
    std::uint16_t port = 0;  // 0 when the URL names none
    std::string authority;   // host[:port] as the Host header carries it (IPv6 in brackets)
    std::string path;        // from the first '/', "/" when the URL has none
    std::string query;       // after '?', empty when none
    bool ipv6 = false;       // the host is an IPv6 literal

    // The URL to request: scheme://authority path[?query] (the fragment is never sent).
    std::string RequestText() const;
};

// The parts of `text`; nullopt, with the reason in `outError` when given, when it is not an
// absolute URL under the rules above. Any scheme of letters, digits, '+', '-' and '.' parses;
// CheckUrl says which may be requested.
std::optional<Url> ParseUrl(std::string_view text, std::string* outError = nullptr);

// The longest URL ParseUrl reads.
inline constexpr std::size_t MAX_URL_LENGTH = 8192;

}  // namespace engine
