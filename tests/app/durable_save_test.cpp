// The executable's saves survive what a real device does to it: a kill right after a won level
// keeps the level (winning is an explicit save), and a data folder that cannot be written is
// reported at start-up and ends the run with exit status 4 ("could not save").
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "common/world/stored_bucket.h"
#include "common/world/temp_dir.h"

namespace
{
// A started guardline process whose stdout and stderr go to one pipe.
struct Child
{
    pid_t pid = -1;
    int output = -1;
};

// Starts the executable; `obeyFileModes` first takes from root the capabilities that let it
// write past file modes (it stays root, so a checkout in a folder only root may enter, as
// mktemp makes them, still runs).
Child Start(const std::vector<std::string>& args, bool obeyFileModes = false)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return {};
    const pid_t pid = ::fork();
    if (pid == 0)
    {
        ::dup2(fds[1], 1);
        ::dup2(fds[1], 2);
        ::close(fds[0]);
        ::close(fds[1]);
        if (obeyFileModes && (::prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0) != 0 ||
                              ::prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0) != 0 ||
                              ::prctl(PR_CAPBSET_DROP, CAP_FOWNER, 0, 0, 0) != 0))
            ::_exit(120);
        std::vector<char*> argv;
        std::string exe = GUARDLINE_EXE;
        argv.push_back(exe.data());
        std::vector<std::string> copy = args;
        for (std::string& a : copy)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(exe.c_str(), argv.data());
        ::_exit(121);
    }
    ::close(fds[1]);
    return {pid, fds[0]};
}

// Waits for the process, gathering its output; the exit status, or -1 when it did not exit.
int Finish(const Child& child, std::string& output)
{
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(child.output, buffer, sizeof buffer)) > 0)
        output.append(buffer, static_cast<size_t>(n));
    ::close(child.output);
    int status = 0;
    ::waitpid(child.pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// "progress_manager_level" in the stored game progress bucket, or -1.
int SavedLevel(const std::string& prefsPath)
{
    const auto bucket = testing_support::StoredBucket(prefsPath, "BUCKET_GAMEPLAYSUBMODULE");
    return bucket.is_object() ? bucket.value("progress_manager_level", -1) : -1;
}
}  // namespace

TEST(DurableSaveTest, AKillAfterAWonLevelKeepsTheLevel)
{
    testing_support::TempDir dir;
    const std::string solution = std::string(GUARDLINE_ASSETS_DIR) + "/solutions/B03.json";
    // Far more frames than the level needs: the run never reaches its own quit.
    Child child = Start({"--headless", "--frames", "200000", "--data-dir", dir.path(), "--script", solution});
    ASSERT_GT(child.pid, 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (SavedLevel(dir.File("prefs.json")) < 1 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ::kill(child.pid, SIGKILL);
    std::string output;
    EXPECT_EQ(Finish(child, output), -1) << "killed, not ended: " << output;
    EXPECT_EQ(SavedLevel(dir.File("prefs.json")), 1) << "the won level is on disk without a quit";

    // The next run starts from it.
    Child next = Start({"--headless", "--frames", "10", "--data-dir", dir.path()});
    EXPECT_EQ(Finish(next, output), 0) << output;
    EXPECT_EQ(SavedLevel(dir.File("prefs.json")), 1);
}

TEST(DurableSaveTest, AnUnwritableDataFolderIsReportedAndEndsWithStatusFour)
{
    testing_support::TempDir dir;
    const std::string data = dir.File("data");
    std::filesystem::create_directory(data);
    ::chmod(dir.path().c_str(), 0755);
    ::chmod(data.c_str(), 0555);
    Child child = Start({"--headless", "--frames", "30", "--data-dir", data}, ::geteuid() == 0);
    ASSERT_GT(child.pid, 0);
    std::string output;
    EXPECT_EQ(Finish(child, output), 4) << output;
    EXPECT_NE(output.find("cannot write in the data folder " + data), std::string::npos)
        << "reported at start-up: " << output;
    EXPECT_NE(output.find("guardline: could not save the game state in " + data), std::string::npos)
        << output;
    EXPECT_FALSE(std::filesystem::exists(data + "/prefs.json"));
    ::chmod(data.c_str(), 0755);
}

namespace
{
// The number of "won in" lines of an autoplay output.
int WonLevels(const std::string& output)
{
    int won = 0;
    for (std::size_t at = output.find("won in"); at != std::string::npos; at = output.find("won in", at + 1))
        ++won;
    return won;
}

// Starts an autoplay run that would last long, lets it play for a while and stops it with
// SIGTERM; its exit status and output.
int StopAutoplay(const std::string& data, bool obeyFileModes, std::string& output)
{
    Child child =
        Start({"--headless", "--autoplay", "--levels", "100000", "--data-dir", data}, obeyFileModes);
    if (child.pid <= 0)
        return -2;
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    ::kill(child.pid, SIGTERM);
    return Finish(child, output);
}
}  // namespace

// SIGTERM is a normal quit, whatever autoplay was doing: the quit save runs and the status is 0,
// or 4 when the state could not be saved.
TEST(DurableSaveTest, SigtermEndsAutoplayAsANormalQuit)
{
    testing_support::TempDir dir;
    std::string output;
    EXPECT_EQ(StopAutoplay(dir.path(), false, output), 0) << output;
    EXPECT_NE(output.find("autoplay: stopped"), std::string::npos) << output;
    EXPECT_EQ(output.find("no continue control"), std::string::npos) << output;
    const int won = WonLevels(output);
    EXPECT_GT(won, 0) << output;
    // A level won just before the stop may still be on its level-complete screen.
    const int saved = SavedLevel(dir.File("prefs.json"));
    EXPECT_TRUE(saved == won || saved == won + 1) << saved << " saved, " << won << " won";

    const std::string data = dir.File("read-only");
    std::filesystem::create_directory(data);
    ::chmod(dir.path().c_str(), 0755);
    ::chmod(data.c_str(), 0555);
    output.clear();
    EXPECT_EQ(StopAutoplay(data, ::geteuid() == 0, output), 4) << output;
    EXPECT_NE(output.find("guardline: could not save the game state in " + data), std::string::npos)
        << output;
    ::chmod(data.c_str(), 0755);
}
