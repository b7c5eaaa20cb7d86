// The kit's sample scene through the executable: a headless run whose input script plays rounds
// and buys an upgrade (the saved coins, upgrade level, XP level, score and resource are checked
// in the data folder), then a second run with the wall clock moved on two minutes that shows
// the offline-earnings pop-up and pays it; and the same two moments in a window under Xvfb.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "common/world/stored_bucket.h"
#include "common/world/temp_dir.h"
#include "common/xvfb/picture.h"
#include "common/xvfb/xvfb_fixture.h"

namespace
{
const std::string SCRIPTS = GUARDLINE_KIT_SCRIPTS;

int RunGame(const std::string& args)
{
    const std::string cmd = std::string(GUARDLINE_EXE) + " " + args + " >/dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

nlohmann::json ReadPrefs(const testing_support::TempDir& dir)
{
    return nlohmann::json::parse(testing_support::ReadText(dir.File("prefs.json")), nullptr, false);
}

// The kit's bucket.
nlohmann::json KitBucket(const testing_support::TempDir& dir)
{
    return testing_support::StoredBucket(dir.File("prefs.json"), "BUCKET_GAMEPLAYSUBMODULE");
}

// Whole numbers in the bucket are written as numbers, or as text for 64-bit values.
long long Number(const nlohmann::json& bucket, const std::string& key)
{
    if (!bucket.contains(key))
        return -1;
    const auto& v = bucket[key];
    return v.is_string() ? std::stoll(v.get<std::string>()) : v.get<long long>();
}

std::string SampleRun(const testing_support::TempDir& dir, const std::string& script,
                      const std::string& extra = {})
{
    return "--headless --scene KitSample --frames 90 --data-dir " + dir.path() + " --script " + SCRIPTS +
           script + " " + extra;
}
}  // namespace

TEST(KitSampleRunTest, RoundsAndAnUpgradeAreSavedAndALaterRunPaysTheAbsence)
{
    testing_support::TempDir dir;
    // Three rounds of 25 coins, then the coin-value upgrade for 40.
    ASSERT_EQ(RunGame(SampleRun(dir, "play_and_upgrade.json")), 0);
    nlohmann::json prefs = ReadPrefs(dir);
    nlohmann::json bucket = KitBucket(dir);
    ASSERT_TRUE(bucket.is_object()) << prefs.dump();
    EXPECT_EQ(Number(bucket, "simple_bank_money"), 35) << bucket.dump();
    EXPECT_EQ(Number(bucket, "upgrade_manager_upgradecoin_value"), 1);
    EXPECT_EQ(Number(bucket, "upgrade_purchasedcoin_value"), 1);
    EXPECT_EQ(prefs.value("Resource_gems", ""), "3");
    EXPECT_EQ(prefs.value("current_level", -1), 1) << "120 XP passes the first target of 100";
    EXPECT_EQ(prefs.value("current_xp", -1), 120);
    EXPECT_GE(prefs.value("bestScoreDetaulf", -1), 50);
    const long long leftAt = Number(bucket, "while_away_time_stamp");
    EXPECT_GT(leftAt, 0) << "quitting stamps the absence";

    // Started again "two minutes later": the pop-up opens and its continue pays 2 x 5 coins.
    ASSERT_EQ(RunGame(SampleRun(dir, "collect.json", "--clock-offset 120")), 0);
    bucket = KitBucket(dir);
    EXPECT_EQ(Number(bucket, "simple_bank_money"), 45) << bucket.dump();
    EXPECT_GE(Number(bucket, "while_away_time_stamp"), leftAt + 120) << "collecting restarts the clock";

    // At once again: no absence, no pop-up, so the same press does nothing.
    ASSERT_EQ(RunGame(SampleRun(dir, "collect.json", "--clock-offset 120")), 0);
    EXPECT_EQ(Number(KitBucket(dir), "simple_bank_money"), 45);
}

namespace
{
using testing_support::Picture;

class KitSampleScreenshotTest : public testing_support::XvfbTest
{
protected:
    Picture Shoot(const std::string& name, const std::string& script,
                  const std::vector<std::string>& extra = {})
    {
        const std::string out = dir.File(name);
        // Frame 150: well after the last press, whatever the window's frame rate, so the press
        // animation has given way to the button's resting look.
        // Frames of exactly 1/60 s: the same moment on a busy machine as on an idle one.
        std::vector<std::string> args = {"--fixed-frames",
                                         "--scene",
                                         "KitSample",
                                         "--data-dir",
                                         dir.path(),
                                         "--screenshot",
                                         out,
                                         "--screenshot-frame",
                                         "150",
                                         "--frames",
                                         "151",
                                         "--seed",
                                         "7"};
        if (!script.empty())
        {
            args.push_back("--script");
            args.push_back(SCRIPTS + script);
        }
        args.insert(args.end(), extra.begin(), extra.end());
        EXPECT_EQ(RunWithDisplay(GUARDLINE_EXE, args, 120), 0);
        return testing_support::LoadPicture(out);
    }
    testing_support::TempDir dir;
};

bool Near(const unsigned char* px, int r, int g, int b, int tolerance = 40)
{
    return std::abs(px[0] - r) <= tolerance && std::abs(px[1] - g) <= tolerance &&
           std::abs(px[2] - b) <= tolerance;
}
}  // namespace

TEST_F(KitSampleScreenshotTest, ShowsTheKitWidgetsAndThenTheOfflineEarningsPopUp)
{
    const Picture sample = Shoot("kit_sample.png", "play_and_upgrade.json");
    ASSERT_EQ(sample.w, 540);
    ASSERT_EQ(sample.h, 960);
    // The round control (green), an affordable upgrade button (blue, "Default"), the filled part
    // of the XP bar (green) and the new-best tag (red) of the round result (with seed 7 the third
    // round beats the first two).
    EXPECT_TRUE(Near(sample.AtReference(640, 1280), 41, 184, 84)) << "round control";
    EXPECT_TRUE(Near(sample.AtReference(410, 1040), 41, 158, 219)) << "upgrade button in its default look";
    EXPECT_TRUE(Near(sample.AtReference(260, 1610), 77, 217, 102)) << "XP bar fill";
    EXPECT_TRUE(Near(sample.AtReference(160, 1220), 230, 51, 64)) << "new-best tag";
    // Below the upgrade row the screen is left to the other kit widgets: background only.
    EXPECT_TRUE(Near(sample.AtReference(540, 400), 51, 61, 82, 12)) << "free lower band";

    // Started again two minutes later (no input): the offline-earnings pop-up covers the screen.
    const Picture popUp = Shoot("offline_pop_up.png", "", {"--clock-offset", "120"});
    ASSERT_EQ(popUp.w, 540);
    EXPECT_TRUE(Near(popUp.AtReference(140, 960), 242, 242, 247, 20)) << "pop-up panel";
    EXPECT_TRUE(Near(popUp.AtReference(340, 710), 41, 184, 84)) << "collect button";
    EXPECT_TRUE(Near(popUp.AtReference(1060, 1900), 20, 24, 32, 20)) << "dimmed backdrop";
}
