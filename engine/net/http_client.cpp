// HttpClient: one worker thread drives libcurl's multi interface; completions are queued and
// handed to the polling thread. libcurl is loaded, and the worker started, at the first request:
// a run that sends none never maps libcurl or the TLS and compression libraries it links.
//
// Sections: libcurl (loaded at first use), helpers (curl set-up), the worker loop, the public
// calls.

#include "engine/net/http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>

#include "engine/net/shared_library.h"
#include "engine/net/url.h"
#include "engine/platform/log.h"

namespace engine
{

namespace
{

using Clock = std::chrono::steady_clock;

// ---------------------------------------------------------------------------------------------
// libcurl, loaded at first use

// The libcurl calls this file makes, bound from the library by name.
struct CurlApi
{
    decltype(&curl_global_init) globalInit = nullptr;
    decltype(&curl_easy_init) easyInit = nullptr;
    decltype(&curl_easy_setopt) easySetopt = nullptr;
    decltype(&curl_easy_getinfo) easyGetinfo = nullptr;
    decltype(&curl_easy_strerror) easyStrerror = nullptr;
    decltype(&curl_easy_cleanup) easyCleanup = nullptr;
    decltype(&curl_slist_append) slistAppend = nullptr;
    decltype(&curl_slist_free_all) slistFreeAll = nullptr;
    decltype(&curl_multi_init) multiInit = nullptr;
    decltype(&curl_multi_add_handle) multiAddHandle = nullptr;
    decltype(&curl_multi_remove_handle) multiRemoveHandle = nullptr;
    decltype(&curl_multi_perform) multiPerform = nullptr;
    decltype(&curl_multi_info_read) multiInfoRead = nullptr;
    decltype(&curl_multi_poll) multiPoll = nullptr;
    decltype(&curl_multi_wakeup) multiWakeup = nullptr;
    decltype(&curl_multi_cleanup) multiCleanup = nullptr;
    std::string error;  // why libcurl is unusable; "" when every call is bound
};

// libcurl, opened and initialised once per process (curl_global_init must come before any
// other call and not run concurrently: the static's initialisation gives both).
const CurlApi& Curl()
{
    static const CurlApi s_curl = []
    {
        CurlApi api;
        static detail::SharedLibrary s_library(GUARDLINE_CURL_SONAME);
        s_library.Bind(api.globalInit, "curl_global_init");
        s_library.Bind(api.easyInit, "curl_easy_init");
        s_library.Bind(api.easySetopt, "curl_easy_setopt");
        s_library.Bind(api.easyGetinfo, "curl_easy_getinfo");
        s_library.Bind(api.easyStrerror, "curl_easy_strerror");
        s_library.Bind(api.easyCleanup, "curl_easy_cleanup");
        s_library.Bind(api.slistAppend, "curl_slist_append");
        s_library.Bind(api.slistFreeAll, "curl_slist_free_all");
        s_library.Bind(api.multiInit, "curl_multi_init");
        s_library.Bind(api.multiAddHandle, "curl_multi_add_handle");
        s_library.Bind(api.multiRemoveHandle, "curl_multi_remove_handle");
        s_library.Bind(api.multiPerform, "curl_multi_perform");
        s_library.Bind(api.multiInfoRead, "curl_multi_info_read");
        s_library.Bind(api.multiPoll, "curl_multi_poll");
        s_library.Bind(api.multiWakeup, "curl_multi_wakeup");
        s_library.Bind(api.multiCleanup, "curl_multi_cleanup");
        api.error = s_library.error();
        if (api.error.empty() && api.globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK)
            api.error = "libcurl did not initialise";
        if (!api.error.empty())
            Log::Error("HttpClient: " + api.error + "; requests fail");
        return api;
    }();
    return s_curl;
}

// Zero, negative and NaN inputs fail the > 0 test and take the fallback. The result is at least 1
// because curl reads a time-out of 0 as "use the default" or "no limit": 0.0004 s would truncate
// to 0 and becomes 1 ms.
long ToMilliseconds(double seconds, double fallbackSeconds)
{
    if (!(seconds > 0.0))
    {
        seconds = fallbackSeconds;
    }
    // A day is far beyond any sensible request; the cap keeps the conversion in range.
    seconds = std::min(seconds, 86400.0);
    return std::max(1L, static_cast<long>(seconds * 1000.0));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Shared state and transfers

namespace detail
{

struct Transfer
{
    HttpRequestId id = 0;
    HttpRequest request;
    std::string url;  // the request's URL as ParseUrl read it
    HttpCallback callback;
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    HttpResponse response;
    Clock::time_point start;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    Transfer() = default;
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;
    ~Transfer()
    {
        if (easy != nullptr)
        {
            Curl().easyCleanup(easy);
        }
        if (headerList != nullptr)
        {
            Curl().slistFreeAll(headerList);
        }
    }
};

// What Poll() hands out: a finished or refused request, or a posted task wrapped as a callback
// with an empty response.
struct Completion
{
    HttpCallback callback;
    HttpResponse response;
};

struct HttpClientState
{
    mutable std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::unique_ptr<Transfer>> pending;  // sent, not yet picked up by the worker
    std::deque<Completion> completed;                // finished, waiting for Poll()
    // Tasks of PostAfter not yet due, with the time they fall due (not counted in inFlight).
    std::vector<std::pair<std::chrono::steady_clock::time_point, std::function<void()>>> delayed;
    std::size_t inFlight = 0;
    HttpRequestId nextId = 1;
    bool stop = false;
    bool started = false;  // the first request has loaded libcurl and started the worker
    bool broken = false;   // the worker could not start: every request fails at once
    std::string brokenReason;
    CURLM* multi = nullptr;
    std::thread worker;

    // Does not touch inFlight: the request was already counted in Send(). Notifying after the lock
    // is released lets the woken thread take the mutex without waiting for this one.
    void PushCompletion(HttpCallback callback, HttpResponse response)
    {
        {
            std::lock_guard lock(mutex);
            completed.push_back(Completion{std::move(callback), std::move(response)});
        }
        changed.notify_all();
    }
};

}  // namespace detail

namespace
{

using detail::Completion;
using detail::HttpClientState;
using detail::Transfer;

// curl calls this on the worker thread for each piece of the body. The limit is tested before
// appending: with a limit of 100 and 90 bytes held, a piece of 20 is refused whole. This catches
// answers that do not declare their size; CURLOPT_MAXFILESIZE_LARGE handles those that do.
std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user)
{
    auto* transfer = static_cast<Transfer*>(user);
    const std::size_t bytes = size * count;
    std::string& body = transfer->response.body;
    if (body.size() + bytes > transfer->request.maxResponseBytes)
    {
        // Returning a short count makes curl abort the transfer with a write error.
        transfer->response.tooLarge = true;
        return 0;
    }
    body.append(data, bytes);
    return bytes;
}

std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user)
{
    auto* transfer = static_cast<Transfer*>(user);
    const std::size_t bytes = size * count;
    // The data has no terminating NUL, so the view takes its length from the arguments.
    const std::string_view line(data, bytes);
    if (line.rfind("HTTP/", 0) == 0)
    {
        // A new status line starts the headers of another answer (after 100 Continue, say).
        transfer->response.headers.clear();
        return bytes;
    }
    AppendHeaderLine(line, transfer->response.headers);
    // Any count other than the one received would make curl abort the transfer.
    return bytes;
}

// Checks the request and prepares its easy handle. Returns an error text when it must not run.
std::string SetUpTransfer(Transfer& transfer)
{
    HttpRequest& request = transfer.request;
    if (!IsKnownHttpMethod(request.method))
    {
        return "unsupported HTTP method";
    }

    if (std::string why = CheckUrl(request.url); !why.empty())
    {
        return why;
    }
    // curl is handed the URL as it was read, so that it cannot reach another host than the one
    // checked (user info and fragments never get this far).
    const std::optional<Url> url = ParseUrl(request.url);
    const bool loopback = IsLoopbackHost(url->host);
    transfer.url = url->RequestText();

    if (!HeadersWellFormed(request.headers))
    {
        return "malformed request header";
    }

    const CurlApi& curl = Curl();
    transfer.easy = curl.easyInit();
    if (transfer.easy == nullptr)
    {
        return "could not create a transfer";
    }
    CURL* easy = transfer.easy;
    curl.easySetopt(easy, CURLOPT_URL, transfer.url.c_str());
    curl.easySetopt(easy, CURLOPT_PRIVATE, &transfer);
    curl.easySetopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl.easySetopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are not followed: one could lead from https to plain http or to another host.
    curl.easySetopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl.easySetopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl.easySetopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (loopback)
    {
        // A proxy from the environment must never see traffic meant for this machine.
        curl.easySetopt(easy, CURLOPT_PROXY, "");
    }
    curl.easySetopt(easy, CURLOPT_TIMEOUT_MS, ToMilliseconds(request.timeoutSeconds, 15.0));
    curl.easySetopt(easy, CURLOPT_CONNECTTIMEOUT_MS, ToMilliseconds(request.connectTimeoutSeconds, 10.0));
    curl.easySetopt(easy, CURLOPT_ERRORBUFFER, transfer.errorBuffer);
    curl.easySetopt(easy, CURLOPT_WRITEFUNCTION, &OnBody);
    curl.easySetopt(easy, CURLOPT_WRITEDATA, &transfer);
    curl.easySetopt(easy, CURLOPT_HEADERFUNCTION, &OnHeader);
    curl.easySetopt(easy, CURLOPT_HEADERDATA, &transfer);
    curl.easySetopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxResponseBytes));

    const bool carriesBody = !request.body.empty() || request.method == "POST" || request.method == "PUT" ||
                             request.method == "PATCH";
    if (request.method == "HEAD")
    {
        curl.easySetopt(easy, CURLOPT_NOBODY, 1L);
    }
    else if (carriesBody)
    {
        curl.easySetopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        curl.easySetopt(easy, CURLOPT_POSTFIELDS, request.body.data());
        if (request.method != "POST")
        {
            curl.easySetopt(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str());
        }
    }
    else if (request.method != "GET")
    {
        curl.easySetopt(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }

    bool hasExpect = false;
    bool hasContentType = false;
    for (const auto& [name, value] : request.headers)
    {
        hasExpect = hasExpect || HeaderNameEquals(name, "Expect");
        hasContentType = hasContentType || HeaderNameEquals(name, "Content-Type");
        // "Name;" is curl's way of sending a header with an empty value.
        const std::string line = value.empty() ? name + ";" : name + ": " + value;
        curl_slist* next = curl.slistAppend(transfer.headerList, line.c_str());
        if (next == nullptr)
        {
            return "out of memory";
        }
        transfer.headerList = next;
    }
    // curl would otherwise wait for "100 Continue" before sending larger bodies.
    if (!hasExpect)
    {
        transfer.headerList = curl.slistAppend(transfer.headerList, "Expect:");
    }
    // Without a type of its own, a body goes out with none rather than curl's form default.
    if (carriesBody && !hasContentType)
    {
        transfer.headerList = curl.slistAppend(transfer.headerList, "Content-Type:");
    }
    curl.easySetopt(easy, CURLOPT_HTTPHEADER, transfer.headerList);
    return {};
}

void FinishTransfer(Transfer& transfer, CURLcode result)
{
    HttpResponse& response = transfer.response;
    response.elapsedSeconds = std::chrono::duration<double>(Clock::now() - transfer.start).count();
    long status = 0;
    Curl().easyGetinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
    response.status = static_cast<int>(status);
    if (result == CURLE_OK)
    {
        return;
    }
    response.transportError = true;
    response.body.clear();
    if (result == CURLE_FILESIZE_EXCEEDED)
    {
        response.tooLarge = true;
    }
    if (response.tooLarge)
    {
        response.errorMessage =
            "answer larger than the limit of " + std::to_string(transfer.request.maxResponseBytes) + " bytes";
        return;
    }
    response.timedOut = result == CURLE_OPERATION_TIMEDOUT;
    response.errorMessage = transfer.errorBuffer[0] != '\0' ? std::string(transfer.errorBuffer)
                                                            : std::string(Curl().easyStrerror(result));
}

HttpResponse RefusedResponse(std::string message)
{
    HttpResponse response;
    response.transportError = true;
    response.errorMessage = std::move(message);
    return response;
}

// ---------------------------------------------------------------------------------------------
// Worker loop

void RunWorker(HttpClientState* state)
{
    const CurlApi& curl = Curl();
    std::unordered_map<CURL*, std::unique_ptr<Transfer>> active;
    while (true)
    {
        std::vector<std::unique_ptr<Transfer>> incoming;
        {
            std::lock_guard lock(state->mutex);
            if (state->stop)
            {
                break;
            }
            incoming.swap(state->pending);
        }
        for (auto& transfer : incoming)
        {
            try
            {
                transfer->start = Clock::now();
                std::string refusal = SetUpTransfer(*transfer);
                if (refusal.empty() && curl.multiAddHandle(state->multi, transfer->easy) != CURLM_OK)
                {
                    refusal = "could not start the transfer";
                }
                if (!refusal.empty())
                {
                    state->PushCompletion(std::move(transfer->callback), RefusedResponse(std::move(refusal)));
                    continue;
                }
                CURL* easy = transfer->easy;
                active.emplace(easy, std::move(transfer));
            }
            catch (const std::exception&)
            {
                state->PushCompletion(std::move(transfer->callback), RefusedResponse("out of memory"));
            }
        }

        int running = 0;
        curl.multiPerform(state->multi, &running);
        int left = 0;
        while (CURLMsg* message = curl.multiInfoRead(state->multi, &left))
        {
            if (message->msg != CURLMSG_DONE)
            {
                continue;
            }
            CURL* easy = message->easy_handle;
            const CURLcode result = message->data.result;
            curl.multiRemoveHandle(state->multi, easy);
            auto found = active.find(easy);
            if (found == active.end())
            {
                continue;
            }
            std::unique_ptr<Transfer> transfer = std::move(found->second);
            active.erase(found);
            FinishTransfer(*transfer, result);
            state->PushCompletion(std::move(transfer->callback), std::move(transfer->response));
        }
        // Sleeps until a socket is ready, a time-out is due or Send()/the destructor wakes it.
        curl.multiPoll(state->multi, nullptr, 0, 1000, nullptr);
    }
    for (auto& [easy, transfer] : active)
    {
        curl.multiRemoveHandle(state->multi, easy);
    }
    active.clear();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Public calls

namespace
{
// Loads libcurl and starts the worker, once, with the state's mutex held; on failure every
// request fails at once with the reason.
void StartWorkerLocked(HttpClientState& state)
{
    if (state.started)
        return;
    state.started = true;
    const CurlApi& curl = Curl();
    if (!curl.error.empty())
    {
        state.broken = true;
        state.brokenReason = "HTTP is unavailable: " + curl.error;
        return;
    }
    state.multi = curl.multiInit();
    if (state.multi == nullptr)
    {
        state.broken = true;
        state.brokenReason = "HTTP worker is not running";
        return;
    }
    try
    {
        state.worker = std::thread(&RunWorker, &state);
    }
    catch (const std::exception&)
    {
        state.broken = true;
        state.brokenReason = "HTTP worker is not running";
    }
}
}  // namespace

HttpClient::HttpClient() : m_state(std::make_unique<detail::HttpClientState>()) {}

HttpClient::~HttpClient()
{
    {
        std::lock_guard lock(m_state->mutex);
        m_state->stop = true;
    }
    if (m_state->multi != nullptr)
    {
        Curl().multiWakeup(m_state->multi);
    }
    if (m_state->worker.joinable())
    {
        m_state->worker.join();
    }
    // Transfers the worker never picked up are released here; their callbacks are not called.
    m_state->pending.clear();
    m_state->completed.clear();
    if (m_state->multi != nullptr)
    {
        Curl().multiCleanup(m_state->multi);
        m_state->multi = nullptr;
    }
}

HttpRequestId HttpClient::Send(HttpRequest request, HttpCallback callback)
{
    try
    {
        auto transfer = std::make_unique<Transfer>();
        transfer->request = std::move(request);
        transfer->callback = std::move(callback);
        HttpRequestId id = 0;
        bool broken = false;
        std::string reason;
        {
            std::lock_guard lock(m_state->mutex);
            StartWorkerLocked(*m_state);
            id = m_state->nextId++;
            transfer->id = id;
            ++m_state->inFlight;
            broken = m_state->broken;
            reason = m_state->brokenReason;
            if (!broken)
            {
                m_state->pending.push_back(std::move(transfer));
            }
        }
        if (broken)
        {
            m_state->PushCompletion(std::move(transfer->callback), RefusedResponse(std::move(reason)));
        }
        else
        {
            Curl().multiWakeup(m_state->multi);
        }
        return id;
    }
    catch (const std::exception&)
    {
        return 0;
    }
}

// Runs the task in a later Poll(), on the thread that calls it, through the same queue as the
// completions and in order with them.
void HttpClient::Post(std::function<void()> task)
{
    try
    {
        HttpCallback run = [task = std::move(task)](const HttpResponse&)
        {
            if (task)
            {
                task();
            }
        };
        {
            std::lock_guard lock(m_state->mutex);
            m_state->completed.push_back(Completion{std::move(run), HttpResponse{}});
            // Counted after the push, so that a push that throws leaves the counter right.
            ++m_state->inFlight;
        }
        m_state->changed.notify_all();
    }
    catch (const std::exception&)
    {
        // Out of memory: the task is dropped, as a request would be.
    }
}

// Nothing is woken when the task falls due: it runs in the first Poll() after that moment.
// Negative and NaN delays become 0, because std::max returns its first argument when the
// comparison fails.
void HttpClient::PostAfter(double seconds, std::function<void()> task)
{
    try
    {
        const auto due = std::chrono::steady_clock::now() +
                         std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                             std::chrono::duration<double>(std::max(0.0, seconds)));
        std::lock_guard lock(m_state->mutex);
        m_state->delayed.emplace_back(due, std::move(task));
    }
    catch (const std::exception&)
    {
        // Out of memory: the task is dropped, as a request would be.
    }
}

// Runs the callbacks on the calling thread and returns how many entries it took from the queue,
// including those with an empty callback.
std::size_t HttpClient::Poll()
{
    std::deque<Completion> ready;
    {
        std::lock_guard lock(m_state->mutex);
        // Delayed tasks that have fallen due join the completions, in the order they were posted.
        auto& delayed = m_state->delayed;
        const auto now = std::chrono::steady_clock::now();
        for (auto it = delayed.begin(); it != delayed.end();)
        {
            if (it->first > now)
            {
                ++it;
                continue;
            }
            HttpCallback run = [task = std::move(it->second)](const HttpResponse&)
            {
                if (task)
                {
                    task();
                }
            };
            m_state->completed.push_back(Completion{std::move(run), HttpResponse{}});
            ++m_state->inFlight;
            // erase keeps the order of the rest. If a 2 s task was posted before a 1 s task and
            // both are due by this call, the 2 s task runs first.
            it = delayed.erase(it);
        }
        // Takes the whole queue so that callbacks run without the mutex and may call Send() or
        // Post() themselves. What they queue waits for the next Poll(), so a task that posts
        // itself again cannot keep this loop going.
        ready.swap(m_state->completed);
    }
    std::size_t delivered = 0;
    for (Completion& completion : ready)
    {
        try
        {
            if (completion.callback)
            {
                completion.callback(completion.response);
            }
        }
        catch (const std::exception& error)
        {
            Log::Error(std::string("HttpClient: a completion callback threw: ") + error.what());
        }
        catch (...)
        {
            Log::Error("HttpClient: a completion callback threw");
        }
        {
            std::lock_guard lock(m_state->mutex);
            // Lowered after the callback, even one that threw. A callback that sends a follow-up
            // request takes the count from 1 to 2 and back to 1, so WaitIdle() does not see 0 in
            // the middle of a chain.
            --m_state->inFlight;
        }
        ++delivered;
    }
    return delivered;
}

// Delivers completions on the calling thread until nothing is in flight or the time is up, and
// tells whether it became idle. Tasks from PostAfter() that are not yet due do not count, so it
// can return true while some remain. A callback that is running when the time ends is not
// interrupted.
bool HttpClient::WaitIdle(double maxSeconds)
{
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                             std::chrono::duration<double>(std::max(0.0, maxSeconds)));
    while (true)
    {
        Poll();
        std::unique_lock lock(m_state->mutex);
        if (m_state->inFlight == 0)
        {
            return true;
        }
        // Waits for a completion rather than for inFlight to reach 0, because the count falls only
        // when Poll() runs the callback. With a deadline already past, this just tests the queue.
        const bool arrived =
            m_state->changed.wait_until(lock, deadline, [this] { return !m_state->completed.empty(); });
        if (!arrived)
        {
            // Poll() locks the same mutex, which is not recursive, so it must be released first.
            // This last pass also picks up delayed tasks that fell due during the wait.
            lock.unlock();
            Poll();
            lock.lock();
            return m_state->inFlight == 0;
        }
    }
}

// A snapshot that may be out of date on return. Called inside a callback, it still counts that
// callback's own request.
std::size_t HttpClient::InFlight() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->inFlight;
}

}  // namespace engine
