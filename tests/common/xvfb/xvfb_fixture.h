// A private X server for tests that open a window: Xvfb on a display of its own, so parallel test
// runs do not collide, stopped when the fixture ends. Children started with StartWithDisplay get
// DISPLAY for themselves alone, software GL and no sound.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace testing_support
{
namespace fs = std::filesystem;

inline std::string FindOnPath(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::string all = path ? path : "/usr/bin:/bin";
    for (size_t start = 0; start <= all.size();)
    {
        size_t end = all.find(':', start);
        if (end == std::string::npos)
            end = all.size();
        const fs::path candidate = fs::path(all.substr(start, end - start)) / name;
        if (!candidate.empty() && ::access(candidate.c_str(), X_OK) == 0)
            return candidate.string();
        start = end + 1;
    }
    return {};
}

// Waits for a child up to `seconds`; kills it when it overstays. Returns its exit status, or -1
// when it did not exit normally.
inline int WaitForChild(pid_t pid, double seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0)
    {
        if (std::chrono::steady_clock::now() > deadline)
        {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Environment variables set for one child on top of the fixture's own.
using Environment = std::vector<std::pair<std::string, std::string>>;

// True when a window program's error output says it could not open its display, the one failure
// that is the display's and not the program's (the window host's start-up messages).
inline bool ReportsNoDisplay(std::string_view errors)
{
    return errors.find("window host: no real video driver") != std::string_view::npos ||
           errors.find("window host: cannot open the display") != std::string_view::npos;
}

// A private X server on a free display, stopped when the fixture ends. The display number is
// drawn at random from a wide range rather than left to the server (which takes the lowest free
// one): a number just freed by a server that is still shutting down would be reused at once, and
// that server's exit removes the new server's socket. A number already taken makes the server
// exit, and another is drawn.
//
// The server runs with -noreset. By default an X server resets itself when its last client
// disconnects, and refuses or drops connections while it does; SDL opens the display once to
// probe it, closes it and opens it again at once, so on a busy machine the second connection
// could land in that reset and the program would find no display.
class XvfbTest : public ::testing::Test
{
protected:
    pid_t server = -1;
    std::string display;

    void SetUp() override { StartServer(); }
    void TearDown() override { StopServer(); }

    // Starts the server (SetUp does); leaves `display` empty, with a test failure, when none
    // came up.
    void StartServer()
    {
        const std::string xvfb = FindOnPath("Xvfb");
        if (xvfb.empty())
            GTEST_SKIP() << "Xvfb is not installed (package xvfb); skipping the window host test";
        static unsigned s_draw =
            static_cast<unsigned>(::getpid()) * 2654435761u ^
            static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count());
        for (int attempt = 0; attempt < 8 && display.empty(); ++attempt)
        {
            s_draw = s_draw * 1103515245u + 12345u;
            const std::string wanted = ":" + std::to_string(100 + (s_draw >> 8) % 30000);
            int fds[2];
            ASSERT_EQ(::pipe(fds), 0);
            server = ::fork();
            ASSERT_GE(server, 0);
            if (server == 0)
            {
                ::close(fds[0]);
                const std::string fd = std::to_string(fds[1]);
                const int devnull = ::open("/dev/null", O_WRONLY);
                ::dup2(devnull, STDERR_FILENO);
                ::dup2(devnull, STDOUT_FILENO);
                ::execl(xvfb.c_str(), "Xvfb", wanted.c_str(), "-displayfd", fd.c_str(), "-screen", "0",
                        "1280x1024x24", "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
                ::_exit(127);
            }
            ::close(fds[1]);
            // The server writes its display number once it accepts connections; it closes the
            // pipe without a number when it cannot have that display.
            std::string number;
            pollfd p{fds[0], POLLIN, 0};
            while (::poll(&p, 1, 15000) > 0)
            {
                char c = 0;
                if (::read(fds[0], &c, 1) != 1 || c == '\n')
                    break;
                number += c;
            }
            ::close(fds[0]);
            if (!number.empty())
            {
                display = ":" + number;
                break;
            }
            ::kill(server, SIGTERM);
            WaitForChild(server, 10);
            server = -1;
        }
        ASSERT_FALSE(display.empty()) << "Xvfb did not report a display";
    }

    // Stops the server (TearDown does).
    void StopServer()
    {
        if (server > 0)
        {
            ::kill(server, SIGTERM);
            WaitForChild(server, 10);
        }
        server = -1;
        display.clear();
    }

    // Runs `program` to its end with DISPLAY set to this server (and `env` on top); returns its
    // exit status, or -1 when it crashed or had to be killed after `seconds`. Its error output
    // is passed on to the test's. Only a program that says it found no display (exit 1 with the
    // window host's start-up message) is run again, on a fresh server, at most twice: every
    // other status, 3 or 4 included, is the program's own answer and is returned as it is.
    int RunWithDisplay(const std::string& program, const std::vector<std::string>& args, double seconds,
                       const Environment& env = {})
    {
        int status = RunCapturingErrors(program, args, seconds, env);
        for (int retry = 0; status == 1 && ReportsNoDisplay(m_lastErrors) && retry < 2; ++retry)
        {
            std::fprintf(stderr, "%s found no display on %s (its socket %s); trying on a fresh server\n",
                         program.c_str(), display.c_str(),
                         fs::exists("/tmp/.X11-unix/X" + display.substr(1)) ? "exists" : "is gone");
            StopServer();
            StartServer();
            if (display.empty())
                return status;
            status = RunCapturingErrors(program, args, seconds, env);
        }
        return status;
    }

    // Starts `program` with `args`, DISPLAY set to this server for it alone, and `env` on top.
    // With `errorsTo`, the child's error output goes to that file.
    pid_t StartWithDisplay(const std::string& program, const std::vector<std::string>& args,
                           const Environment& env = {}, const std::string& errorsTo = {}) const
    {
        const pid_t pid = ::fork();
        if (pid == 0)
        {
            ::setenv("DISPLAY", display.c_str(), 1);
            ::unsetenv("WAYLAND_DISPLAY");
            ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
            ::setenv("SDL_AUDIODRIVER", "dummy", 1);
            for (const auto& [name, value] : env)
                ::setenv(name.c_str(), value.c_str(), 1);
            if (!errorsTo.empty())
            {
                const int fd = ::open(errorsTo.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
                if (fd >= 0)
                {
                    ::dup2(fd, STDERR_FILENO);
                    ::close(fd);
                }
            }
            std::vector<char*> argv;
            argv.push_back(const_cast<char*>(program.c_str()));
            for (const std::string& a : args)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(program.c_str(), argv.data());
            ::_exit(127);
        }
        return pid;
    }

private:
    int RunCapturingErrors(const std::string& program, const std::vector<std::string>& args, double seconds,
                           const Environment& env)
    {
        const fs::path errors =
            fs::temp_directory_path() /
            ("guardline_xvfb_errors_" + std::to_string(::getpid()) + "_" + std::to_string(++m_runs) + ".txt");
        const int status = WaitForChild(StartWithDisplay(program, args, env, errors.string()), seconds);
        std::ifstream in(errors);
        m_lastErrors.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        in.close();
        fs::remove(errors);
        std::fputs(m_lastErrors.c_str(), stderr);
        return status;
    }

    std::string m_lastErrors;
    int m_runs = 0;
};

}  // namespace testing_support
