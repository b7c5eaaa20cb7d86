// A play recorded in the window (--record) replays headless to the same end: the first level's
// solution fed to the window host, the record read back with its header line, and the headless
// replay of the record winning the level in the same number of frames.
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

TEST_F(RecordReplayTest, AWonWindowRunReplaysHeadlessToTheSameWin)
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
}
