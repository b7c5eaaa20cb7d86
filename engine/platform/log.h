// The engine's log: info, warnings and errors, to stderr and to an optional sink that the
// framework's debug log installs. Thread-safe.
//
// Messages often carry text from outside (server answers, file contents, settings values). So
// that such text can neither forge log lines nor drive a terminal, every message has its control
// characters escaped before it reaches the sink or stderr (see EscapeControl); only line feeds at
// the very start of a message, which the debug log uses to set entries apart, pass as they are.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace engine
{
enum class LogLevel
{
    Info,
    Warning,
    Error
};

class Log
{
public:
    // Receives every message; return true to mark it handled (then it is not echoed to stderr).
    using Sink = std::function<bool(LogLevel, std::string_view)>;

    static void Info(std::string_view message);
    static void Warning(std::string_view message);
    static void Error(std::string_view message);
    // A content or configuration error: "<file>: <object>: <what>" to the log, counted.
    static void ContentError(std::string_view file, std::string_view object, std::string_view what);
    static void Write(LogLevel level, std::string_view message);
    // `text` with C0 controls (but tab), DEL and the C1 controls written as visible escapes:
    // "\n", "\r", "\e" for escape, "\xHH" or "\u00HH" for the rest. Text without them is
    // returned unchanged.
    static std::string EscapeControl(std::string_view text);

    // Installs (or clears, with nullptr) the sink. Returns the previous one.
    static Sink SetSink(Sink sink);
    // Echo info messages to stderr too (off by default; warnings and errors always echo).
    static void SetEchoInfo(bool echo);
    // Number of content errors reported since start (or the last reset).
    static int ContentErrorCount();
    static void ResetContentErrorCount();
};

}  // namespace engine
