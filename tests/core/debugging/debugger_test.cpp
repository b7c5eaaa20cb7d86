// The debug log: where each severity goes, the file level mask, rotation, the history cap and
// the default settings asset.
#include "core/debugging/debugger.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <sstream>
#include <thread>

#include "common/world/world_fixture.h"
#include "core/debugging/debugger_settings.h"
#include "engine/platform/log.h"

namespace
{
using VXCore::Debugging::Debugger;
using VXCore::Debugging::DebuggerSettingsScriptable;

// Gives an empty string for a file that cannot be opened, so a test expecting no text passes
// whether the log is absent or empty.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class DebuggerTest : public testing_support::WorldTest
{
protected:
    // The world comes first because the log is read back from its data folder and Init puts an
    // object in it. Shutdown drops what a preceding test left, and the names are registered before
    // Init receives them.
    void SetUp() override
    {
        WorldTest::SetUp();
        Debugger::Shutdown();
        Debugger::RegisterSystemNames({"SERVER", "CORE", "AUDIO", "MAX_SYSTEMS"});
        Debugger::Init(Debugger::GetRegisteredSystemNames());
    }
    // The debugger is shut down while its world still exists, the reverse of the order in SetUp.
    void TearDown() override
    {
        Debugger::Shutdown();
        WorldTest::TearDown();
    }
    std::string LogFile() const { return ReadFile(data.File(Debugger::SAVE_FILE)); }
};

TEST_F(DebuggerTest, ChannelsRepeatTheFrameworkAndGameSystems)
{
    // Six channels fit the three names before MAX_SYSTEMS taken twice, which is why indices 1 and
    // 4, three apart, are both CORE. A negative index gets the default name.
    ASSERT_EQ(Debugger::GetSystemCount(), 6);
    EXPECT_EQ(Debugger::GetSystemName(1), "CORE");
    EXPECT_EQ(Debugger::GetSystemName(4), "CORE");
    EXPECT_EQ(Debugger::GetSystemName(-1), "DEFAULT");
    EXPECT_NE(world->Find("AssertManager"), nullptr);
}

TEST_F(DebuggerTest, EachSeverityReachesWhatItShould)
{
    // Channel 1 off: a warning reaches the history (and console) but not the file; a message
    // only the history.
    Debugger::Warning("careful", 1);
    Debugger::Log("hello", 1, Debugger::COLOUR_WHITE);
    EXPECT_EQ(Debugger::GetSystemLogs(1), (std::deque<std::string>{"careful", "hello"}));
    EXPECT_EQ(LogFile(), "");

    Debugger::SetLoggingEnabled(true, 1);
    Debugger::Log("written", 1, Debugger::COLOUR_WHITE);
    EXPECT_NE(LogFile().find(" :: MESSAGE :: CORE :: written\n"), std::string::npos) << LogFile();

    // Only warnings reach the file after SetLoggingLevel(16).
    Debugger::SetLoggingLevel(Debugger::WARNING);
    Debugger::Log("msg", 1, Debugger::COLOUR_WHITE);
    Debugger::Warning("warn", 1);
    Debugger::Log("err", Debugger::ERROR, 1, Debugger::COLOUR_RED);
    const std::string file = LogFile();
    // The search is case-sensitive, so the MESSAGE tag on the line written before the level
    // changed does not count as a match.
    EXPECT_EQ(file.find("msg"), std::string::npos);
    EXPECT_NE(file.find("WARNING :: CORE :: warn"), std::string::npos);
    // The level works as a mask and not as a threshold: with WARNING set, even an error stays out
    // of the file.
    EXPECT_EQ(file.find(":: err"), std::string::npos);
    // The history ignores the mask, so the error kept out of the file is still its newest entry.
    EXPECT_EQ(Debugger::GetSystemLogs(1).back(), "err");

    // Indices outside the channels file nothing and switch nothing.
    Debugger::SetLoggingEnabled(true, 99);
    Debugger::Log("lost", 99, Debugger::COLOUR_WHITE);
    EXPECT_TRUE(Debugger::GetSystemLogs(99).empty());
}

// Every line says when it was filed: the frame and the game time of the world, after the
// wall clock.
TEST_F(DebuggerTest, LinesCarryTheFrameAndTheGameTime)
{
    Debugger::SetLoggingEnabled(true, 2);
    Step(30);
    Debugger::Log("half a second in", 2, Debugger::COLOUR_WHITE);
    EXPECT_NE(LogFile().find(" :: frame 30 :: 0.500 s :: MESSAGE :: AUDIO :: half a second in\n"),
              std::string::npos)
        << LogFile();
}

// The engine's console messages (content errors and the like) are filed on the CORE channel as
// the framework's are, once per message; switched off, they reach the history only. A thread
// without a world (an HTTP worker) has no log to file in.
TEST_F(DebuggerTest, EngineMessagesAreFiledOnTheCoreChannel)
{
    engine::Log::Warning("quiet: the core channel is off");
    EXPECT_EQ(LogFile(), "");
    EXPECT_EQ(Debugger::GetSystemLogs(1).back(), "quiet: the core channel is off");

    Debugger::SetLoggingEnabled(true, 1);
    Step(2);
    engine::Log::ContentError("scenes/Level.json", "Car", "no such template");
    engine::Log::Info("audio: no device");
    std::thread([] { engine::Log::Error("http: timed out"); }).join();
    Step();
    // The log's own console lines are not filed a second time.
    Debugger::Warning("careful", 1);
    const std::string file = LogFile();
    EXPECT_NE(
        file.find(" :: frame 2 :: 0.033 s :: ERROR :: CORE :: content: scenes/Level.json: object 'Car': no "
                  "such template\n"),
        std::string::npos)
        << file;
    EXPECT_NE(file.find(" :: MESSAGE :: CORE :: audio: no device\n"), std::string::npos) << file;
    EXPECT_EQ(file.find("http: timed out"), std::string::npos) << file;
    EXPECT_NE(file.find(" :: frame 3 :: 0.050 s :: WARNING :: CORE :: careful\n"), std::string::npos) << file;
    EXPECT_EQ(file.find("careful"), file.rfind("careful")) << file;
    const auto& core = Debugger::GetSystemLogs(1);
    EXPECT_EQ(std::count(core.begin(), core.end(), "careful"), 1);

    // Shut down, the log leaves the engine's messages alone.
    Debugger::Shutdown();
    engine::Log::Error("after the end");
    EXPECT_EQ(ReadFile(data.File(Debugger::SAVE_FILE)).find("after the end"), std::string::npos);
}

TEST_F(DebuggerTest, ErrorsGoToTheDefaultChannel)
{
    // No channel is passed here. The assertion that holds leaves no trace, so two of the three
    // calls show up in the default channel.
    Debugger::Error("boom");
    Debugger::Assert(true, "fine");
    Debugger::Assert(false, "broken");
    EXPECT_EQ(Debugger::GetSystemLogs(Debugger::DEFAULT_SYSTEM), (std::deque<std::string>{"boom", "broken"}));
}

TEST_F(DebuggerTest, HistoryKeepsTheNewestThousandMessages)
{
    for (int i = 0; i < 2500; ++i)
        Debugger::Log("m" + std::to_string(i), 2, Debugger::COLOUR_WHITE);
    const auto& logs = Debugger::GetSystemLogs(2);
    ASSERT_EQ(logs.size(), Debugger::MAX_HISTORY);
    // 2500 messages less the 1000 kept leaves m1500 as the oldest survivor.
    EXPECT_EQ(logs.front(), "m1500");
    EXPECT_EQ(logs.back(), "m2499");
}

TEST_F(DebuggerTest, SecondStartKeepsTheFirstRunsLogAsPrevious)
{
    Debugger::SetLoggingEnabled(true, 0);
    Debugger::Log("run one", 0, Debugger::COLOUR_WHITE);
    // A second Init without a Shutdown stands for the next start: it moves the current log to the
    // previous file and begins a new one. Channel 0 is then enabled again before logging.
    Debugger::Init(Debugger::GetRegisteredSystemNames());
    Debugger::SetLoggingEnabled(true, 0);
    Debugger::Log("run two", 0, Debugger::COLOUR_WHITE);
    EXPECT_NE(ReadFile(data.File(Debugger::PREVIOUS_SAVE_FILE)).find("run one"), std::string::npos);
    EXPECT_EQ(LogFile().find("run one"), std::string::npos);
    EXPECT_NE(LogFile().find("run two"), std::string::npos);
}

// The log file is private from the moment it exists, whatever the umask: a watcher that looks at
// it continuously while the log is started again and again never sees it open to others.
TEST_F(DebuggerTest, TheLogFileIsNeverOpenToOthers)
{
    const std::string path = data.File(Debugger::SAVE_FILE);
    const mode_t previous = ::umask(0);
    std::atomic<bool> done{false};
    std::atomic<int> exposed{0};
    std::thread watcher(
        [&]
        {
            struct stat info
            {
            };
            while (!done)
                if (::stat(path.c_str(), &info) == 0 && (info.st_mode & 077) != 0)
                    ++exposed;
        });
    for (int start = 0; start < 200; ++start)
    {
        Debugger::Shutdown();
        Debugger::Init(Debugger::GetRegisteredSystemNames());
    }
    done = true;
    watcher.join();
    ::umask(previous);
    EXPECT_EQ(exposed, 0);
    struct stat info
    {
    };
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(data.File(Debugger::PREVIOUS_SAVE_FILE).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u) << "the previous run's log stays private too";
}

TEST_F(DebuggerTest, MessagesBeforeInitOnlyReachTheDefaultHistory)
{
    Debugger::Shutdown();
    // Channel 3 is asked for, but without Init the message is filed under the default channel and
    // there is no log path.
    Debugger::Log("early", 3, Debugger::COLOUR_WHITE);
    EXPECT_EQ(Debugger::GetSystemLogs(Debugger::DEFAULT_SYSTEM).back(), "early");
    EXPECT_EQ(Debugger::GetLogFilePath(), "");
}

TEST_F(DebuggerTest, DefaultSettingsListEverySystemOffSortedByName)
{
    DebuggerSettingsScriptable settings;
    const auto& list = settings.DebuggerSettings();
    // The settings list all four registered names, MAX_SYSTEMS included, unlike the channels
    // counted above.
    ASSERT_EQ(list.size(), 4u);
    std::vector<std::string> names;
    for (const auto& s : list)
    {
        names.push_back(s.SystemName());
        EXPECT_FALSE(s.IsEnabled());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"AUDIO", "CORE", "MAX_SYSTEMS", "SERVER"}));
    settings.SetAllEnabled(true);
    // The list is fetched again after the change; index 2 is MAX_SYSTEMS in the sorted order.
    EXPECT_TRUE(settings.DebuggerSettings()[2].IsEnabled());
}

TEST(DebuggerColours, NamesMapToTheirTexts)
{
    EXPECT_STREQ(Debugger::GetColour(Debugger::COLOUR_RED), "FF0000FF");
    EXPECT_STREQ(Debugger::GetColour(Debugger::COLOUR_BLACK), "000000FF");
    EXPECT_STREQ(Debugger::GetColour(42), "C0C0C0FF");
}

}  // namespace
