// Helpers of the window tests that look and listen to the game: a run of the executable under
// the fixture's X server with extra environment (an audio driver, the feel trace), the trace's
// lines, a level's solution moved to window frames, a data folder that starts at a given level,
// PNG pictures, and a folder where the tests keep the frames they looked at.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "common/xvfb/picture.h"
#include "common/xvfb/xvfb_fixture.h"

namespace feel_testing
{
namespace fs = std::filesystem;

// One line of the feel trace: "<frame> <seconds> <what> [numbers...]".
struct TraceLine
{
    int frame = 0;
    double seconds = 0;
    std::string what;
    std::vector<float> numbers;
};

inline std::vector<TraceLine> ReadTrace(const std::string& path)
{
    std::vector<TraceLine> lines;
    std::ifstream in(path);
    std::string text;
    while (std::getline(in, text))
    {
        std::istringstream fields(text);
        TraceLine line;
        if (!(fields >> line.frame >> line.seconds >> line.what))
            continue;
        float n = 0;
        while (fields >> n)
            line.numbers.push_back(n);
        lines.push_back(line);
    }
    return lines;
}

// The first line about `what`, or null.
inline const TraceLine* First(const std::vector<TraceLine>& lines, const std::string& what)
{
    for (const TraceLine& line : lines)
        if (line.what == what)
            return &line;
    return nullptr;
}

// Starts the game with DISPLAY set to `display`, software GL and `env` on top.
inline pid_t StartGame(const std::string& display, const std::vector<std::string>& args,
                       const std::vector<std::pair<std::string, std::string>>& env)
{
    const pid_t pid = ::fork();
    if (pid == 0)
    {
        ::setenv("DISPLAY", display.c_str(), 1);
        ::unsetenv("WAYLAND_DISPLAY");
        ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        ::unsetenv("GUARDLINE_SOUND_LOG");
        for (const auto& [name, value] : env)
            ::setenv(name.c_str(), value.c_str(), 1);
        std::vector<char*> argv;
        std::string program = GUARDLINE_EXE;
        argv.push_back(program.data());
        std::vector<std::string> copies = args;
        for (std::string& a : copies)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    return pid;
}

// Runs the game to its end; its exit status (-1 when it had to be killed).
inline int RunGame(const std::string& display, const std::vector<std::string>& args,
                   const std::vector<std::pair<std::string, std::string>>& env, double seconds = 180)
{
    return testing_support::WaitForChild(StartGame(display, args, env), seconds);
}

// Runs a real-time game until its trace file `trace` names `what`, lets it run `afterSeconds`
// more, then stops it through the quit path (SIGTERM); its exit status. Frames of a real-time
// run take as long as the machine needs, so a frame count cannot say when a moment is over.
inline int RunGameUntilTraced(const std::string& display, const std::vector<std::string>& args,
                              const std::vector<std::pair<std::string, std::string>>& env,
                              const std::string& trace, const std::string& what, double afterSeconds,
                              double seconds = 180)
{
    const pid_t pid = StartGame(display, args, env);
    const auto start = std::chrono::steady_clock::now();
    std::optional<std::chrono::steady_clock::time_point> seen;
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0)
    {
        const auto now = std::chrono::steady_clock::now();
        if (!seen && First(ReadTrace(trace), what))
            seen = now;
        const bool over = seen && now - *seen > std::chrono::duration<double>(afterSeconds);
        if (over || now - start > std::chrono::duration<double>(seconds))
        {
            ::kill(pid, SIGTERM);
            return testing_support::WaitForChild(pid, 30);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs the headless autoplay over `dataDir` for `levels` levels, so that the next start of the
// game there begins at level `levels + 1`.
inline int PlayLevelsHeadless(const std::string& dataDir, int levels)
{
    const std::string command = std::string(GUARDLINE_EXE) + " --headless --autoplay --levels " +
                                std::to_string(levels) + " --data-dir '" + dataDir + "' > /dev/null";
    return std::system(command.c_str());
}

// A level's solution with every frame moved `shift` later (solutions count from the level's
// appearance, window scripts from start-up), written to `outPath`.
inline void ShiftedSolution(const std::string& scene, int shift, const std::string& outPath)
{
    std::ifstream in(std::string(GUARDLINE_ASSETS_DIR) + "/solutions/" + scene + ".json");
    std::ofstream out(outPath);
    std::string line;
    while (std::getline(in, line))
    {
        const auto at = line.find("\"frame\": ");
        if (at == std::string::npos)
            continue;
        const auto end = line.find(',', at);
        const int frame = std::stoi(line.substr(at + 9, end - at - 9));
        out << line.substr(0, at + 9) << frame + shift << line.substr(end) << "\n";
    }
}

// Copies every file of `from` into `to` (a prepared data folder reused by several runs).
inline void CopyFolder(const std::string& from, const std::string& to)
{
    fs::create_directories(to);
    for (const auto& entry : fs::directory_iterator(from))
        fs::copy(entry.path(), fs::path(to) / entry.path().filename(), fs::copy_options::overwrite_existing);
}

// Where the tests keep the frames and recordings they checked (kept after the run).
inline std::string KeptFile(const std::string& name)
{
    fs::create_directories(FEEL_FRAMES_DIR);
    return (fs::path(FEEL_FRAMES_DIR) / name).string();
}

using testing_support::LoadPicture;
using testing_support::Picture;

// A point of the 1080 x 1920 reference canvas (origin bottom-left) as picture pixels.
inline std::pair<int, int> CanvasToPixel(const Picture& p, float x, float y)
{
    return {static_cast<int>(x * static_cast<float>(p.w) / 1080.0f),
            static_cast<int>((1920.0f - y) * static_cast<float>(p.h) / 1920.0f)};
}
}  // namespace feel_testing
