// For tests that kill a forked copy of themselves right after a save: counting the threads
// (a child forked from a process with more than one could deadlock on their locks), waiting
// for the preference file to be replaced, and the fork-work-kill trial itself.
#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace testing_support
{
// Threads of this process.
inline int ThreadCount()
{
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        ++count;
    return count;
}

// Waits until prefs.json in the folder `watch` observes (an inotify descriptor with an
// IN_MOVED_TO watch on it) has been replaced `renames` times, each save renaming a new file over
// it; false after ten seconds without one.
inline bool WaitForSaves(int watch, int renames)
{
    alignas(inotify_event) char buffer[4096];
    while (renames > 0)
    {
        pollfd ready{watch, POLLIN, 0};
        if (::poll(&ready, 1, 10000) != 1)
            return false;
        const ssize_t length = ::read(watch, buffer, sizeof buffer);
        for (ssize_t at = 0; at < length;)
        {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if (event->len > 0 && std::string(event->name) == "prefs.json")
                --renames;
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    return true;
}

// Forks a child that calls `work` for ever (with a 60 s alarm, in case the test dies before it
// kills the child), kills it with SIGKILL as soon as prefs.json in `folder` has been replaced
// `renames` times, and reaps it; what the child stored is then on disk for the caller to read.
// False when the fork or the watch failed or the saves stopped (ten seconds without one).
template <class Work>
bool KillAfterSaves(const std::string& folder, int renames, Work&& work)
{
    const int watch = ::inotify_init1(IN_CLOEXEC);
    if (watch < 0)
        return false;
    if (::inotify_add_watch(watch, folder.c_str(), IN_MOVED_TO) < 0)
    {
        ::close(watch);
        return false;
    }
    const pid_t child = ::fork();
    if (child < 0)
    {
        ::close(watch);
        return false;
    }
    if (child == 0)
    {
        ::alarm(60);
        while (true)
            work();
    }
    const bool saved = WaitForSaves(watch, renames);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(watch);
    return saved;
}
}  // namespace testing_support
