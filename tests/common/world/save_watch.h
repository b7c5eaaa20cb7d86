// For tests that kill a forked copy of themselves right after a save: counting the threads
// (a child forked from a process with more than one could deadlock on their locks) and waiting
// for the preference file to be replaced.
#pragma once

#include <poll.h>
#include <sys/inotify.h>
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
}  // namespace testing_support
