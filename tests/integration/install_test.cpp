// An installed copy of the game: `cmake --install` lays out the executable and the shipped
// content, and the copy plays from any working folder; a copy moved away from its content says
// so, and runs again when --assets names the folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/world/run_command.h"
#include "common/world/temp_dir.h"

namespace
{
namespace fs = std::filesystem;

using testing_support::Quoted;
using testing_support::RunResult;
using testing_support::RunShell;

// GoogleTest builds a new fixture for each test, so each one installs into its own empty prefix
// and cannot see files left by another.
class InstallTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const RunResult install =
            RunShell(std::string(GUARDLINE_CMAKE) + " --install " + Quoted(GUARDLINE_BINARY_DIR) +
                     " --prefix " + Quoted(prefix.path()));
        // A fatal failure here makes GoogleTest skip the test body, so no test runs with empty
        // paths.
        ASSERT_EQ(install.status, 0) << install.out;
        exe = (fs::path(prefix.path()) / "bin" / "guardline").string();
        assets = (fs::path(prefix.path()) / "share" / "guardline" / "assets").string();
    }

    testing_support::TempDir prefix;
    testing_support::TempDir elsewhere;  // the working folder of the runs
    std::string exe;
    std::string assets;
};

TEST_F(InstallTest, InstalledCopyPlaysFromAnyWorkingFolder)
{
    ASSERT_TRUE(fs::is_regular_file(exe));
    EXPECT_TRUE(fs::is_directory(fs::path(assets) / "scenes"));
    EXPECT_TRUE(fs::is_directory(fs::path(assets) / "solutions"));
    EXPECT_FALSE(fs::exists(fs::path(assets) / "test_levels")) << "test fixtures are not shipped";

    // The relative "data" resolves against the folder entered by cd, which is why it is looked for
    // under `elsewhere` below.
    const RunResult run = RunShell("cd " + Quoted(elsewhere.path()) + " && " + Quoted(exe) +
                                   " --headless --autoplay --levels 1 --data-dir data");
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("level 1 (B03): won"), std::string::npos) << run.out;
    EXPECT_TRUE(fs::is_directory(fs::path(elsewhere.path()) / "data"));
}

TEST_F(InstallTest, MovedCopyNeedsItsAssetsFolder)
{
    // Only the executable is copied; the assets stay under the prefix.
    const fs::path moved = fs::path(elsewhere.path()) / "guardline";
    fs::copy_file(exe, moved);
    const std::string base =
        "cd " + Quoted(elsewhere.path()) + " && ./guardline --headless --frames 10 --data-dir d";

    const RunResult lost = RunShell(base);
    EXPECT_EQ(lost.status, 2) << lost.out;
    EXPECT_NE(lost.out.find("--assets DIR"), std::string::npos) << lost.out;

    // This folder exists but holds no game content, so it reaches a different message from the run
    // without --assets.
    const RunResult wrong = RunShell(base + " --assets " + Quoted(elsewhere.path()));
    EXPECT_EQ(wrong.status, 2) << wrong.out;
    EXPECT_NE(wrong.out.find("not an assets folder"), std::string::npos) << wrong.out;

    const RunResult found = RunShell(base + " --assets " + Quoted(assets));
    EXPECT_EQ(found.status, 0) << found.out;
}
}  // namespace
