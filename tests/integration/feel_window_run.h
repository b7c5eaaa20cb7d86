// Helpers of the tests that look at and listen to the game's feel: the feel trace (the moments
// the feel components reacted to, with their frames), the scripts of the scenes they play, a
// data folder that starts at a given level, the game played in process as a window would show
// it, pictures of chosen frames of a window run, and a folder where the tests keep what they
// checked.
//
// A moment is found in process first (a shown world with frames of exactly 1/60 s replays what a
// window run with --fixed-frames does, frame for frame, in a fraction of its time); the window
// run then draws only the frames to be looked at.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "common/xvfb/picture.h"
#include "common/xvfb/xvfb_fixture.h"
#include "integration/game_driver.h"

namespace feel_testing
{
namespace fs = std::filesystem;

// The seed every run of these tests uses (window and in process alike).
constexpr uint32_t SEED = 7;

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

// The file this process's in-process runs trace into. The game reads GUARDLINE_SOUND_LOG once,
// at its first trace, so the variable is set once per process, before any run.
inline const std::string& InProcessTraceFile()
{
    static const std::string path = []
    {
        const std::string p =
            (fs::temp_directory_path() / ("guardline_feel_trace_" + std::to_string(::getpid()) + ".txt"))
                .string();
        ::setenv("GUARDLINE_SOUND_LOG", p.c_str(), 1);
        return p;
    }();
    return path;
}

// Runs the executable headless with `args`; its exit status.
inline int RunHeadless(const std::string& args)
{
    return std::system((std::string(GUARDLINE_EXE) + " --headless " + args + " > /dev/null").c_str());
}

// Runs the headless autoplay over `dataDir` for `levels` levels, so that the next start of the
// game there begins at level `levels + 1`.
inline int PlayLevelsHeadless(const std::string& dataDir, int levels)
{
    return RunHeadless("--autoplay --levels " + std::to_string(levels) + " --data-dir '" + dataDir + "'");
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

// A route that leads the first level's bodyguard away from the attacker, then the run control:
// the President is shot. Written to `outPath`.
inline void LosingScript(const std::string& outPath)
{
    std::ifstream in(std::string(GUARDLINE_ASSETS_DIR) + "/solutions/B03.json");
    std::string first;
    std::getline(in, first);  // the press on the bodyguard
    const auto open = first.find('[');
    float x = 0, y = 0, z = 0;
    std::sscanf(first.c_str() + open, "[%f, %f, %f]", &x, &y, &z);
    std::ofstream out(outPath);
    int frame = 50;
    out << "{\"frame\": " << frame << ", \"pointer\": \"down\", \"world\": [" << x << ", " << y << ", " << z
        << "]}\n";
    for (int i = 1; i <= 8; ++i)
        out << "{\"frame\": " << (frame += 2) << ", \"pointer\": \"move\", \"world\": [" << x << ", 0, "
            << z - 0.25f * static_cast<float>(i) << "]}\n";
    out << "{\"frame\": " << (frame += 2) << ", \"pointer\": \"up\", \"world\": [" << x << ", 0, " << z - 2.0f
        << "]}\n";
    out << "{\"frame\": " << frame + 20 << ", \"pointer\": \"down\", \"screen\": [540, 260]}\n";
    out << "{\"frame\": " << frame + 22 << ", \"pointer\": \"up\", \"screen\": [540, 260]}\n";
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

// The game in process as a window shows it, over a copy of a data folder, with the trace on.
// Frame numbers are the window run's: frame 1 is the first after start-up.
class InGame
{
public:
    // Boots over a fresh copy of `dataFrom` (a new player when empty) into `data`, feeding
    // `script` when one is given.
    bool Boot(const std::string& dataFrom, const std::string& data, const std::string& script = {})
    {
        fs::create_directories(data);
        if (!dataFrom.empty())
            CopyFolder(dataFrom, data);
        std::ofstream(InProcessTraceFile(), std::ios::trunc).close();
        if (!game.Boot(data, SEED, true))
            return false;
        return script.empty() || game.UseScript(script);
    }
    std::vector<TraceLine> Trace() const { return ReadTrace(InProcessTraceFile()); }
    // The frame of the first trace line about `what`, running on until it comes or `limit`
    // frames have run; -1 when it never came.
    int RunUntilTraced(const std::string& what, int limit)
    {
        for (int frames = 0; frames < limit; ++frames)
        {
            const std::vector<TraceLine> lines = Trace();
            if (const TraceLine* line = First(lines, what))
                return line->frame;
            game.Step();
        }
        return -1;
    }

    integration::GameDriver game;
};

using testing_support::LoadPicture;
using testing_support::Picture;

// A point of the 1080 x 1920 reference canvas (origin bottom-left) as picture pixels.
inline std::pair<int, int> CanvasToPixel(const Picture& p, float x, float y)
{
    return {static_cast<int>(x * static_cast<float>(p.w) / 1080.0f),
            static_cast<int>((1920.0f - y) * static_cast<float>(p.h) / 1920.0f)};
}

// Window runs of the game that draw only the frames looked at.
class FeelWindowTest : public testing_support::XvfbTest
{
protected:
    // Runs the game in a window over a fresh copy of `dataFrom` (a new player when empty) with
    // `script` (may be empty) and frames of exactly 1/60 s, and returns the pictures of the
    // frames in `shots` (frame -> name kept under feel_frames/), drawing no other frame. The
    // window run's own trace goes to `trace` when one is given.
    std::map<int, Picture> Shoot(const std::string& dataFrom, const std::string& script,
                                 const std::map<int, std::string>& shots, const std::string& trace = {})
    {
        const std::string data = dir.File("window" + std::to_string(++m_runs));
        fs::create_directories(data);
        if (!dataFrom.empty())
            CopyFolder(dataFrom, data);
        int last = 1;
        std::vector<std::string> args = {
            "--data-dir", data, "--seed", std::to_string(SEED), "--fixed-frames", "--draw-screenshots-only"};
        for (const auto& [frame, name] : shots)
        {
            args.insert(args.end(),
                        {"--screenshot", KeptFile(name), "--screenshot-frame", std::to_string(frame)});
            last = std::max(last, frame);
        }
        args.insert(args.end(), {"--frames", std::to_string(last + 1)});
        if (!script.empty())
            args.insert(args.end(), {"--script", script});
        testing_support::Environment env;
        if (!trace.empty())
            env.emplace_back("GUARDLINE_SOUND_LOG", trace);
        else
            env.emplace_back("GUARDLINE_SOUND_LOG", "");
        EXPECT_EQ(RunWithDisplay(GUARDLINE_EXE, args, 180, env), 0);
        std::map<int, Picture> pictures;
        for (const auto& [frame, name] : shots)
            pictures[frame] = LoadPicture(KeptFile(name));
        return pictures;
    }

    testing_support::TempDir dir;
    int m_runs = 0;
};
}  // namespace feel_testing
