#pragma once
// HTTP requests on a worker thread, with completions handed back on the thread that polls.
//
// The engine owns one HttpClient and calls Poll() on the main thread at the start of every frame,
// so every completion callback runs on the main thread between frames and game code never needs a
// lock. Nothing here blocks the caller except WaitIdle(), which the quit path uses with a bound.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/net/http_headers.h"

namespace engine
{

namespace detail
{
struct HttpClientState;
}

// One request. Plain http is accepted only for loopback hosts (127.0.0.0/8, ::1, localhost), which
// is what tests use; everything else must be https, and TLS peer and host verification are always on.
struct HttpRequest
{
    std::string method = "GET";  // GET, POST, PUT, DELETE, PATCH or HEAD
    std::string url;
    HttpHeaders headers;
    std::string body;                     // raw bytes, sent as they are with any method but HEAD
    double timeoutSeconds = 15.0;         // whole transfer, connect included
    double connectTimeoutSeconds = 10.0;  // connection set-up (TCP and TLS)
    std::size_t maxResponseBytes = 4u * 1024u * 1024u;  // a longer answer fails as a transport error
};

// What came back. A transport error (no usable answer: refused, timed out, cut off, too large, bad
// URL) sets `transportError`; otherwise `status` is the HTTP status and `body` the raw answer body.
struct HttpResponse
{
    int status = 0;  // 0 when no answer was read
    std::string body;
    HttpHeaders headers;  // of the final answer only (not of 100-continue or similar interim ones)
    bool transportError = false;
    bool timedOut = false;        // the time-out expired (implies transportError)
    bool tooLarge = false;        // the answer exceeded maxResponseBytes (implies transportError)
    std::string errorMessage;     // why the transport failed; never contains the request body
    double elapsedSeconds = 0.0;  // from the start of the transfer to its end

    // True for a completed exchange with a 2xx status.
    bool Ok() const { return !transportError && status >= 200 && status < 300; }
};

// Called once per request, on the thread that calls Poll() or WaitIdle().
using HttpCallback = std::function<void(const HttpResponse&)>;

// Identifies a request for the caller's bookkeeping; 0 only when it could not even be queued
// (out of memory), in which case its callback never runs.
using HttpRequestId = std::uint64_t;

// Runs requests concurrently on one worker thread (libcurl multi interface) and queues their
// completions for Poll(). The first Send() loads libcurl and starts the worker (a client that
// sends nothing costs no thread and no library); when libcurl cannot be loaded every request
// fails at once with the reason. Send() is thread-safe; Poll() and WaitIdle() are meant for one thread (the
// main thread) at a time. Destroying the client stops the worker and drops unfinished requests and
// undelivered completions without calling their callbacks. Do not destroy it from inside one of its
// own callbacks, and do not call Poll() or WaitIdle() from one. Copy and move are deleted on
// purpose: the worker holds a pointer to the client state.
class HttpClient
{
public:
    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;
    HttpClient(HttpClient&&) = delete;
    HttpClient& operator=(HttpClient&&) = delete;

    // Starts `request` and returns at once. `callback` runs later through Poll(), also when the
    // request is refused before it starts (bad URL, plain http to a non-loopback host).
    HttpRequestId Send(HttpRequest request, HttpCallback callback);

    // Queues `task` to run in the next Poll(), after the completions already queued. Lets code
    // built on the client report results (even immediate ones) the same way, never inside the
    // call that asked. Counted in InFlight() until it has run.
    void Post(std::function<void()> task);
    // Like Post, but the task runs in the first Poll() at least `seconds` (steady clock) later.
    // Until then it is not in flight: WaitIdle() does not wait for it, and destroying the client
    // drops it. Meant for retries with a back-off.
    void PostAfter(double seconds, std::function<void()> task);

    // Delivers the completions that have arrived since the last call, in the order they finished.
    // Callbacks may call Send(); completions of those requests are delivered by a later Poll().
    // Returns the number of callbacks run.
    std::size_t Poll();

    // Waits at most `maxSeconds` for every request sent (including ones sent by callbacks while it
    // waits) to finish, delivering completions as they arrive. True when nothing is left in flight.
    bool WaitIdle(double maxSeconds);

    // Requests sent whose callback has not run yet (running, or finished and waiting for Poll()).
    std::size_t InFlight() const;

private:
    std::unique_ptr<detail::HttpClientState> m_state;
};

// Ties callbacks to the life of their caller: requests and tasks sent through a scope never call
// back once the scope is gone (destroyed, or Cancel()ed for what was sent before). An object that
// keeps a scope as a member, declared after what its callbacks use, can hand the client callbacks
// that use `this`. Callbacks that come back by another way (through a credentials source or
// another service's client) are wrapped by Guard(). The client must outlive the scope. Main thread
// only: the thread that polls the client, which is where callbacks run and scopes go. Copy and
// move are deleted on purpose: the callbacks hold on to this scope's token, not to the object.
class HttpRequestScope
{
public:
    explicit HttpRequestScope(HttpClient& client);
    ~HttpRequestScope();
    HttpRequestScope(const HttpRequestScope&) = delete;
    HttpRequestScope& operator=(const HttpRequestScope&) = delete;

    // HttpClient::Send, Post and PostAfter, with the callback dropped (never called) once the
    // scope is gone. The callback object itself is released when the client delivers or drops it.
    HttpRequestId Send(HttpRequest request, HttpCallback callback);
    void Post(std::function<void()> task);
    void PostAfter(double seconds, std::function<void()> task);

    // `callback` (any callable) made to do nothing once the scope is gone.
    template <class Callback>
    auto Guard(Callback callback) const
    {
        return [token = std::weak_ptr<const Token>(m_token),
                callback = std::move(callback)](auto&&... args) mutable
        {
            if (!token.expired())
                callback(std::forward<decltype(args)>(args)...);
        };
    }

    // Drops the callbacks of everything sent through the scope so far; later sends call back as usual.
    void Cancel();

    HttpClient& Client() const { return m_client; }

private:
    struct Token
    {
    };
    HttpClient& m_client;
    std::shared_ptr<const Token> m_token;
};

// True when `host` (as written in a URL, IPv6 with or without brackets) names this machine's
// loopback interface: 127.0.0.0/8, ::1 or localhost.
bool IsLoopbackHost(std::string_view host);

// Empty when `url` may be requested: read by ParseUrl (engine/net/url.h), https, or plain http to
// a loopback host; else why not. Both clients' Send() apply it, and settings check their
// endpoints with it when they load.
std::string CheckUrl(const std::string& url);

}  // namespace engine
