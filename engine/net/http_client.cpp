// HttpClient: one worker thread drives libcurl's multi interface; completions are queued and
// handed to the polling thread.
//
// Sections: helpers (curl set-up), the worker loop, the public calls.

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

#include "engine/net/url.h"
#include "engine/platform/log.h"

namespace engine
{

namespace
{

using Clock = std::chrono::steady_clock;

// libcurl must be initialised once per process before any other call, and not concurrently.
void EnsureCurlGlobalInit()
{
    static std::once_flag s_once;
    std::call_once(s_once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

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
            curl_easy_cleanup(easy);
        }
        if (headerList != nullptr)
        {
            curl_slist_free_all(headerList);
        }
    }
};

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
    bool broken = false;  // the worker could not start: every request fails at once
    CURLM* multi = nullptr;
    std::thread worker;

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
    const std::string_view line(data, bytes);
    if (line.rfind("HTTP/", 0) == 0)
    {
        // A new status line starts the headers of another answer (after 100 Continue, say).
        transfer->response.headers.clear();
        return bytes;
    }
    AppendHeaderLine(line, transfer->response.headers);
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

    transfer.easy = curl_easy_init();
    if (transfer.easy == nullptr)
    {
        return "could not create a transfer";
    }
    CURL* easy = transfer.easy;
    curl_easy_setopt(easy, CURLOPT_URL, transfer.url.c_str());
    curl_easy_setopt(easy, CURLOPT_PRIVATE, &transfer);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are not followed: one could lead from https to plain http or to another host.
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (loopback)
    {
        // A proxy from the environment must never see traffic meant for this machine.
        curl_easy_setopt(easy, CURLOPT_PROXY, "");
    }
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, ToMilliseconds(request.timeoutSeconds, 15.0));
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, ToMilliseconds(request.connectTimeoutSeconds, 10.0));
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer.errorBuffer);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxResponseBytes));

    const bool carriesBody = !request.body.empty() || request.method == "POST" || request.method == "PUT" ||
                             request.method == "PATCH";
    if (request.method == "HEAD")
    {
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    }
    else if (carriesBody)
    {
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.data());
        if (request.method != "POST")
        {
            curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str());
        }
    }
    else if (request.method != "GET")
    {
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }

    bool hasExpect = false;
    bool hasContentType = false;
    for (const auto& [name, value] : request.headers)
    {
        hasExpect = hasExpect || HeaderNameEquals(name, "Expect");
        hasContentType = hasContentType || HeaderNameEquals(name, "Content-Type");
        // "Name;" is curl's way of sending a header with an empty value.
        const std::string line = value.empty() ? name + ";" : name + ": " + value;
        curl_slist* next = curl_slist_append(transfer.headerList, line.c_str());
        if (next == nullptr)
        {
            return "out of memory";
        }
        transfer.headerList = next;
    }
    // curl would otherwise wait for "100 Continue" before sending larger bodies.
    if (!hasExpect)
    {
        transfer.headerList = curl_slist_append(transfer.headerList, "Expect:");
    }
    // Without a type of its own, a body goes out with none rather than curl's form default.
    if (carriesBody && !hasContentType)
    {
        transfer.headerList = curl_slist_append(transfer.headerList, "Content-Type:");
    }
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer.headerList);
    return {};
}

void FinishTransfer(Transfer& transfer, CURLcode result)
{
    HttpResponse& response = transfer.response;
    response.elapsedSeconds = std::chrono::duration<double>(Clock::now() - transfer.start).count();
    long status = 0;
    curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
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
                                                            : std::string(curl_easy_strerror(result));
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
                if (refusal.empty() && curl_multi_add_handle(state->multi, transfer->easy) != CURLM_OK)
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
        curl_multi_perform(state->multi, &running);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(state->multi, &left))
        {
            if (message->msg != CURLMSG_DONE)
            {
                continue;
            }
            CURL* easy = message->easy_handle;
            const CURLcode result = message->data.result;
            curl_multi_remove_handle(state->multi, easy);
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
        curl_multi_poll(state->multi, nullptr, 0, 1000, nullptr);
    }
    for (auto& [easy, transfer] : active)
    {
        curl_multi_remove_handle(state->multi, easy);
    }
    active.clear();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Public calls

HttpClient::HttpClient() : m_state(std::make_unique<detail::HttpClientState>())
{
    EnsureCurlGlobalInit();
    m_state->multi = curl_multi_init();
    if (m_state->multi == nullptr)
    {
        m_state->broken = true;
        return;
    }
    try
    {
        m_state->worker = std::thread(&RunWorker, m_state.get());
    }
    catch (const std::exception&)
    {
        m_state->broken = true;
    }
}

HttpClient::~HttpClient()
{
    {
        std::lock_guard lock(m_state->mutex);
        m_state->stop = true;
    }
    if (m_state->multi != nullptr)
    {
        curl_multi_wakeup(m_state->multi);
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
        curl_multi_cleanup(m_state->multi);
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
        {
            std::lock_guard lock(m_state->mutex);
            id = m_state->nextId++;
            transfer->id = id;
            ++m_state->inFlight;
            broken = m_state->broken;
            if (!broken)
            {
                m_state->pending.push_back(std::move(transfer));
            }
        }
        if (broken)
        {
            m_state->PushCompletion(std::move(transfer->callback),
                                    RefusedResponse("HTTP worker is not running"));
        }
        else
        {
            curl_multi_wakeup(m_state->multi);
        }
        return id;
    }
    catch (const std::exception&)
    {
        return 0;
    }
}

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
            ++m_state->inFlight;
        }
        m_state->changed.notify_all();
    }
    catch (const std::exception&)
    {
        // Out of memory: the task is dropped, as a request would be.
    }
}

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
            it = delayed.erase(it);
        }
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
            --m_state->inFlight;
        }
        ++delivered;
    }
    return delivered;
}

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
        const bool arrived =
            m_state->changed.wait_until(lock, deadline, [this] { return !m_state->completed.empty(); });
        if (!arrived)
        {
            lock.unlock();
            Poll();
            lock.lock();
            return m_state->inFlight == 0;
        }
    }
}

std::size_t HttpClient::InFlight() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->inFlight;
}

bool HttpClient::Outlives(HttpRequestId) const
{
    // A desktop process takes its transfers with it.
    return false;
}

}  // namespace engine
