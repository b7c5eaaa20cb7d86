// HttpClient in the browser: each request is one fetch() of the page (http_client_web.js), whose
// outcome comes back on the main thread between frames; completions wait for Poll() as on the
// desktop. The browser enforces TLS verification itself; the same https-only rule applies here.
// Nothing can block in a page: WaitIdle(), the quit path's wait, ends what would not survive the
// page (see http_client_web.h) and is true when only keep-alive fetches are left.
#include "engine/net/http_client_web.h"

#include <emscripten.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <deque>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/net/http_client.h"

extern "C"
{
    void guardline_http_start(int token, const char* method, const char* url, const char* headers,
                              const char* body, int bodyLength, int timeoutMs, int keepAlive);
    void guardline_http_cancel(int token);
    void guardline_http_take(int token, char* body, char* headers, int headersSize);
}

namespace engine
{

namespace detail
{
struct PendingFetch
{
    HttpClientState* state = nullptr;  // null once the client is gone
    HttpRequestId id = 0;
    int token = 0;  // the page's handle of the fetch
    HttpRequest request;
    HttpCallback callback;
    double started = 0.0;
    bool keepAlive = false;
};

struct HttpClientState
{
    HttpRequestId nextId = 1;
    std::unordered_map<HttpRequestId, PendingFetch*> running;
    std::deque<std::function<void()>> completions;
    // Tasks of PostAfter not yet due, with the time they fall due (not counted in inFlight).
    std::vector<std::pair<std::chrono::steady_clock::time_point, std::function<void()>>> delayed;
    std::size_t inFlight = 0;
};
}  // namespace detail

namespace
{
using detail::HttpClientState;
using detail::PendingFetch;

// The page's fetches of every client, by token.
std::unordered_map<int, PendingFetch*> s_fetches;
int s_nextToken = 1;
bool s_leaving = false;
std::size_t s_keepAliveBytes = 0;
std::size_t s_keepAliveSent = 0;

std::string CheckRequest(const HttpRequest& request)
{
    if (!IsKnownHttpMethod(request.method))
        return "unsupported HTTP method";
    if (std::string why = CheckUrl(request.url); !why.empty())
        return why;
    if (!HeadersWellFormed(request.headers))
        return "malformed request header";
    return {};
}

bool FitsKeepAlive(const PendingFetch& pending)
{
    return s_keepAliveBytes + pending.request.body.size() <= KEEP_ALIVE_BUDGET_BYTES;
}

void MarkKeepAlive(PendingFetch& pending)
{
    pending.keepAlive = true;
    s_keepAliveBytes += pending.request.body.size();
    ++s_keepAliveSent;
}

void Start(PendingFetch& pending)
{
    std::string headers;
    for (const auto& [name, value] : pending.request.headers)
        headers += name + "\n" + value + "\n";
    // A page's fetch carries no body with GET or HEAD.
    const bool withBody = pending.request.method != "GET" && pending.request.method != "HEAD";
    const std::string& body = pending.request.body;
    const double timeout = std::max(0.0, pending.request.timeoutSeconds) * 1000.0;
    guardline_http_start(pending.token, pending.request.method.c_str(), pending.request.url.c_str(),
                         headers.c_str(), body.data(), withBody ? static_cast<int>(body.size()) : 0,
                         static_cast<int>(std::min(timeout, 2.0e9)), pending.keepAlive ? 1 : 0);
}

void Complete(PendingFetch* pending, HttpResponse response)
{
    if (HttpClientState* state = pending->state)
    {
        state->running.erase(pending->id);
        state->completions.push_back([callback = std::move(pending->callback), response = std::move(response)]
                                     { callback(response); });
    }
    delete pending;
}

// The page is going: the ordinary fetches of `state` still running would be cancelled by the
// browser without an outcome. They are cancelled here and reported as failed, so that their callers
// keep what they sent for later (the analytics stream stores its records, as after the desktop's
// quit wait runs out). Sending them again as keep-alive fetches would deliver twice whatever the
// service has already received but not yet answered. Returns how many were cancelled.
std::size_t CancelOrdinary(HttpClientState& state)
{
    std::vector<PendingFetch*> ordinary;
    for (auto& [id, pending] : state.running)
        if (!pending->keepAlive)
            ordinary.push_back(pending);
    // In the order they were sent, as their failures are reported.
    std::sort(ordinary.begin(), ordinary.end(),
              [](const PendingFetch* a, const PendingFetch* b) { return a->id < b->id; });
    for (PendingFetch* pending : ordinary)
    {
        guardline_http_cancel(pending->token);
        s_fetches.erase(pending->token);
        HttpResponse response;
        response.transportError = true;
        response.errorMessage = "cancelled: the page is closing";
        response.elapsedSeconds = (emscripten_get_now() - pending->started) / 1000.0;
        Complete(pending, std::move(response));
    }
    return ordinary.size();
}
}  // namespace

// The page reports a finished fetch: `flags` 1 for an expired time-out, 2 for no answer.
extern "C" EMSCRIPTEN_KEEPALIVE void guardline_http_done(int token, int status, int bodyLength,
                                                         int headersLength, int flags)
{
    const auto it = s_fetches.find(token);
    if (it == s_fetches.end())
    {
        guardline_http_take(token, nullptr, nullptr, 0);
        return;
    }
    PendingFetch* pending = it->second;
    s_fetches.erase(it);
    if (pending->keepAlive)
        s_keepAliveBytes -= std::min(s_keepAliveBytes, pending->request.body.size());
    std::string body(static_cast<std::size_t>(std::max(0, bodyLength)), '\0');
    std::string headers(static_cast<std::size_t>(std::max(0, headersLength)) + 1, '\0');
    guardline_http_take(token, body.data(), headers.data(), static_cast<int>(headers.size()));
    headers.resize(std::strlen(headers.c_str()));
    if (!pending->state)
    {
        // The client went away while the page was still fetching.
        delete pending;
        return;
    }

    HttpResponse response;
    response.elapsedSeconds = (emscripten_get_now() - pending->started) / 1000.0;
    response.status = status;
    if (status == 0 || flags != 0)
    {
        response.status = 0;
        response.transportError = true;
        response.timedOut = flags == 1;
        response.errorMessage = response.timedOut ? "timed out" : "the request failed (network or CORS)";
    }
    else if (body.size() > pending->request.maxResponseBytes)
    {
        response.transportError = true;
        response.tooLarge = true;
        response.errorMessage = "the answer is larger than allowed";
    }
    else
    {
        response.body = std::move(body);
        std::size_t start = 0;
        while (start < headers.size())
        {
            std::size_t end = headers.find("\r\n", start);
            if (end == std::string::npos)
                end = headers.size();
            AppendHeaderLine(std::string_view(headers).substr(start, end - start), response.headers);
            start = end + 2;
        }
    }
    Complete(pending, std::move(response));
}

void SetHttpPageLeaving(bool leaving)
{
    s_leaving = leaving;
}

bool HttpPageLeaving()
{
    return s_leaving;
}

std::size_t HttpKeepAliveBytesInFlight()
{
    return s_keepAliveBytes;
}

std::size_t HttpKeepAliveRequestsSent()
{
    return s_keepAliveSent;
}

HttpClient::HttpClient() : m_state(std::make_unique<detail::HttpClientState>()) {}

HttpClient::~HttpClient()
{
    // Ordinary fetches are cancelled; keep-alive ones were meant to outlive the page, and so they
    // outlive the client, finishing into nothing.
    for (auto& [id, pending] : m_state->running)
    {
        pending->state = nullptr;
        if (pending->keepAlive)
            continue;
        guardline_http_cancel(pending->token);
        s_fetches.erase(pending->token);
        delete pending;
    }
}

HttpRequestId HttpClient::Send(HttpRequest request, HttpCallback callback)
{
    HttpClientState& state = *m_state;
    const HttpRequestId id = state.nextId++;
    ++state.inFlight;
    if (std::string error = CheckRequest(request); !error.empty())
    {
        HttpResponse refused;
        refused.transportError = true;
        refused.errorMessage = std::move(error);
        state.completions.push_back([callback = std::move(callback), refused = std::move(refused)]
                                    { callback(refused); });
        return id;
    }
    auto* pending = new PendingFetch;
    pending->state = &state;
    pending->id = id;
    pending->token = s_nextToken++;
    pending->request = std::move(request);
    pending->callback = std::move(callback);
    pending->started = emscripten_get_now();
    if (s_leaving && FitsKeepAlive(*pending))
        MarkKeepAlive(*pending);
    state.running[id] = pending;
    s_fetches[pending->token] = pending;
    Start(*pending);
    return id;
}

void HttpClient::Post(std::function<void()> task)
{
    ++m_state->inFlight;
    m_state->completions.push_back(std::move(task));
}

void HttpClient::PostAfter(double seconds, std::function<void()> task)
{
    const auto due =
        std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                               std::chrono::duration<double>(std::max(0.0, seconds)));
    m_state->delayed.emplace_back(due, std::move(task));
}

std::size_t HttpClient::Poll()
{
    HttpClientState& state = *m_state;
    // Delayed tasks that have fallen due join the completions, in the order they were posted.
    const auto now = std::chrono::steady_clock::now();
    for (auto it = state.delayed.begin(); it != state.delayed.end();)
    {
        if (it->first > now)
        {
            ++it;
            continue;
        }
        ++state.inFlight;
        state.completions.push_back(std::move(it->second));
        it = state.delayed.erase(it);
    }
    std::size_t ran = 0;
    // Only what has arrived before this call; tasks queued by callbacks wait for the next one.
    std::size_t count = state.completions.size();
    while (count-- > 0 && !state.completions.empty())
    {
        std::function<void()> task = std::move(state.completions.front());
        state.completions.pop_front();
        --state.inFlight;
        task();
        ++ran;
    }
    return ran;
}

bool HttpClient::WaitIdle(double)
{
    Poll();
    if (CancelOrdinary(*m_state) > 0)
        Poll();
    return m_state->completions.empty();
}

std::size_t HttpClient::InFlight() const
{
    return m_state->inFlight;
}

}  // namespace engine
