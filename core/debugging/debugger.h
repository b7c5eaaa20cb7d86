// The framework's class-wide debug log: numbered channels ("systems") that can be switched on and
// off, an in-memory history per channel, a log file in the data folder and the engine console.
//
// The channel names come from the game's enumeration of log systems, handed over as a list of
// names (the last entry of a list is its count sentinel and gets no channel). The current file is
// "tamble_log.txt"; Init moves the previous run's file to "previous_tamble_log.txt".
// Main thread only; no locks.
#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/utils/value.h"

namespace VXCore::Debugging
{
class Debugger
{
public:
    // The current log file and the previous run's, in the data folder.
    static constexpr const char* SAVE_FILE = "tamble_log.txt";
    static constexpr const char* PREVIOUS_SAVE_FILE = "previous_tamble_log.txt";
    // Colour texts (RGBA hex) for console markup.
    static constexpr const char* WHITE = "C0C0C0FF";
    static constexpr const char* RED = "FF0000FF";
    static constexpr const char* BLUE = "00FFFFFF";
    static constexpr const char* GREEN = "00FF00FF";
    static constexpr const char* YELLOW = "FFFF00FF";
    static constexpr const char* BLACK = "000000FF";
    // Console markup pattern: {0} is the colour text, {1} the message.
    static constexpr const char* DEBUG_STRING_WITH_COLOUR = "<color=#{0}>{1}</color>";
    // Newest messages kept per channel history; older ones are dropped first.
    static constexpr std::size_t MAX_HISTORY = 1000;
    // Channel index meaning "no system": the default channel.
    static constexpr int DEFAULT_SYSTEM = -1;
    // The channel on which the engine's own console messages are filed (see Init).
    static constexpr const char* ENGINE_SYSTEM = "CORE";

    // Severity bits; a message is written to the file when its bits are inside the logging level.
    enum Severity : int
    {
        MESSAGE = 1,
        WARNING = 16,
        ERROR = 256,
    };
    enum Colour : int
    {
        COLOUR_WHITE = 0,
        COLOUR_RED = 1,
        COLOUR_BLUE = 2,
        COLOUR_GREEN = 3,
        COLOUR_YELLOW = 4,
        COLOUR_BLACK = 5,
    };

    // One channel: its name, the messages filed under it (newest last) and its switch.
    struct System
    {
        std::string name = "DEFAULT";
        std::deque<std::string> logs;
        bool enableLogging = false;
    };

    // The colour text of `colour`; WHITE's for unknown values.
    static const char* GetColour(int colour);

    // Names of the framework's log systems, count sentinel last. The game registers them once
    // (its enumeration of log systems); settings assets and Init use them.
    static void RegisterSystemNames(std::vector<std::string> names);
    static const std::vector<std::string>& GetRegisteredSystemNames();

    // Rotates the log file, opens the new one and creates one channel per framework system and
    // one per game system (sentinels excluded): framework channels first, game channels after.
    // From then on the engine's console messages (engine::Log: content errors, devices, ...) on
    // the world's thread are filed on the ENGINE_SYSTEM channel too, and still reach stderr (the
    // first Init installs the engine log's sink for the process). Calling it again closes the
    // old file and starts over (new world, tests).
    static void Init(const std::vector<std::string>& gameSystems);
    // True once Init has run (and Shutdown has not).
    static bool IsInitialised();

    static void SetLoggingEnabled(bool enabled, int system);
    static void EnableAllSystems(bool enable);
    static void SetLoggingLevel(int level);
    static int GetLoggingLevel();
    static void EnableDebugPopups(bool enabled);
    static bool GetDebugPopupsEnabled();
    // Errors whose call-stack text equals `stackTrace` are not printed to the console.
    static void IgnoreStackTrace(const std::string& stackTrace);
    // The channel's history (the default channel's for -1); empty for unknown indices.
    static const std::deque<std::string>& GetSystemLogs(int system);
    // Number of numbered channels (0 before Init).
    static int GetSystemCount();
    // The channel's name; empty for unknown indices.
    static std::string GetSystemName(int system);
    // The first channel named `name`, or DEFAULT_SYSTEM when there is none.
    static int FindSystemIndex(std::string_view name);
    static bool IsLoggingEnabled(int system);
    // Closes the log file; later messages reach the histories and the console only.
    static void CloseFileStream();
    // The file being written, empty when there is none.
    static const std::string& GetLogFilePath();

    // Files a message: file (when allowed), history, console. A line of the file reads
    // "<epoch ms> :: frame <n> :: <game seconds> s :: <SEVERITY> :: <channel> :: <message>", the
    // frame and time being the current world's ("-" when there is none).
    static void Log(const std::string& log, int severity, int system, int colour);
    static void Log(const std::string& log, int system = DEFAULT_SYSTEM, int colour = COLOUR_WHITE);
    static void Warning(const std::string& log, int system = DEFAULT_SYSTEM);
    static void Error(const std::string& log);
    static void Assert(bool condition, const std::string& message);
    // A message of `message` + " :: " + the JSON text of `hashtable`, when the channel is on.
    static void LogHashtableAsJson(const std::string& message, const Utils::Value* hashtable, int system);
    // Text renderings of nested maps (one tab per level) and of a map's keys, as messages.
    static void PrintHashTableAsServerObject(const Utils::Value& hashtable, const std::string& name,
                                             int system);
    static void PrintDictionaryAsServerObject(const Utils::Value& dictionary, const std::string& name,
                                              int system);
    static void PrintHashTableKeys(const Utils::Value& hashtable, const std::string& name, int system);

    // Back to the state before Init: file closed, channels gone, default channel emptied,
    // switches at their start values. For tests and for the end of a run.
    static void Shutdown();

    // Severity name as written to the file ("MESSAGE", "WARNING", "ERROR").
    static const char* SeverityName(int severity);

    // Files a message in the file (when allowed) and the history, not on the console; the
    // channel, or nullptr for an index outside the channels. (Log's first two steps.)
    static System* FileOnly(const std::string& log, int severity, int system);

private:
    static System* FindSystem(int system);
};

}  // namespace VXCore::Debugging
