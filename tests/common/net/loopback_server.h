#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for tests of network code.
//
// It binds an ephemeral loopback port, answers each connection on its own thread through a handler
// the test supplies, and closes every connection after one answer. It can hold an answer back or
// drop the connection to exercise time-outs and cut-offs. It bounds itself: at most
// `maxConnections` connections at once, a lifetime after which it stops accepting, and it stops and
// joins its threads when destroyed (a pending delay is cut short).

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace TestNet
{

// Header lines as received or to send; names compare case-insensitively.
using Headers = std::vector<std::pair<std::string, std::string>>;

// The value of the first header called `name` (any case), or nullptr.
const std::string* FindHeaderValue(const Headers& headers, std::string_view name);

// One request as it arrived.
struct ServerRequest
{
    std::string method;
    std::string target;  // path and query as sent ("/v2/key/events?x=1")
    std::string path;    // target without the query
    Headers headers;
    std::string body;  // raw bytes (Content-Length bodies only)

    // The value of header `name` (any case), or nullptr.
    const std::string* Header(std::string_view name) const { return FindHeaderValue(headers, name); }
};

// What to answer. Content-Length and Connection: close are added unless `chunked` is set.
struct ServerResponse
{
    int status = 200;
    Headers headers;
    std::string body;
    double delaySeconds = 0.0;  // wait this long before answering (cut short when the server stops)
    bool drop = false;          // close the connection without answering
    bool chunked = false;       // send the body chunked, with no length announced up front
};

// Runs on a connection thread; calls are serialised, so a handler needs no lock of its own.
using Handler = std::function<ServerResponse(const ServerRequest&)>;

// Limits that keep a test server from outliving or outgrowing its test.
struct LoopbackServerSettings
{
    int maxConnections = 64;                  // more at once are closed unanswered
    double lifetimeSeconds = 300.0;           // then it stops accepting
    std::size_t maxRequestBytes = 32u << 20;  // larger requests get 413
    double readTimeoutSeconds = 10.0;         // a request must arrive within this
};

// Listens from construction to destruction. Not copyable or movable: its threads point at it.
class LoopbackServer
{
public:
    explicit LoopbackServer(Handler handler, LoopbackServerSettings settings = {});
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    // False when the socket could not be bound (the tests then fail on their first request).
    bool Listening() const { return m_listenFd >= 0; }

    // The bound port.
    std::uint16_t Port() const { return m_port; }

    // "http://127.0.0.1:PORT" followed by `path`.
    std::string Url(std::string_view path = "/") const;

    // Replaces the handler for later requests (thread-safe).
    void SetHandler(Handler handler);

    // Requests received so far, oldest first (copies; thread-safe).
    std::vector<ServerRequest> Requests() const;

    // Number of requests received so far.
    std::size_t RequestCount() const;

    // Stops accepting, cuts delays short and joins every thread. Called by the destructor.
    void Stop();

private:
    void AcceptLoop();
    void Serve(int fd);
    bool WaitOrStop(double seconds);

    LoopbackServerSettings m_settings;
    int m_listenFd = -1;
    std::uint16_t m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_openConnections{0};

    mutable std::mutex m_mutex;  // guards the handler, the request log and the thread list
    std::condition_variable m_stopSignal;
    Handler m_handler;
    std::mutex m_handlerMutex;  // serialises handler calls
    std::vector<ServerRequest> m_requests;
    std::vector<std::thread> m_connectionThreads;
    std::thread m_acceptThread;
};

// A port on 127.0.0.1 that nothing listens on right now (bound, then released).
std::uint16_t UnusedLoopbackPort();

}  // namespace TestNet
