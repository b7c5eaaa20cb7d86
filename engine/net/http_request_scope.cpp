// HttpRequestScope: the client's calls with every callback guarded by the scope's token. Built in
// both HTTP clients (it uses only the public calls).
#include <utility>

#include "engine/net/http_client.h"

namespace engine
{

HttpRequestScope::HttpRequestScope(HttpClient& client)
    : m_client(client), m_token(std::make_shared<const Token>())
{
}

HttpRequestScope::~HttpRequestScope() = default;

HttpRequestId HttpRequestScope::Send(HttpRequest request, HttpCallback callback)
{
    return m_client.Send(std::move(request), Guard(std::move(callback)));
}

void HttpRequestScope::Post(std::function<void()> task)
{
    m_client.Post(Guard(std::move(task)));
}

void HttpRequestScope::PostAfter(double seconds, std::function<void()> task)
{
    m_client.PostAfter(seconds, Guard(std::move(task)));
}

void HttpRequestScope::Cancel()
{
    // The old token goes with its last owner, this scope: every callback holding it falls silent.
    m_token = std::make_shared<const Token>();
}

}  // namespace engine
