// LoopbackServer: an accept thread plus one thread per connection, all bounded in count and time.

#include "common/net/loopback_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>

#include "engine/net/http_headers.h"

namespace TestNet
{

namespace
{

using Clock = std::chrono::steady_clock;

// Gives the text after the status code. Codes not listed get a neutral word, so a handler may
// return any number.
const char* Reason(int status)
{
    switch (status)
    {
        case 200:
            return "OK";
        case 201:
            return "Created";
        case 204:
            return "No Content";
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 411:
            return "Length Required";
        case 413:
            return "Payload Too Large";
        case 429:
            return "Too Many Requests";
        case 500:
            return "Internal Server Error";
        case 502:
            return "Bad Gateway";
        case 503:
            return "Service Unavailable";
        case 504:
            return "Gateway Timeout";
        default:
            return "Status";
    }
}

// Sends everything unless the peer goes away or the server stops.
bool SendAll(int fd, std::string_view data, const std::atomic<bool>& stop)
{
    while (!data.empty())
    {
        // Checked before every wait of at most 50 ms, so a client that stops reading cannot hold
        // up Stop() for long.
        if (stop.load())
        {
            return false;
        }
        pollfd pfd{fd, POLLOUT, 0};
        const int ready = ::poll(&pfd, 1, 50);
        if (ready < 0)
        {
            return false;
        }
        if (ready == 0)
        {
            continue;
        }
        // send() may take only part of the data, and the loop continues with the rest.
        // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE that would
        // end the test process.
        const ssize_t sent = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
        if (sent <= 0)
        {
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

}  // namespace

const std::string* FindHeaderValue(const Headers& headers, std::string_view name)
{
    return engine::FindHeader(headers, name);
}

std::uint16_t UnusedLoopbackPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
    {
        return 0;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port, which getsockname() then reads back. The result
    // stays 0 if either call fails.
    address.sin_port = 0;
    std::uint16_t port = 0;
    socklen_t length = sizeof(address);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
    {
        port = ntohs(address.sin_port);
    }
    ::close(fd);
    return port;
}

LoopbackServer::LoopbackServer(Handler handler, LoopbackServerSettings settings)
    : m_settings(settings), m_handler(std::move(handler))
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
    {
        return;
    }
    const int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || ::listen(fd, 64) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    {
        std::fprintf(stderr, "LoopbackServer: could not listen on 127.0.0.1: %s\n", std::strerror(errno));
        ::close(fd);
        return;
    }
    // The members are set before the thread starts, because AcceptLoop() reads m_listenFd without
    // a lock. On the failure paths above no thread exists and the descriptor stays -1, which
    // Stop() accepts.
    m_listenFd = fd;
    m_port = ntohs(address.sin_port);
    m_acceptThread = std::thread(&LoopbackServer::AcceptLoop, this);
}

LoopbackServer::~LoopbackServer()
{
    Stop();
}

std::string LoopbackServer::Url(std::string_view path) const
{
    return "http://127.0.0.1:" + std::to_string(m_port) + std::string(path);
}

void LoopbackServer::SetHandler(Handler handler)
{
    std::lock_guard lock(m_mutex);
    // Serve() copies the handler under the same lock, so a request already being answered finishes
    // with the old one.
    m_handler = std::move(handler);
}

std::vector<ServerRequest> LoopbackServer::Requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

std::size_t LoopbackServer::RequestCount() const
{
    std::lock_guard lock(m_mutex);
    return m_requests.size();
}

void LoopbackServer::Stop()
{
    {
        // The flag is atomic, yet it is set under the mutex so that WaitOrStop() cannot miss the
        // notification between testing the flag and going to sleep.
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_stopSignal.notify_all();
    // The accept thread must end first: it is the only one that adds connection threads, so after
    // this join the list is complete.
    if (m_acceptThread.joinable())
    {
        m_acceptThread.join();
    }
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(m_mutex);
        // The threads are moved out and joined without the lock, because Serve() takes m_mutex to
        // log its request and would otherwise deadlock with this join.
        threads.swap(m_connectionThreads);
    }
    for (std::thread& thread : threads)
    {
        if (thread.joinable())
        {
            thread.join();
        }
    }
    // Closed only after the accept thread has ended, so that thread never polls a closed or reused
    // descriptor number.
    if (m_listenFd >= 0)
    {
        ::close(m_listenFd);
        m_listenFd = -1;
    }
}

bool LoopbackServer::WaitOrStop(double seconds)
{
    std::unique_lock lock(m_mutex);
    // True when the full delay has passed, false when the server is stopping. The mutex is
    // released during the wait, so other connections carry on.
    return !m_stopSignal.wait_for(lock, std::chrono::duration<double>(seconds),
                                  [this] { return m_stop.load(); });
}

void LoopbackServer::AcceptLoop()
{
    const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                        std::chrono::duration<double>(m_settings.lifetimeSeconds));
    while (!m_stop.load() && Clock::now() < end)
    {
        pollfd pfd{m_listenFd, POLLIN, 0};
        // The short time-out brings the loop back to the stop flag and the lifetime even when no
        // client connects.
        if (::poll(&pfd, 1, 50) <= 0)
        {
            continue;
        }
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
        {
            continue;
        }
        // Only this thread raises the count, so it cannot pass the limit between this test and the
        // increment. With the default of 64, a 65th simultaneous connection is closed at once.
        if (m_openConnections.load() >= m_settings.maxConnections)
        {
            ::close(fd);
            continue;
        }
        ++m_openConnections;
        // Covers the change to the thread list. Finished threads stay in it until Stop() joins
        // them.
        std::lock_guard lock(m_mutex);
        m_connectionThreads.emplace_back(
            [this, fd]
            {
                Serve(fd);
                ::close(fd);
                // The slot is given back only after the descriptor is closed.
                --m_openConnections;
            });
    }
}

// Reads one request, has it answered and sends the answer. The calling thread closes the
// descriptor, so each early return here simply cuts the client off.
void LoopbackServer::Serve(int fd)
{
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                             std::chrono::duration<double>(m_settings.readTimeoutSeconds));
    std::string data;
    std::size_t headerEnd = std::string::npos;
    std::size_t bodyLength = 0;
    ServerRequest request;
    bool tooLarge = false;
    bool lengthMissing = false;
    char buffer[65536];
    while (true)
    {
        // The 4 is the length of the blank-line marker. With the headers ending at 60 and a
        // Content-Length of 10, the request is complete at 74 bytes; without a length it is
        // complete as soon as the headers are.
        if (headerEnd != std::string::npos && data.size() >= headerEnd + 4 + bodyLength)
        {
            break;
        }
        // The deadline covers the whole request rather than each read, so a client sending a byte
        // at a time is cut off too.
        if (m_stop.load() || Clock::now() > deadline)
        {
            return;
        }
        pollfd pfd{fd, POLLIN, 0};
        const int ready = ::poll(&pfd, 1, 50);
        if (ready < 0)
        {
            return;
        }
        if (ready == 0)
        {
            continue;
        }
        const ssize_t got = ::recv(fd, buffer, sizeof(buffer), 0);
        if (got <= 0)
        {
            return;
        }
        data.append(buffer, static_cast<std::size_t>(got));
        if (headerEnd == std::string::npos)
        {
            // The search runs over all data so far, because the marker may be split between two
            // reads.
            headerEnd = data.find("\r\n\r\n");
            if (headerEnd == std::string::npos)
            {
                // Headers that have not ended after 1 MiB are dropped without an answer.
                if (data.size() > 1u << 20)
                {
                    return;
                }
                continue;
            }
            // Request line, then one header per line.
            const std::string_view head(data.data(), headerEnd);
            std::size_t lineEnd = head.find("\r\n");
            const std::string_view requestLine = head.substr(0, lineEnd);
            // For "GET /a?x=1 HTTP/1.1" the spaces are at 3 and 10, which gives the method "GET",
            // the target "/a?x=1" and the path "/a".
            const std::size_t firstSpace = requestLine.find(' ');
            const std::size_t secondSpace = requestLine.find(' ', firstSpace + 1);
            if (firstSpace == std::string_view::npos || secondSpace == std::string_view::npos)
            {
                return;
            }
            request.method = std::string(requestLine.substr(0, firstSpace));
            request.target = std::string(requestLine.substr(firstSpace + 1, secondSpace - firstSpace - 1));
            request.path = request.target.substr(0, request.target.find('?'));
            while (lineEnd != std::string_view::npos && lineEnd < head.size())
            {
                const std::size_t start = lineEnd + 2;
                // The last header has no line break after it inside head, so npos here means
                // taking the rest and then leaving the loop.
                lineEnd = head.find("\r\n", start);
                const std::string_view line = head.substr(
                    start, lineEnd == std::string_view::npos ? head.size() - start : lineEnd - start);
                engine::AppendHeaderLine(line, request.headers);
            }
            if (const std::string* length = request.Header("Content-Length"))
            {
                // Text that is not a number gives 0, so the request is then treated as having no
                // body.
                bodyLength = static_cast<std::size_t>(std::strtoull(length->c_str(), nullptr, 10));
            }
            else if (request.Header("Transfer-Encoding") != nullptr)
            {
                // Chunked request bodies are not decoded; they are answered with 411. A
                // Content-Length header takes precedence when both are present.
                lengthMissing = true;
                break;
            }
            // Tested before the body is awaited and before the length enters the sum at the top of
            // the loop, so a huge value cannot wrap around there. A body of exactly the limit is
            // accepted.
            if (bodyLength > m_settings.maxRequestBytes)
            {
                tooLarge = true;
                break;
            }
        }
    }

    ServerResponse response;
    if (tooLarge || lengthMissing)
    {
        // Refused requests reach neither the handler nor the request log.
        response.status = tooLarge ? 413 : 411;
    }
    else
    {
        request.body = data.substr(headerEnd + 4, bodyLength);
        Handler handler;
        {
            std::lock_guard lock(m_mutex);
            // Logged before the handler runs, so a client that has its answer can rely on the
            // request being counted. The handler is copied so that it can be called after the lock
            // is released.
            m_requests.push_back(request);
            handler = m_handler;
        }
        if (handler)
        {
            // A separate mutex serialises the calls, which leaves the handler free to use
            // Requests() or SetHandler() without deadlocking on m_mutex.
            std::lock_guard serialised(m_handlerMutex);
            response = handler(request);
        }
        else
        {
            response.status = 404;
        }
    }

    // The delay runs outside the handler lock, so one held-back answer does not block the others.
    if (response.delaySeconds > 0.0 && !WaitOrStop(response.delaySeconds))
    {
        return;
    }
    // Tested after the delay, so a response can combine both: hold the client for a while, then
    // cut it off.
    if (response.drop)
    {
        return;
    }
    std::string head = "HTTP/1.1 " + std::to_string(response.status) + " " + Reason(response.status) + "\r\n";
    for (const auto& [name, value] : response.headers)
    {
        head += name + ": " + value + "\r\n";
    }
    if (response.chunked)
    {
        head += "Transfer-Encoding: chunked\r\n";
    }
    else if (FindHeaderValue(response.headers, "Content-Length") == nullptr)
    {
        // A Content-Length supplied by the handler is kept as it is, even if it differs from the
        // size of the body.
        head += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
    }
    head += "Connection: close\r\n\r\n";
    if (!SendAll(fd, head, m_stop))
    {
        return;
    }
    if (!response.chunked)
    {
        SendAll(fd, response.body, m_stop);
    }
    else
    {
        std::string_view rest = response.body;
        while (!rest.empty())
        {
            // Each piece is at most 65536 bytes and is preceded by its size in hexadecimal: a body
            // of 100000 bytes goes out as "10000" and "86a0".
            const std::string_view piece = rest.substr(0, 65536);
            rest.remove_prefix(piece.size());
            char size[32];
            std::snprintf(size, sizeof(size), "%zx\r\n", piece.size());
            if (!SendAll(fd, size, m_stop) || !SendAll(fd, piece, m_stop) || !SendAll(fd, "\r\n", m_stop))
            {
                return;
            }
        }
        // A chunk of size zero marks the end of the body; for an empty body it is the only one
        // sent.
        SendAll(fd, "0\r\n\r\n", m_stop);
    }
    ::shutdown(fd, SHUT_WR);
}

}  // namespace TestNet
