// The executable end to end: a headless run, a second run over the same data folder, and the
// exit statuses for bad arguments and bad content.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "common/world/stored_bucket.h"
#include "common/world/temp_dir.h"

namespace
{
// Runs the executable through the shell and returns its exit status, or -1 when the shell did not
// exit normally. The prefix runs in the same shell just before the program, so a `umask` there
// applies to it. Arguments are pasted in unquoted, so a path with spaces would be split.
int RunGame(const std::string& args, const std::string& shellPrefix = "")
{
    const std::string cmd = shellPrefix + std::string(GUARDLINE_EXE) + " " + args + " >/dev/null 2>&1";
    int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// "stats_boot_count" inside the stored usage-statistics bucket.
int BootCount(const testing_support::TempDir& dir)
{
    // -1 covers a missing bucket as well as a missing key, and cannot be mistaken for a real
    // count.
    const auto bucket = testing_support::StoredBucket(dir.File("prefs.json"), "BUCKET_USE_STATS");
    return bucket.is_object() ? bucket.value("stats_boot_count", -1) : -1;
}
}  // namespace

TEST(HeadlessRunTest, RunsAndASecondRunSeesWhatTheFirstSaved)
{
    testing_support::TempDir dir;
    ASSERT_EQ(RunGame("--headless --frames 120 --data-dir " + dir.path()), 0);
    // With exceptions turned off, text that does not parse gives a discarded value, which the next
    // assertion catches.
    const auto first =
        nlohmann::json::parse(testing_support::ReadText(dir.File("prefs.json")), nullptr, false);
    ASSERT_TRUE(first.is_object());
    ASSERT_TRUE(first.contains("BUCKET_USE_STATS")) << first.dump();
    EXPECT_EQ(BootCount(dir), 1);
    // Read before the second run, which moves this log aside and starts its own.
    const std::string firstLog = testing_support::ReadText(dir.File("tamble_log.txt"));
    EXPECT_NE(firstLog.find("start-up complete"), std::string::npos) << firstLog;

    ASSERT_EQ(RunGame("--headless --frames 30 --data-dir " + dir.path()), 0);
    EXPECT_EQ(BootCount(dir), 2) << "the second run counts itself on top of the first";
    EXPECT_EQ(testing_support::ReadText(dir.File("previous_tamble_log.txt")), firstLog)
        << "the first run's log is kept aside";
}

TEST(HeadlessRunTest, BadArgumentsAndBadContentHaveTheirExitStatus)
{
    // Status 2 stands for bad arguments and an unusable data folder, 3 for content that cannot be
    // used.
    testing_support::TempDir dir;
    EXPECT_EQ(RunGame("--frames nope"), 2);
    EXPECT_EQ(RunGame("--bogus"), 2);
    EXPECT_EQ(RunGame("--headless --frames 5 --data-dir " + dir.path() + " --scene NoSuchScene"), 3);
    std::ofstream(dir.File("bad.json")) << "{\"frame\": \"x\"}\n";
    EXPECT_EQ(RunGame("--headless --frames 5 --data-dir " + dir.path() + " --script " + dir.File("bad.json")),
              3);
    // A script that never ends is refused at its size limit, not read until memory runs out.
    EXPECT_EQ(RunGame("--headless --frames 5 --data-dir " + dir.path() + " --script /dev/zero"), 3);
    // A data folder that cannot be created.
    std::ofstream(dir.File("plain-file")) << "x";
    // The parent is a regular file, so creating the folder fails even for root, whom file modes
    // would not stop.
    EXPECT_EQ(RunGame("--headless --frames 5 --data-dir " + dir.File("plain-file") + "/sub"), 2);
}

TEST(HeadlessRunTest, DataFilesAreTheUsersAloneEvenWithAPermissiveUmask)
{
    namespace fs = std::filesystem;
    testing_support::TempDir dir;
    const std::string data = dir.File("data");
    // A umask of 000 removes no bits, so the modes checked are those the program itself asks for.
    // The folder does not exist yet, so the program has to create it too.
    ASSERT_EQ(RunGame("--headless --frames 60 --data-dir " + data, "umask 000; "), 0);
    // Masking with `perms::all` leaves out the set-id and sticky bits; what remains must be
    // exactly 0700, and 0600 for the files.
    EXPECT_EQ(fs::status(data).permissions() & fs::perms::all, fs::perms::owner_all);
    for (const char* file : {"prefs.json", "tamble_log.txt"})
    {
        SCOPED_TRACE(file);
        EXPECT_EQ(fs::status(data + "/" + file).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write);
    }
}
