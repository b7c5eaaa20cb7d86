#include "core/debugging/debugger.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "core/debugging/assert_manager.h"
#include "core/utils/json_serializer.h"
#include "engine/platform/application.h"
#include "engine/platform/log.h"
#include "engine/runtime/world.h"
#include "engine/runtime/world_local.h"

namespace VXCore::Debugging
{
namespace
{
constexpr int START_LOGGING_LEVEL = Debugger::MESSAGE | Debugger::WARNING | Debugger::ERROR;

struct LogFileCloser
{
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// Set while the log writes to the engine console, whose messages come back through the sink.
thread_local bool t_writingConsole = false;

struct DebuggerState
{
    int loggingLevel = START_LOGGING_LEVEL;
    Debugger::System defaultSystem;
    std::vector<Debugger::System> systems;
    bool initialised = false;
    bool popupsEnabled = false;
    std::set<std::string> ignoreDebug;
    std::unique_ptr<std::FILE, LogFileCloser> logFile;
    std::string logPath;
    engine::Handle<AssertManager> assertManager;
};

// The log of one world (it writes into that world's data folder), so that worlds on separate
// threads keep separate logs.
DebuggerState& State()
{
    static engine::WorldLocal<DebuggerState> s_state;
    return s_state;
}

// The framework's channel names: registered with the types, before any world runs, and read by
// every world's Init.
std::vector<std::string>& RegisteredNames()
{
    static auto* names = new std::vector<std::string>;
    return *names;
}

int64_t EpochMilliseconds()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// The previous run's file survives only as "previous_tamble_log.txt"; any failure leaves the log
// without a file rather than stopping start-up.
void RotateAndOpen(DebuggerState& state)
{
    state.logFile.reset();
    state.logPath.clear();
    const std::string& folder = engine::Application::persistentDataPath();
    if (folder.empty())
        return;
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path current = fs::path(folder) / Debugger::SAVE_FILE;
    const fs::path previous = fs::path(folder) / Debugger::PREVIOUS_SAVE_FILE;
    if (fs::exists(current, ec))
    {
        // A rename keeps the file whole and as private as it was.
        fs::rename(current, previous, ec);
        if (ec)
            return;
    }
    // Created private (0600) in the call that creates it: no moment in which others may open it,
    // whatever the umask.
    const int fd = ::open(current.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    std::unique_ptr<std::FILE, LogFileCloser> stream(::fdopen(fd, "a"));
    if (!stream)
    {
        ::close(fd);
        return;
    }
    state.logFile = std::move(stream);
    state.logPath = current.string();
}

// One line of the file: the epoch milliseconds, the frame and game time of the current world
// ("-" without one), the severity, the channel and the message.
void WriteLine(DebuggerState& state, int severity, const std::string& channel, const std::string& message)
{
    if (!state.logFile)
        return;
    char when[64];
    const engine::World* world = engine::World::Current();
    if (world)
        std::snprintf(when, sizeof when, "frame %d :: %.3f s", world->clock().frameCount,
                      world->clock().time);
    else
        std::snprintf(when, sizeof when, "frame - :: - s");
    const std::string line = std::to_string(EpochMilliseconds()) + " :: " + when +
                             " :: " + Debugger::SeverityName(severity) + " :: " + channel + " :: " + message +
                             "\n";
    std::fwrite(line.data(), 1, line.size(), state.logFile.get());
    // Flushed per line: the file is what survives a crash, and it is read at the next start.
    std::fflush(state.logFile.get());
}

// The engine's console messages (content errors, devices, screenshots, ...) filed on the
// channel the engine writes under, in the log of the calling thread's world; a thread without an
// initialised log (an HTTP worker, a world without start-up) leaves them to stderr alone. They
// reach stderr as before either way.
bool FileEngineMessage(engine::LogLevel level, std::string_view message)
{
    if (t_writingConsole || !Debugger::IsInitialised())
        return false;
    const int severity = level == engine::LogLevel::Error     ? Debugger::ERROR
                         : level == engine::LogLevel::Warning ? Debugger::WARNING
                                                              : Debugger::MESSAGE;
    Debugger::FileOnly(std::string(message), severity, Debugger::FindSystemIndex(Debugger::ENGINE_SYSTEM));
    return false;
}

void AppendHistory(Debugger::System& system, const std::string& message)
{
    // Makes room before adding, so the history holds at most MAX_HISTORY entries and loses the
    // oldest first.
    if (system.logs.size() >= Debugger::MAX_HISTORY)
        system.logs.pop_front();
    system.logs.push_back(message);
}

// Appends the value as indented lines, recursing into maps and lists. A list indents its elements
// once more than its own depth: at depth 1, a map with a = 1 and b = [2] gives a and b one tab
// each, and the 2 three tabs. A value that can't be encoded prints as a question mark.
void RenderNested(const Utils::Value& value, int depth, std::string& out)
{
    const std::string indent(static_cast<size_t>(depth), '\t');
    if (const Utils::Value::Map* map = value.AsMap())
    {
        for (const auto& [key, member] : *map)
        {
            if (member.IsMap() || member.IsList())
            {
                out += indent + key + " :\n";
                RenderNested(member, depth + 1, out);
            }
            else
            {
                auto text = Utils::JsonSerializer::JsonEncode(member);
                out += indent + key + " : " + (text ? *text : std::string("?")) + "\n";
            }
        }
    }
    else if (const Utils::Value::List* list = value.AsList())
    {
        for (const Utils::Value& element : *list)
            RenderNested(element, depth + 1, out);
    }
    else
    {
        auto text = Utils::JsonSerializer::JsonEncode(value);
        out += indent + (text ? *text : std::string("?")) + "\n";
    }
}
}  // namespace

const char* Debugger::GetColour(int colour)
{
    switch (colour)
    {
        case COLOUR_RED:
            return RED;
        case COLOUR_BLUE:
            return BLUE;
        case COLOUR_GREEN:
            return GREEN;
        case COLOUR_YELLOW:
            return YELLOW;
        case COLOUR_BLACK:
            return BLACK;
        default:
            return WHITE;
    }
}

void Debugger::RegisterSystemNames(std::vector<std::string> names)
{
    RegisteredNames() = std::move(names);
}

const std::vector<std::string>& Debugger::GetRegisteredSystemNames()
{
    return RegisteredNames();
}

void Debugger::Init(const std::vector<std::string>& gameSystems)
{
    DebuggerState& state = State();
    RotateAndOpen(state);
    // One sink for the process: it files in the log of whichever world is current.
    static std::once_flag s_sink;
    std::call_once(s_sink, [] { engine::Log::SetSink(FileEngineMessage); });

    state.systems.clear();
    auto addChannels = [&state](const std::vector<std::string>& names)
    {
        for (size_t i = 0; i + 1 < names.size(); ++i)
        {
            System system;
            system.name = names[i];
            state.systems.push_back(std::move(system));
        }
    };
    addChannels(RegisteredNames());
    addChannels(gameSystems);
    state.initialised = true;

    // The assert dialog has no input in this system; it only has to exist and persist.
    if (!state.assertManager)
    {
        if (engine::World* world = engine::World::Current())
        {
            engine::GameObject* object = world->CreateGameObject("AssertManager");
            world->DontDestroyOnLoad(object);
            state.assertManager = object->AddComponent<AssertManager>();
        }
    }
}

bool Debugger::IsInitialised()
{
    return State().initialised;
}

// Returns null only for an index outside the list after Init; before that, any index leads to the
// default channel. The pointer is valid until Init or Shutdown clears the list.
Debugger::System* Debugger::FindSystem(int system)
{
    DebuggerState& state = State();
    if (system == DEFAULT_SYSTEM || !state.initialised)
        return &state.defaultSystem;
    if (system < 0 || static_cast<size_t>(system) >= state.systems.size())
        return nullptr;
    return &state.systems[static_cast<size_t>(system)];
}

void Debugger::SetLoggingEnabled(bool enabled, int system)
{
    // Checks the list directly instead of using FindSystem, so an unknown index is ignored and the
    // default channel is never switched here.
    DebuggerState& state = State();
    if (system >= 0 && static_cast<size_t>(system) < state.systems.size())
        state.systems[static_cast<size_t>(system)].enableLogging = enabled;
}

void Debugger::EnableAllSystems(bool enable)
{
    for (System& system : State().systems)
        system.enableLogging = enable;
}

void Debugger::SetLoggingLevel(int level)
{
    State().loggingLevel = level;
}
int Debugger::GetLoggingLevel()
{
    return State().loggingLevel;
}
void Debugger::EnableDebugPopups(bool enabled)
{
    State().popupsEnabled = enabled;
}
bool Debugger::GetDebugPopupsEnabled()
{
    return State().popupsEnabled;
}
void Debugger::IgnoreStackTrace(const std::string& stackTrace)
{
    State().ignoreDebug.insert(stackTrace);
}

const std::deque<std::string>& Debugger::GetSystemLogs(int system)
{
    // Gives an unknown index something to refer to, as the method returns a reference.
    static const std::deque<std::string> s_empty;
    System* found = FindSystem(system);
    return found ? found->logs : s_empty;
}

int Debugger::GetSystemCount()
{
    return static_cast<int>(State().systems.size());
}

std::string Debugger::GetSystemName(int system)
{
    System* found = FindSystem(system);
    return found ? found->name : std::string();
}

int Debugger::FindSystemIndex(std::string_view name)
{
    const auto& systems = State().systems;
    // With duplicate names the first channel wins. An unknown name gives DEFAULT_SYSTEM, which can
    // be passed straight to Log.
    for (size_t i = 0; i < systems.size(); ++i)
        if (systems[i].name == name)
            return static_cast<int>(i);
    return DEFAULT_SYSTEM;
}

bool Debugger::IsLoggingEnabled(int system)
{
    System* found = FindSystem(system);
    return found && found->enableLogging;
}

void Debugger::CloseFileStream()
{
    DebuggerState& state = State();
    state.logFile.reset();
    state.logPath.clear();
}

const std::string& Debugger::GetLogFilePath()
{
    return State().logPath;
}

const char* Debugger::SeverityName(int severity)
{
    if (severity == ERROR)
        return "ERROR";
    if (severity == WARNING)
        return "WARNING";
    return "MESSAGE";
}

void Debugger::Log(const std::string& text, int severity, int system, int /*colour*/)
{
    // One entry is one line of the file, whatever the text holds (it may come from a server).
    const std::string log = engine::Log::EscapeControl(text);
    System* channel = FileOnly(log, severity, system);
    if (!channel)
        return;
    t_writingConsole = true;
    if (severity == ERROR)
    {
        // No call-stack text is available in this build; an ignored empty text mutes every error.
        if (!State().ignoreDebug.count(std::string()))
            engine::Log::Error("\nERROR :: " + log);
    }
    else if (severity == WARNING)
    {
        engine::Log::Warning("\n" + channel->name + " :: " + log);
    }
    else if (channel->enableLogging)
    {
        engine::Log::Info("\n" + channel->name + " :: " + log);
    }
    t_writingConsole = false;
}

Debugger::System* Debugger::FileOnly(const std::string& log, int severity, int system)
{
    DebuggerState& state = State();
    System* channel = FindSystem(system);
    if (!channel)
        return nullptr;
    if ((severity & ~state.loggingLevel) == 0 && channel->enableLogging)
        WriteLine(state, severity, channel->name, log);
    AppendHistory(*channel, log);
    return channel;
}

// The second argument is a channel here, but a severity in the four-argument overload.
void Debugger::Log(const std::string& log, int system, int colour)
{
    Log(log, MESSAGE, system, colour);
}

void Debugger::Warning(const std::string& log, int system)
{
    Log(log, WARNING, system, COLOUR_WHITE);
}

void Debugger::Error(const std::string& log)
{
    Log(log, ERROR, DEFAULT_SYSTEM, COLOUR_RED);
}

// Only logs the failure; execution continues in the caller.
void Debugger::Assert(bool condition, const std::string& message)
{
    if (!condition)
        Error(message);
}

void Debugger::LogHashtableAsJson(const std::string& message, const Utils::Value* hashtable, int system)
{
    // Tested before encoding, so a disabled channel doesn't pay for building the JSON.
    if (!hashtable || !IsLoggingEnabled(system))
        return;
    auto text = Utils::JsonSerializer::JsonEncode(*hashtable);
    Log(message + " :: " + (text ? *text : std::string("null")), MESSAGE, system, COLOUR_WHITE);
}

void Debugger::PrintHashTableAsServerObject(const Utils::Value& hashtable, const std::string& name,
                                            int system)
{
    std::string out = name + "\n";
    RenderNested(hashtable, 1, out);
    Log(out, MESSAGE, system, COLOUR_WHITE);
}

void Debugger::PrintDictionaryAsServerObject(const Utils::Value& dictionary, const std::string& name,
                                             int system)
{
    PrintHashTableAsServerObject(dictionary, name, system);
}

void Debugger::PrintHashTableKeys(const Utils::Value& hashtable, const std::string& name, int system)
{
    std::string out = name + " keys:";
    // A value that isn't a map leaves just the heading.
    if (const Utils::Value::Map* map = hashtable.AsMap())
        for (const auto& member : *map)
            out += "\n\t" + member.first;
    Log(out, MESSAGE, system, COLOUR_WHITE);
}

// Restores the starting state except for the registered names, which are kept so that a later Init
// can rebuild those channels. The emptied handle makes that Init create a new AssertManager.
void Debugger::Shutdown()
{
    DebuggerState& state = State();
    CloseFileStream();
    state.systems.clear();
    state.defaultSystem = System{};
    state.initialised = false;
    state.loggingLevel = START_LOGGING_LEVEL;
    state.popupsEnabled = false;
    state.ignoreDebug.clear();
    state.assertManager.Reset();
}

}  // namespace VXCore::Debugging
