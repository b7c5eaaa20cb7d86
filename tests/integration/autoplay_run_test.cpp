// The executable's autoplay end to end: the campaign's first levels are won in order from a
// fresh data folder, and a second run over the same folder plays on from where the first
// stopped.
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

TEST(AutoplayRunTest, WinsTheCampaignsLevelsInOrderAndGoesOnFromTheSave)
{
    testing_support::TempDir dir;
    const RunResult first = Autoplay("--data-dir " + dir.path());
    EXPECT_EQ(first.status, 0) << first.out;
    const std::vector<std::pair<int, std::string>> firstSeven = {
        {1, "B03"}, {2, "G02"}, {3, "G03"}, {4, "B04"}, {5, "B05"}, {6, "G06"}, {7, "B06"}};
    EXPECT_EQ(WonLines(first.out), firstSeven) << first.out;

    const RunResult second = Autoplay("--levels 2 --data-dir " + dir.path());
    EXPECT_EQ(second.status, 0) << second.out;
    const std::vector<std::pair<int, std::string>> next = {{8, "G08"}, {9, "B01"}};
    EXPECT_EQ(WonLines(second.out), next) << second.out;
}
