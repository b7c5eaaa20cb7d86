#include "engine/platform/log.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>

namespace engine
{
namespace
{
std::mutex& SinkMutex()
{
    static std::mutex m;
    return m;
}
Log::Sink& SinkRef()
{
    static Log::Sink sink;
    return sink;
}
std::atomic<bool> s_echoInfo{false};
std::atomic<int> s_contentErrors{0};
}  // namespace

void Log::Write(LogLevel level, std::string_view message)
{
    Sink sink;
    {
        std::lock_guard<std::mutex> lock(SinkMutex());
        sink = SinkRef();
    }
    bool handled = false;
    if (sink)
        handled = sink(level, message);
    if (handled)
        return;
    if (level == LogLevel::Info && !s_echoInfo.load())
        return;
    const char* prefix = level == LogLevel::Error ? "error: " : level == LogLevel::Warning ? "warning: " : "";
    std::fprintf(stderr, "%s%.*s\n", prefix, static_cast<int>(message.size()), message.data());
}

void Log::Info(std::string_view message)
{
    Write(LogLevel::Info, message);
}
void Log::Warning(std::string_view message)
{
    Write(LogLevel::Warning, message);
}
void Log::Error(std::string_view message)
{
    Write(LogLevel::Error, message);
}

void Log::ContentError(std::string_view file, std::string_view object, std::string_view what)
{
    ++s_contentErrors;
    std::string m = "content: ";
    m.append(file);
    if (!object.empty())
    {
        m += ": object '";
        m.append(object);
        m += "'";
    }
    m += ": ";
    m.append(what);
    Write(LogLevel::Error, m);
}

Log::Sink Log::SetSink(Sink sink)
{
    std::lock_guard<std::mutex> lock(SinkMutex());
    Sink previous = std::move(SinkRef());
    SinkRef() = std::move(sink);
    return previous;
}

void Log::SetEchoInfo(bool echo)
{
    s_echoInfo = echo;
}
int Log::ContentErrorCount()
{
    return s_contentErrors.load();
}
void Log::ResetContentErrorCount()
{
    s_contentErrors = 0;
}

}  // namespace engine
