// IsLoopbackHost (declared in http_client.h): the one rule both HTTP clients and the settings
// checks use for plain http.
#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstring>
#include <string>
#include <string_view>

#include "engine/net/http_client.h"
#include "engine/net/http_headers.h"

namespace engine
{

bool IsLoopbackHost(std::string_view host)
{
    // inet_pton takes no brackets, so the URL form "[::1]" is reduced to "::1" first.
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    if (HeaderNameEquals(host, "localhost"))
        return true;
    // inet_pton needs a terminated string, which a view does not promise.
    const std::string text(host);
    in_addr v4{};
    if (inet_pton(AF_INET, text.c_str(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127u;
    in6_addr v6{};
    if (inet_pton(AF_INET6, text.c_str(), &v6) == 1)
    {
        static const unsigned char s_loopback[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
        if (std::memcmp(v6.s6_addr, s_loopback, sizeof(s_loopback)) == 0)
            return true;
        static const unsigned char s_mappedPrefix[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
        return std::memcmp(v6.s6_addr, s_mappedPrefix, sizeof(s_mappedPrefix)) == 0 && v6.s6_addr[12] == 127u;
    }
    return false;
}

}  // namespace engine
