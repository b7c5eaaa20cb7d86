// The guardline command line: options, parsing and usage text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace guardline
{
// A picture of one frame of a window run (1 = the first frame).
struct Screenshot
{
    std::string path;
    int frame = 1;
};

struct CommandLine
{
    bool headless = false;
    bool help = false;
    std::string dataDir;
    std::string assetsDir;  // content folder; default: found next to the executable
    std::optional<int> frames;
    std::string scriptPath;
    std::optional<uint32_t> seed;
    bool autoplay = false;
    int levels = 7;
    // Each --screenshot FILE with the --screenshot-frame N of the same rank, in order.
    std::vector<Screenshot> screenshots;
    // Window host: rasterise only the screenshot frames (the others run but are not drawn).
    bool drawScreenshotsOnly = false;
    // Window host: frames of exactly 1/60 s of game time, so that a script replays the same
    // frames every time (screenshots of a given moment).
    bool fixedFrames = false;
    std::string scene;  // first scene; default is the game's boot scene
    // The scene every level is built from instead of the catalogue's (playing one level by hand
    // or by script); empty: the catalogue decides.
    std::string levelScene;
    // Seconds the wall clock ("now") is moved from the device clock; unset keeps the device clock
    // (or the GUARDLINE_CLOCK_OFFSET environment variable).
    std::optional<int64_t> clockOffsetSeconds;
    // --solve SCENE: run the route solver on a level instead of the game; its options.
    std::string solveScene;
    std::optional<uint32_t> solveSeed;
    std::optional<int> samples;
    std::optional<int> threads;  // simulations side by side; 0: one per core
    std::string solutionOut;     // where the winning routes' script is written
    // --generate-level SEED --recipe JSON: propose a level from the generator and solve it.
    std::optional<uint64_t> generateSeed;
    std::string recipe;           // the recipe's JSON text
    bool debugMenu = false;       // the debug overlay in the persistent scene
    bool analyticsDebug = false;  // on-screen listing of analytics events
    // Window: write the player's input as a replayable script to this file (implies
    // fixedFrames, so that the replay sees the same frames).
    std::string recordPath;
};

// The most --threads accepts: past the cores the plays only wait for one another.
constexpr int MAX_SOLVER_THREADS = 256;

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
