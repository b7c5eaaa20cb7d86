// The debug menu over the running game: a headless run with --debug-menu whose input script opens
// the menu, goes to the "Debugger Settings" page and presses "Disable All" leaves the saved
// switches all off; and window screenshots (under a private X server) of the menu open over a
// level.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "common/world/stored_bucket.h"
#include "common/world/temp_dir.h"
#include "common/xvfb/picture.h"
#include "common/xvfb/xvfb_fixture.h"

namespace
{
// Taps in pixels of the 1080 x 1920 reference screen (origin bottom-left): the open button in the
// top-left corner, the previous-page button, and "Disable All" (second cell of the settings grid).
constexpr const char* OPEN_AND_DISABLE_ALL =
    R"({"frame": 10, "pointer": "down", "screen": [108, 1842]}
{"frame": 12, "pointer": "up", "screen": [108, 1842]}
{"frame": 20, "pointer": "down", "screen": [174, 108]}
{"frame": 22, "pointer": "up", "screen": [174, 108]}
{"frame": 30, "pointer": "down", "screen": [798, 954]}
{"frame": 32, "pointer": "up", "screen": [798, 954]}
)";

int RunGame(const std::string& args)
{
    const std::string cmd = std::string(GUARDLINE_EXE) + " " + args + " >/dev/null 2>&1";
    int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The saved "debugger_settings" list of the stored "BUCKET_DEBUG" bucket (null when absent).
nlohmann::json SavedSwitches(const testing_support::TempDir& dir)
{
    const auto bucket = testing_support::StoredBucket(dir.File("prefs.json"), "BUCKET_DEBUG");
    if (!bucket.is_object() || !bucket.contains("debugger_settings"))
        return nullptr;
    const auto holder = nlohmann::json::parse(bucket["debugger_settings"].get<std::string>(), nullptr, false);
    return holder.is_object() ? holder.value("savedList", nlohmann::json()) : nullptr;
}

TEST(DebugMenuRunTest, HeadlessScriptPressingDisableAllSavesEverySwitchOff)
{
    testing_support::TempDir dir;
    std::ofstream(dir.File("disable_all.json")) << OPEN_AND_DISABLE_ALL;
    // No frame limit: the run ends a short while after the script's last event.
    ASSERT_EQ(RunGame("--headless --debug-menu --data-dir " + dir.path() + " --script " +
                      dir.File("disable_all.json")),
              0);
    const nlohmann::json saved = SavedSwitches(dir);
    ASSERT_TRUE(saved.is_array()) << testing_support::ReadText(dir.File("prefs.json"));
    ASSERT_FALSE(saved.empty());
    for (const auto& setting : saved)
        EXPECT_FALSE(setting.value("m_isEnabled", true)) << setting.dump();
    // A second run with the menu reads the saved switches back (the shipped defaults turn the core
    // channel on) and keeps them.
    ASSERT_EQ(RunGame("--headless --debug-menu --frames 20 --data-dir " + dir.path()), 0);
    const nlohmann::json again = SavedSwitches(dir);
    ASSERT_TRUE(again.is_array());
    EXPECT_EQ(again.size(), saved.size());
    for (const auto& setting : again)
        EXPECT_FALSE(setting.value("m_isEnabled", true)) << setting.dump();
}

TEST(DebugMenuRunTest, WithoutTheOptionThereIsNoMenuAndTheSwitchesAreTheDefaults)
{
    testing_support::TempDir dir;
    std::ofstream(dir.File("disable_all.json")) << OPEN_AND_DISABLE_ALL;
    ASSERT_EQ(RunGame("--headless --frames 60 --data-dir " + dir.path() + " --script " +
                      dir.File("disable_all.json")),
              0);
    EXPECT_TRUE(SavedSwitches(dir).is_null()) << "nothing pressed the menu's buttons";
    EXPECT_NE(testing_support::ReadText(dir.File("tamble_log.txt")).find("start-up complete"),
              std::string::npos);
}

class DebugMenuWindowTest : public testing_support::XvfbTest
{
};

TEST_F(DebugMenuWindowTest, ScreenshotOfTheMenuOpenOverALevel)
{
    testing_support::TempDir dir;
    // Open the menu and step to the "Debug Menu" page (next, next).
    std::ofstream(dir.File("open.json")) << R"({"frame": 10, "pointer": "down", "screen": [108, 1842]}
{"frame": 12, "pointer": "up", "screen": [108, 1842]}
{"frame": 20, "pointer": "down", "screen": [906, 108]}
{"frame": 22, "pointer": "up", "screen": [906, 108]}
{"frame": 30, "pointer": "down", "screen": [906, 108]}
{"frame": 32, "pointer": "up", "screen": [906, 108]}
)";
    const std::string out = dir.File("menu.png");
    ASSERT_EQ(RunWithDisplay(GUARDLINE_EXE,
                             {"--debug-menu", "--data-dir", dir.path(), "--script", dir.File("open.json"),
                              "--screenshot", out, "--screenshot-frame", "45", "--frames", "46"},
                             180),
              0);
    const testing_support::Picture shot = testing_support::LoadPicture(out);
    ASSERT_TRUE(shot.ok());
    const int w = shot.w, h = shot.h;
    EXPECT_EQ(w, 540);
    EXPECT_EQ(h, 960);
    // The panel (light grey, nearly opaque) covers the lower part of the picture and leaves the
    // game above it in sight; the open button (magenta) sits in the top-left corner, clear of the
    // game's settings button in the top-right one; buttons on the page are white with black
    // labels.
    auto at = [&](int x, int y) { return shot.At(x, y); };
    const unsigned char* lower = at(w / 2, h * 3 / 4);
    EXPECT_GT(lower[0], 200);
    EXPECT_GT(lower[1], 200);
    EXPECT_GT(lower[2], 200);
    const unsigned char* corner = at(30, 20);
    EXPECT_GT(corner[0], 150) << "open button";
    EXPECT_LT(corner[1], 120) << "open button";
    std::set<uint32_t> colours;
    int dark = 0;
    for (int y = h * 2 / 5; y < h * 3 / 4; ++y)
        for (int x = 10; x < w - 10; ++x)
        {
            const unsigned char* p = at(x, y);
            colours.insert(uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
            if (p[0] < 60 && p[1] < 60 && p[2] < 60)
                ++dark;
        }
    EXPECT_GT(dark, 200) << "label text on the page";
    EXPECT_GT(colours.size(), 8u);
}
}  // namespace
