#pragma once
// URLs that no client, settings check or request signer may accept, each aimed (where it has a
// host) at a live loopback port, so that a test can see that nothing reached it: plain http off
// loopback, other schemes, user info hiding the real host, characters parsers disagree on,
// numeric hosts that are not dotted quads, bad ports and bad IPv6 literals.

#include <string>
#include <vector>

namespace TestNet
{

// One URL and why it is refused.
struct HostileUrl
{
    std::string url;
    const char* why;
};

// The table, with `port` (a loopback server's) filled in.
inline std::vector<HostileUrl> HostileUrls(unsigned port)
{
    const std::string p = std::to_string(port);
    return {
        {"", "empty"},
        {"not a url", "no scheme"},
        {"//127.0.0.1:" + p + "/", "no scheme"},
        {"http:/127.0.0.1:" + p + "/", "one slash"},
        {"http://", "no host"},
        {"http:///path", "no host"},
        {"javascript:alert(1)", "no authority"},
        {"http://example.com/", "plain http to another host"},
        {"http://kinesis.example.com/", "plain http to another host"},
        {"http://10.0.0.1/", "private ranges are not loopback"},
        {"http://0.0.0.0:" + p + "/", "the any-address is not loopback"},
        {"http://127.0.0.1.example/", "looks like loopback, is a name"},
        {"http://localhost.example:" + p + "/", "looks like loopback, is a name"},
        {"ftp://127.0.0.1:" + p + "/", "another scheme"},
        {"file:///etc/passwd", "another scheme"},
        {"http://127.0.0.1:" + p + "@evil.example/", "user info hides the real host"},
        {"http://user:pass@127.0.0.1:" + p + "/", "credentials in the URL"},
        {"http://evil.example\\@127.0.0.1:" + p + "/", "backslash"},
        {"http://127.0.0.1:" + p + "\\@evil.example/", "backslash"},
        {"http://127.0.0.1:" + p + "\\path", "backslash"},
        {"http://127.0.0.1:" + p + " /", "space"},
        {"http://127.0.0.1:" + p + "/a b", "space in the path"},
        {"http://127.0.0.1:" + p + "/\r\nX-Injected: 1", "line break"},
        {"http://127.0.0.1:" + p + "/\t", "tab"},
        {"http://127.0.0.1:" + p + "/\x7f", "delete"},
        {"http://127.0.0.1:" + p + "/?a=<script>", "angle bracket"},
        {"http://127.0.0.1:" + p + "/{x}", "brace"},
        {"https://ex\xc3\xa4mple.com/", "non-ASCII host"},
        {"http://127.0.0.1:" + p + "/%zz", "malformed escape"},
        {"http://127.0.0.1:" + p + "/%4", "cut-off escape"},
        {"http://%31%32%37.0.0.1:" + p + "/", "percent-encoded host"},
        {"http://127.1:" + p + "/", "short IPv4 form"},
        {"http://2130706433:" + p + "/", "IPv4 as one decimal number"},
        {"http://0x7f.0.0.1:" + p + "/", "hexadecimal IPv4 part"},
        {"http://0177.0.0.1:" + p + "/", "octal IPv4 part"},
        {"http://127.0.0.256:" + p + "/", "IPv4 part out of range"},
        {"http://127..0.1:" + p + "/", "empty label"},
        {"https://" + std::string(64, 'a') + ".example/", "label over 63 characters"},
        {"http://127.0.0.1:99999/", "port out of range"},
        {"http://127.0.0.1:0/", "port zero"},
        {"http://127.0.0.1:-1/", "negative port"},
        {"http://127.0.0.1:/", "empty port"},
        {"http://127.0.0.1:" + p + ":80/", "two ports"},
        {"http://127.0.0.1:+" + p + "/", "signed port"},
        {"http://[::1/", "unclosed IPv6 bracket"},
        {"http://[::1]x:" + p + "/", "text after the IPv6 address"},
        {"http://[::1%25lo]:" + p + "/", "IPv6 zone id"},
        {"http://[127.0.0.1]:" + p + "/", "IPv4 in IPv6 brackets"},
        {"http://[::g]:" + p + "/", "IPv6 literal that does not read"},
    };
}

// URLs every consumer must accept and that reach a server on 127.0.0.1:`port`, for the other
// side of the same tests.
inline std::vector<std::string> GoodUrls(unsigned port)
{
    const std::string p = std::to_string(port);
    return {
        "http://127.0.0.1:" + p + "/ok",
        "HTTP://LocalHost:" + p + "/ok?x=1#part",
        "http://127.0.0.1:" + p,
    };
}

}  // namespace TestNet
