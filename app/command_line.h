// The guardline command line: options, parsing and usage text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace guardline
{
struct CommandLine
{
    bool headless = false;
    bool help = false;
    std::string dataDir;
    std::optional<int> frames;
    std::string scriptPath;
    std::optional<uint32_t> seed;
    bool autoplay = false;
    int levels = 7;
    std::string screenshotPath;
    std::optional<int> screenshotFrame;
    std::string scene;            // first scene; default is the game's boot scene
    bool analyticsDebug = false;  // on-screen listing of analytics events
};

struct ParseResult
{
    std::optional<CommandLine> options;
    std::string error;  // set when options is empty
};

// Parses argv (without the program name). Unknown options, missing or malformed values and
// contradictory combinations give an error message.
ParseResult ParseCommandLine(const std::vector<std::string>& args);
std::string UsageText();

}  // namespace guardline
