// HttpClient in the browser: requests go through the page's fetch (emscripten_fetch), whose
// callbacks run on the main thread between frames; their completions wait for Poll() as on the
// desktop. The browser enforces TLS verification itself; the same https-only rule applies here.
// Nothing can block in a page: WaitIdle() delivers what has arrived and reports what is left.
#include <arpa/inet.h>
#include <emscripten/fetch.h>
#include <netinet/in.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <deque>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/net/http_client.h"

namespace engine
{

namespace detail
{
struct PendingFetch
{
    HttpClientState* state = nullptr;
    HttpRequestId id = 0;
    HttpRequest request;
    HttpCallback callback;
    std::vector<std::string> headerText;  // name, value, ... (kept alive for the fetch)
    std::vector<const char*> headerPointers;
    double started = 0.0;
};

struct HttpClientState
{
    HttpRequestId nextId = 1;
    std::unordered_map<HttpRequestId, PendingFetch*> running;
    std::deque<std::function<void()>> completions;
    // Tasks of PostAfter not yet due, with the time they fall due (not counted in inFlight).
    std::vector<std::pair<std::chrono::steady_clock::time_point, std::function<void()>>> delayed;
    std::size_t inFlight = 0;
    bool closing = false;
};
}  // namespace detail

namespace
{
using detail::HttpClientState;
using detail::PendingFetch;

bool IsKnownMethod(std::string_view method)
{
    return method == "GET" || method == "POST" || method == "PUT" || method == "DELETE" ||
           method == "PATCH" || method == "HEAD";
}

bool HasLineBreak(std::string_view text)
{
    return text.find('\r') != std::string_view::npos || text.find('\n') != std::string_view::npos;
}

// The scheme (lower case) and host of an absolute URL; false when it has neither.
bool SplitUrl(std::string_view url, std::string& scheme, std::string& host)
{
    const std::size_t colon = url.find("://");
    if (colon == std::string_view::npos || colon == 0)
        return false;
    scheme.assign(url.substr(0, colon));
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    std::string_view rest = url.substr(colon + 3);
    rest = rest.substr(0, rest.find_first_of("/?#"));
    if (const std::size_t at = rest.rfind('@'); at != std::string_view::npos)
        rest = rest.substr(at + 1);
    if (!rest.empty() && rest.front() == '[')
        rest = rest.substr(0, rest.find(']') + 1);
    else if (const std::size_t port = rest.rfind(':'); port != std::string_view::npos)
        rest = rest.substr(0, port);
    host.assign(rest);
    return !host.empty();
}

std::string CheckRequest(const HttpRequest& request)
{
    if (!IsKnownMethod(request.method))
        return "unsupported HTTP method";
    if (std::string why = CheckUrl(request.url); !why.empty())
        return why;
    for (const auto& [name, value] : request.headers)
        if (name.empty() || HasLineBreak(name) || HasLineBreak(value) || name.find(':') != std::string::npos)
            return "malformed request header";
    return {};
}

void Complete(PendingFetch* pending, HttpResponse response)
{
    HttpClientState* state = pending->state;
    if (!state)
    {
        // The client went away while the page was still fetching.
        delete pending;
        return;
    }
    state->running.erase(pending->id);
    if (!state->closing)
    {
        state->completions.push_back([callback = std::move(pending->callback), response = std::move(response)]
                                     { callback(response); });
    }
    delete pending;
}

HttpResponse ResponseOf(emscripten_fetch_t* fetch, const PendingFetch& pending)
{
    HttpResponse response;
    response.elapsedSeconds = (emscripten_get_now() - pending.started) / 1000.0;
    response.status = fetch->status;
    if (fetch->status == 0)
    {
        response.transportError = true;
        response.timedOut = fetch->readyState == 4 && std::strstr(fetch->statusText, "imeout") != nullptr;
        response.errorMessage = response.timedOut ? "timed out" : "the request failed (network or CORS)";
        return response;
    }
    if (fetch->numBytes > static_cast<uint64_t>(pending.request.maxResponseBytes))
    {
        response.transportError = true;
        response.tooLarge = true;
        response.errorMessage = "the answer is larger than allowed";
        return response;
    }
    if (fetch->data && fetch->numBytes > 0)
        response.body.assign(fetch->data, static_cast<std::size_t>(fetch->numBytes));
    const std::size_t length = emscripten_fetch_get_response_headers_length(fetch);
    if (length > 0)
    {
        std::string text(length + 1, '\0');
        emscripten_fetch_get_response_headers(fetch, text.data(), text.size());
        text.resize(length);
        std::size_t start = 0;
        while (start < text.size())
        {
            std::size_t end = text.find("\r\n", start);
            if (end == std::string::npos)
                end = text.size();
            AppendHeaderLine(std::string_view(text).substr(start, end - start), response.headers);
            start = end + 2;
        }
    }
    return response;
}

void OnFetchDone(emscripten_fetch_t* fetch)
{
    auto* pending = static_cast<PendingFetch*>(fetch->userData);
    HttpResponse response = ResponseOf(fetch, *pending);
    emscripten_fetch_close(fetch);
    Complete(pending, std::move(response));
}
}  // namespace

std::string CheckUrl(const std::string& url)
{
    std::string scheme, host;
    if (!SplitUrl(url, scheme, host))
        return "malformed URL";
    if (scheme != "https" && !(scheme == "http" && IsLoopbackHost(host)))
        return "only https is allowed (plain http only to loopback addresses)";
    return {};
}

HttpClient::HttpClient() : m_state(std::make_unique<detail::HttpClientState>()) {}

HttpClient::~HttpClient()
{
    m_state->closing = true;
    // Running fetches finish into nothing: their state stays for the callbacks the page still owes.
    for (auto& [id, pending] : m_state->running)
        pending->state = nullptr;
    if (!m_state->running.empty())
        (void)m_state.release();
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
    pending->request = std::move(request);
    pending->callback = std::move(callback);
    pending->started = emscripten_get_now();
    for (const auto& [name, value] : pending->request.headers)
    {
        pending->headerText.push_back(name);
        pending->headerText.push_back(value);
    }
    for (const std::string& text : pending->headerText)
        pending->headerPointers.push_back(text.c_str());
    pending->headerPointers.push_back(nullptr);

    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strncpy(attr.requestMethod, pending->request.method.c_str(), sizeof(attr.requestMethod) - 1);
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.onsuccess = OnFetchDone;
    attr.onerror = OnFetchDone;
    attr.userData = pending;
    attr.requestHeaders = pending->headerPointers.data();
    attr.timeoutMSecs = static_cast<unsigned long>(pending->request.timeoutSeconds * 1000.0);
    if (pending->request.method != "HEAD" && !pending->request.body.empty())
    {
        attr.requestData = pending->request.body.data();
        attr.requestDataSize = pending->request.body.size();
    }
    state.running[id] = pending;
    emscripten_fetch(&attr, pending->request.url.c_str());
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
    return InFlight() == 0;
}

std::size_t HttpClient::InFlight() const
{
    return m_state->inFlight;
}

}  // namespace engine
