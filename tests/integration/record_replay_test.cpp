// A play recorded in the window (--record) replays to the same end, headless and in the window:
// the first level's solution fed to the window host, the record read back with its header line,
// and both replays of the record winning the level in the same number of frames. A record whose
// level is not the one the run builds stops the window replay as a content error.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "common/world/run_command.h"
#include "common/world/temp_dir.h"
#include "common/xvfb/xvfb_fixture.h"

namespace
{
class RecordReplayTest : public testing_support::XvfbTest
{
};

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The frame count of "level 1 (B03): won in F frames", or -1.
int WonFrames(const std::string& out)
{
    std::smatch m;
    const std::regex line(R"(level 1 \(B03\): won in (\d+) frames)");
    return std::regex_search(out, m, line) ? std::stoi(m[1]) : -1;
}
}  // namespace

TEST_F(RecordReplayTest, AWonWindowRunReplaysToTheSameWinHeadlessAndInTheWindow)
{
    testing_support::TempDir dir;
    const std::string record = dir.File("play.json");
    const std::string windowOut = dir.File("window.txt");
    const std::string run = std::string(GUARDLINE_EXE) + " --data-dir " + dir.File("window") + " --script " +
                            GUARDLINE_ASSETS_DIR + "/solutions/B03.json --record " + record +
                            " --frames 700 > " + windowOut + " 2>&1";
    ASSERT_EQ(RunWithDisplay("/bin/sh", {"-c", run}, 180), 0) << ReadAll(windowOut);
    const int windowFrames = WonFrames(ReadAll(windowOut));
    ASSERT_GT(windowFrames, 0) << "the window run did not win: " << ReadAll(windowOut);

    const std::string text = ReadAll(record);
    EXPECT_EQ(text.rfind("{\"scene\": \"B03\", \"level\": 0, \"seed\": ", 0), 0u) << text.substr(0, 80);
    EXPECT_NE(text.find("\"pointer\": \"down\", \"screen\": ["), std::string::npos);

    const testing_support::RunResult replay =
        testing_support::RunCaptured(std::string(GUARDLINE_EXE) + " --headless --script " + record +
                                     " --data-dir " + dir.File("replay") + " 2>&1");
    EXPECT_EQ(replay.status, 0) << replay.out;
    EXPECT_EQ(WonFrames(replay.out), windowFrames) << replay.out;

    // The window counts the record's frames from the level's start as well, whenever the level
    // appears, and plays them in frames of 1/60 s.
    const std::string replayOut = dir.File("window-replay.txt");
    const std::string windowReplay = std::string(GUARDLINE_EXE) + " --data-dir " + dir.File("window-replay") +
                                     " --script " + record + " --frames 760 > " + replayOut + " 2>&1";
    ASSERT_EQ(RunWithDisplay("/bin/sh", {"-c", windowReplay}, 180), 0) << ReadAll(replayOut);
    EXPECT_EQ(WonFrames(ReadAll(replayOut)), windowFrames) << ReadAll(replayOut);

    // The same record said to be made on another level.
    const std::string other = dir.File("other.json");
    std::ofstream(other) << "{\"scene\": \"Z99\", \"level\": 0}\n" << text.substr(text.find('\n') + 1);
    const std::string otherOut = dir.File("other.txt");
    const std::string mismatched = std::string(GUARDLINE_EXE) + " --data-dir " + dir.File("other") +
                                   " --script " + other + " --frames 760 > " + otherOut + " 2>&1";
    EXPECT_EQ(RunWithDisplay("/bin/sh", {"-c", mismatched}, 180), 3) << ReadAll(otherOut);
    EXPECT_NE(ReadAll(otherOut).find("the recorded play starts on Z99, but this run built B03"),
              std::string::npos)
        << ReadAll(otherOut);
    EXPECT_EQ(WonFrames(ReadAll(otherOut)), -1) << "stopped before the level was played";
}
