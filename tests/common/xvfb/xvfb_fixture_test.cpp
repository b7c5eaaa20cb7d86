// The window tests' X server fixture: a program is run again on a fresh server only when it says
// it found no display; every other failure (a content error, a failed save, a crash) is its
// answer and comes back at once.
#include "common/xvfb/xvfb_fixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "common/world/temp_dir.h"

namespace
{
class XvfbFixtureTest : public testing_support::XvfbTest
{
protected:
    // Runs `script` under /bin/sh with the display; it can read the run's number (1, 2, ...)
    // from $RUN. Returns the status and sets `outRuns` to how many times it ran.
    int Run(const std::string& script, int& outRuns)
    {
        const std::string counter = dir.File("runs");
        std::ofstream(counter, std::ios::trunc).close();
        const std::string counted =
            "echo x >> '" + counter + "'; RUN=$(wc -l < '" + counter + "'); " + script;
        const int status = RunWithDisplay("/bin/sh", {"-c", counted}, 30);
        std::ifstream in(counter);
        outRuns = 0;
        for (std::string line; std::getline(in, line);)
            ++outRuns;
        return status;
    }

    testing_support::TempDir dir;
};

TEST_F(XvfbFixtureTest, RunsAgainOnlyWhenTheProgramFoundNoDisplay)
{
    const std::string noDriver = "echo 'error: window host: no real video driver; use --headless' >&2; ";
    const struct
    {
        const char* what;
        std::string script;
        int status;
        int runs;
    } cases[] = {
        {"success", "exit 0", 0, 1},
        {"bad content", "exit 3", 3, 1},
        {"could not save", "exit 4", 4, 1},
        {"another error", "echo 'error: something else' >&2; exit 1", 1, 1},
        {"no display message but another status", noDriver + "exit 3", 3, 1},
        {"crash", "kill -SEGV $$", -1, 1},
        {"no display once", "if [ $RUN = 1 ]; then " + noDriver + "exit 1; fi; exit 0", 0, 2},
        {"display cannot be opened once",
         "if [ $RUN = 1 ]; then echo 'error: window host: cannot open the display: x' >&2; exit 1; fi; exit "
         "0",
         0, 2},
        {"never a display", noDriver + "exit 1", 1, 3},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        int runs = 0;
        EXPECT_EQ(Run(c.script, runs), c.status);
        EXPECT_EQ(runs, c.runs);
        EXPECT_FALSE(display.empty()) << "the fixture lost its server";
    }
}

TEST_F(XvfbFixtureTest, ProgramGetsTheDisplayAndTheExtraEnvironment)
{
    const std::string out = dir.File("env");
    ASSERT_EQ(
        RunWithDisplay("/bin/sh", {"-c", "echo \"$DISPLAY $FEEL\" > '" + out + "'"}, 30, {{"FEEL", "yes"}}),
        0);
    std::ifstream in(out);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, display + " yes");
}
}  // namespace
