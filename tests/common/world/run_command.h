// A shell command run for a test, its exit status and what it printed on standard output.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace testing_support
{
struct RunResult
{
    int status = -1;  // the exit status; -1 when it did not exit by itself or could not start
    std::string out;
};

inline RunResult RunCaptured(const std::string& command)
{
    RunResult r;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return r;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe))
        r.out += buffer;
    const int status = ::pclose(pipe);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// RunCaptured with standard error folded into what is captured.
inline RunResult RunShell(const std::string& command)
{
    return RunCaptured(command + " 2>&1");
}

// `text` in single quotes for the shell (the tests' paths hold no single quote).
inline std::string Quoted(const std::string& text)
{
    return "'" + text + "'";
}
}  // namespace testing_support
