// The debug log over a played level: with the CORE and AUDIO channels switched on (as the debug
// menu's switches do), every message filed on them from then on is a line of tamble_log.txt,
// with the frame and the game time it was filed at; a channel left off writes nothing.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "audio/manager/audio_manager.h"
#include "common/world/temp_dir.h"
#include "core/debugging/debugger.h"
#include "engine/platform/log.h"
#include "integration/game_driver.h"

namespace
{
using integration::GameDriver;
using VXCore::Debugging::Debugger;

std::vector<std::string> Lines(const std::string& path)
{
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST(DebugLogTest, EverySwitchedOnChannelMessageOfAPlayedLevelIsInTheFileWithItsFrameAndTime)
{
    testing_support::TempDir data;
    GameDriver game;
    ASSERT_TRUE(game.Boot(data.path(), integration::HEADLESS_SEED, true));
    const int core = Debugger::FindSystemIndex("CORE");
    const int audio = Debugger::FindSystemIndex(VXAudio::AUDIO_LOG_SYSTEM);
    const int screens = Debugger::FindSystemIndex("SCREEN_MANAGER");
    ASSERT_GE(core, 0);
    ASSERT_GE(audio, 0);
    Debugger::SetLoggingEnabled(true, core);
    Debugger::SetLoggingEnabled(true, audio);
    Debugger::SetLoggingEnabled(false, screens);
    const size_t audioBefore = Debugger::GetSystemLogs(audio).size();
    ASSERT_TRUE(game.WaitForLevel());
    const int levelFrame = game.world->clock().frameCount;
    ASSERT_TRUE(game.PlaySolution(game.CurrentScene()).won);
    // A message of the engine's own (a content error) on the CORE channel.
    engine::Log::ContentError("scenes/Nowhere.json", "Nothing", "a test error");
    const std::deque<std::string>& heard = Debugger::GetSystemLogs(audio);
    const std::vector<std::string> audioMessages(heard.begin() + static_cast<std::ptrdiff_t>(audioBefore),
                                                 heard.end());
    game.Shutdown();

    const std::vector<std::string> lines = Lines(data.File(Debugger::SAVE_FILE));
    std::vector<std::string> audioLines;
    int lastFrame = -1;
    bool effectInPlay = false, quit = false, contentError = false;
    for (const std::string& line : lines)
    {
        // "<ms> :: frame <n> :: <t> s :: <SEVERITY> :: <channel> :: <message>"
        std::istringstream fields(line);
        long long ms = 0;
        std::string sep, frameWord, seconds, unit;
        int frame = -1;
        ASSERT_TRUE(fields >> ms >> sep >> frameWord >> frame >> sep >> seconds >> unit >> sep) << line;
        EXPECT_EQ(frameWord, "frame") << line;
        EXPECT_GE(frame, lastFrame) << "out of order: " << line;
        lastFrame = frame;
        EXPECT_NEAR(std::stod(seconds), frame / 60.0, 0.02) << line;
        EXPECT_EQ(line.find(":: SCREEN_MANAGER ::"), std::string::npos) << "a channel switched off: " << line;
        const std::string audioTag = " :: MESSAGE :: AUDIO :: ";
        if (const size_t at = line.find(audioTag); at != std::string::npos)
        {
            audioLines.push_back(line.substr(at + audioTag.size()));
            effectInPlay |= frame > levelFrame && line.find("one-shot 'Audio/tackle'") != std::string::npos;
        }
        quit |= line.find(":: CORE :: application quitting") != std::string::npos;
        contentError |= line.find(":: ERROR :: CORE :: content: scenes/Nowhere.json") != std::string::npos;
    }
    EXPECT_EQ(audioLines, audioMessages) << "every AUDIO message, in order, and nothing else";
    EXPECT_TRUE(effectInPlay) << "no effect of the level logged";
    EXPECT_TRUE(contentError);
    EXPECT_TRUE(quit);
}
}  // namespace
