/*
 * Messages of all levels pass through Write, which escapes them, offers them to the installed sink
 * and prints to stderr what the sink did not take. The sink is shared between threads behind a
 * mutex, while the info echo flag and the content error count are atomics that need no lock.
 */
#include "engine/platform/log.h"

#include <algorithm>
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
    // Built on first use, so logging from another file's static initialiser finds a ready mutex;
    // SinkRef does the same for the sink.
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

std::string Log::EscapeControl(std::string_view text)
{
    static constexpr char HEX[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
    {
        // Unsigned, because a negative char would pass the < 0x20 test and index HEX out of range.
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == 0x1b)
            out += "\\e";
        else if ((c < 0x20 && c != '\t') || c == 0x7f)
        {
            // Two hex digits, high half first: the bell byte 0x07 becomes \x07.
            out += "\\x";
            out += HEX[c >> 4];
            out += HEX[c & 15];
        }
        else if (c == 0xc2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                 static_cast<unsigned char>(text[i + 1]) <= 0x9f)
        {
            // A C1 control in UTF-8 (U+0080 to U+009F): some terminals read U+009B as a CSI.
            const auto low = static_cast<unsigned char>(text[++i]);
            out += "\\u00";
            out += HEX[low >> 4];
            out += HEX[low & 15];
        }
        else
            out += static_cast<char>(c);
    }
    return out;
}

void Log::Write(LogLevel level, std::string_view raw)
{
    // Leading line feeds are the debug log's own spacing; everything after them is escaped.
    const size_t lead = std::min(raw.find_first_not_of('\n'), raw.size());
    std::string escaped(raw.substr(0, lead));
    escaped += EscapeControl(raw.substr(lead));
    const std::string_view message = escaped;
    // The sink is copied under the lock but called after its release, so a sink that logs or calls
    // SetSink itself does not deadlock.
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
    // A string_view carries its length separately, hence the explicit precision.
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
    // Counted before writing, so the count does not depend on what the sink does with the message.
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
