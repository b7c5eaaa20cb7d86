// The executable's autoplay end to end: the seven shipped levels are won in order from a fresh
// data folder, and a second run over the same folder plays on past the list into the looped
// levels.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "common/world/run_command.h"
#include "common/world/temp_dir.h"

namespace
{
using testing_support::RunResult;

RunResult Autoplay(const std::string& args)
{
    const std::string cmd = std::string(GUARDLINE_EXE) + " --autoplay " + args + " 2>/dev/null";
    return testing_support::RunCaptured(cmd);
}

// The "level N (SCENE): won in F frames" lines, as (N, SCENE).
std::vector<std::pair<int, std::string>> WonLines(const std::string& out)
{
    std::vector<std::pair<int, std::string>> won;
    const std::regex line(R"(level (\d+) \((\w+)\): won in (\d+) frames)");
    for (auto it = std::sregex_iterator(out.begin(), out.end(), line); it != std::sregex_iterator(); ++it)
        won.emplace_back(std::stoi((*it)[1]), (*it)[2]);
    return won;
}
}  // namespace

TEST(AutoplayRunTest, WinsTheShippedLevelsThenPlaysOnIntoTheLoop)
{
    testing_support::TempDir dir;
    const RunResult first = Autoplay("--data-dir " + dir.path());
    EXPECT_EQ(first.status, 0) << first.out;
    const std::vector<std::pair<int, std::string>> shipped = {{1, "B03"}, {2, "B04"}, {3, "B05"}, {4, "B06"},
                                                              {5, "B01"}, {6, "B02"}, {7, "QX01"}};
    EXPECT_EQ(WonLines(first.out), shipped) << first.out;

    // The last three simple levels repeat in order beyond the list: levels 8 and 9 are the
    // fifth and sixth.
    const RunResult second = Autoplay("--levels 2 --data-dir " + dir.path());
    EXPECT_EQ(second.status, 0) << second.out;
    const std::vector<std::pair<int, std::string>> looped = {{8, "B01"}, {9, "B02"}};
    EXPECT_EQ(WonLines(second.out), looped) << second.out;
}
