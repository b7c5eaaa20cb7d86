// KinesalitePeer: fork/exec of node with pipes on stdin and stdout; "READY <port>" on stdout
// says the streams exist.

#include "common/net/kinesalite_peer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#ifndef GUARDLINE_PEERS_DIR
#error "GUARDLINE_PEERS_DIR must name the tests/peers folder"
#endif

namespace TestNet
{

namespace
{

using Clock = std::chrono::steady_clock;

// execv() does not search PATH, so this walks it left to right and returns the full path of the
// first executable match, or an empty string when PATH is unset or nothing matches.
std::string FindOnPath(const char* program)
{
    const char* path = std::getenv("PATH");
    if (path == nullptr)
    {
        return {};
    }
    std::string entries(path);
    std::size_t start = 0;
    // A trailing colon leaves start equal to the size, which still counts as one last, empty
    // entry; the loop normally ends at the break below.
    while (start <= entries.size())
    {
        const std::size_t end = entries.find(':', start);
        std::string dir = entries.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // By POSIX convention an empty entry means the current directory, so "/a::/b" is searched
        // as "/a", ".", "/b".
        if (dir.empty())
        {
            dir = ".";
        }
        const std::string candidate = dir + "/" + program;
        struct stat info
        {
        };
        // Directories usually carry execute permission too, so the file type is checked as well as
        // access().
        if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            ::access(candidate.c_str(), X_OK) == 0)
        {
            return candidate;
        }
        if (end == std::string::npos)
        {
            break;
        }
        start = end + 1;
    }
    return {};
}

bool Exists(const std::string& path)
{
    struct stat info
    {
    };
    return ::stat(path.c_str(), &info) == 0;
}

}  // namespace

std::string KinesalitePeer::UnavailableReason()
{
    if (FindOnPath("node").empty())
    {
        return "node is not on PATH (install nodejs; scripts/install-deps does)";
    }
    const std::string peers = GUARDLINE_PEERS_DIR;
    if (!Exists(peers + "/node_modules/kinesalite/package.json"))
    {
        return "npm test peers are missing in " + peers + "/node_modules (run scripts/install-deps)";
    }
    return {};
}

KinesalitePeer::~KinesalitePeer()
{
    Stop();
}

std::string KinesalitePeer::Url() const
{
    return "http://127.0.0.1:" + std::to_string(m_port) + "/";
}

bool KinesalitePeer::Start(const KinesalitePeerSettings& settings)
{
    // Starting again first ends any child this object already owns, so its process and pipe ends
    // are not lost when the members are overwritten.
    Stop();
    m_error.clear();
    if (std::string reason = UnavailableReason(); !reason.empty())
    {
        m_error = reason;
        return false;
    }
    const std::string node = FindOnPath("node");
    const std::string script = std::string(GUARDLINE_PEERS_DIR) + "/kinesalite_peer.js";

    // The port actually used is read back from the READY line. The cast drops fractions, so 900.0
    // is passed as "900".
    std::vector<std::string> args = {
        node, script,          "--port",
        "0",  "--max-seconds", std::to_string(static_cast<long>(settings.maxLifetimeSeconds))};
    for (const auto& [name, shards] : settings.streams)
    {
        args.push_back("--stream");
        // The default settings give "guardline-test:2".
        args.push_back(name + ":" + std::to_string(shards));
    }
    // These pointers refer to the strings in args, which must stay unchanged until exec. The array
    // is built before the fork because allocating memory in the child is not async-signal-safe.
    std::vector<char*> argv;
    for (std::string& arg : args)
    {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);

    // Close-on-exec on every end, so that a second peer never inherits the first one's stdin.
    int inPipe[2];
    int outPipe[2];
    if (::pipe2(inPipe, O_CLOEXEC) != 0)
    {
        m_error = "pipe failed";
        return false;
    }
    if (::pipe2(outPipe, O_CLOEXEC) != 0)
    {
        ::close(inPipe[0]);
        ::close(inPipe[1]);
        m_error = "pipe failed";
        return false;
    }
    // Taken before the fork so that the child has a value to compare with.
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0)
    {
        m_error = "fork failed";
        for (int fd : {inPipe[0], inPipe[1], outPipe[0], outPipe[1]})
        {
            ::close(fd);
        }
        return false;
    }
    if (pid == 0)
    {
        // Child: only async-signal-safe calls until exec.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The death signal only covers a parent that dies after prctl(). If it died earlier, the
        // child already has another parent and must leave by itself.
        if (::getppid() != parent)
        {
            ::_exit(127);
        }
        ::dup2(inPipe[0], STDIN_FILENO);
        ::dup2(outPipe[1], STDOUT_FILENO);
        ::execv(node.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(inPipe[0]);
    ::close(outPipe[1]);
    // The parent has dropped its copies of the child's pipe ends, so the child's exit shows up as
    // end of file on its output. From here Stop() releases the process and both descriptors.
    m_pid = pid;
    m_stdinFd = inPipe[1];
    m_stdoutFd = outPipe[0];

    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                             std::chrono::duration<double>(settings.startTimeoutSeconds));
    std::string output;
    while (Clock::now() < deadline)
    {
        pollfd pfd{m_stdoutFd, POLLIN, 0};
        // Waiting in slices of 50 ms lets the loop check the deadline while the child is silent.
        const int ready = ::poll(&pfd, 1, 50);
        if (ready < 0)
        {
            break;
        }
        if (ready == 0)
        {
            continue;
        }
        char buffer[256];
        const ssize_t got = ::read(m_stdoutFd, buffer, sizeof(buffer));
        if (got <= 0)
        {
            m_error = "the kinesalite peer exited before it was ready (see its stderr)";
            Stop();
            return false;
        }
        output.append(buffer, static_cast<std::size_t>(got));
        const std::size_t readyAt = output.find("READY ");
        // A read can end in the middle of the number: "READY 45" followed by "67\n" means port
        // 4567, so nothing is parsed before the newline arrives.
        if (readyAt != std::string::npos && output.find('\n', readyAt) != std::string::npos)
        {
            m_port = static_cast<std::uint16_t>(std::strtoul(output.c_str() + readyAt + 6, nullptr, 10));
            return m_port != 0;
        }
    }
    m_error = "the kinesalite peer did not report ready in time";
    Stop();
    return false;
}

// Closing the input comes first because that is what asks the child to exit. Each member is reset
// once released, which makes a repeated call do nothing.
void KinesalitePeer::Stop()
{
    if (m_stdinFd >= 0)
    {
        ::close(m_stdinFd);
        m_stdinFd = -1;
    }
    if (m_pid > 0)
    {
        const auto deadline = Clock::now() + std::chrono::seconds(5);
        int status = 0;
        // With WNOHANG the result is 0 only while the child still runs; both a reaped child and an
        // error end the loop.
        while (::waitpid(m_pid, &status, WNOHANG) == 0)
        {
            // After five seconds the child is killed, and the blocking waitpid() then collects it
            // so that no zombie remains.
            if (Clock::now() > deadline)
            {
                ::kill(m_pid, SIGKILL);
                ::waitpid(m_pid, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        m_pid = -1;
    }
    // The read end stays open until the child is gone, so output written during its shutdown does
    // not meet a broken pipe.
    if (m_stdoutFd >= 0)
    {
        ::close(m_stdoutFd);
        m_stdoutFd = -1;
    }
    m_port = 0;
}

}  // namespace TestNet
