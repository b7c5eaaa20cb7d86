// The executable end to end: a headless run, a second run over the same data folder, and the
// exit statuses for bad arguments and bad content.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "common/world/temp_dir.h"

namespace
{
int RunGame(const std::string& args)
{
    const std::string cmd = std::string(GUARDLINE_EXE) + " " + args + " >/dev/null 2>&1";
    int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

nlohmann::json ReadPrefs(const testing_support::TempDir& dir)
{
    std::ifstream in(dir.File("prefs.json"));
    std::stringstream s;
    s << in.rdbuf();
    return nlohmann::json::parse(s.str(), nullptr, false);
}
}  // namespace

TEST(HeadlessRunTest, RunsAndASecondRunSeesWhatTheFirstSaved)
{
    testing_support::TempDir dir;
    ASSERT_EQ(RunGame("--headless --frames 120 --data-dir " + dir.path()), 0);
    nlohmann::json first = ReadPrefs(dir);
    ASSERT_TRUE(first.is_object());
    ASSERT_TRUE(first.contains("stats_boot_count") || first.contains("BUCKET_USE_STATS")) << first.dump();
    ASSERT_EQ(RunGame("--headless --frames 30 --data-dir " + dir.path()), 0);
    nlohmann::json second = ReadPrefs(dir);
    EXPECT_NE(first.dump(), second.dump()) << "the second run counts itself on top of the first";
}

TEST(HeadlessRunTest, BadArgumentsAndBadContentHaveTheirExitStatus)
{
    testing_support::TempDir dir;
    EXPECT_EQ(RunGame("--frames nope"), 2);
    EXPECT_EQ(RunGame("--bogus"), 2);
    EXPECT_EQ(RunGame("--headless --frames 5 --data-dir " + dir.path() + " --scene NoSuchScene"), 3);
    std::ofstream(dir.File("bad.json")) << "{\"frame\": \"x\"}\n";
    EXPECT_EQ(RunGame("--headless --frames 5 --data-dir " + dir.path() + " --script " + dir.File("bad.json")), 3);
    // A data folder that cannot be created.
    std::ofstream(dir.File("plain-file")) << "x";
    EXPECT_EQ(RunGame("--headless --frames 5 --data-dir " + dir.File("plain-file") + "/sub"), 2);
}
