// The kit sample scene run by the executable. Headless, a script plays three stand-in rounds,
// watches the stand-in video for the full reward, buys the next hat and cycles back; the saved
// buckets then show both hats unlocked and the rewarded one equipped, and a second run starts
// from that state. In a window, the live ranking and the progress-reward pop-up are drawn.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "common/world/stored_bucket.h"
#include "common/world/temp_dir.h"
#include "common/xvfb/picture.h"
#include "common/xvfb/xvfb_fixture.h"

namespace
{
int RunGame(const std::string& args)
{
    const std::string cmd = std::string(GUARDLINE_EXE) + " " + args + " >/dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The stored gameplay bucket.
nlohmann::json GameplayBucket(const testing_support::TempDir& dir)
{
    return testing_support::StoredBucket(dir.File("prefs.json"), "BUCKET_GAMEPLAYSUBMODULE");
}

// A saved id list ({"savedList": [...]}, stored as text).
std::vector<std::string> SavedList(const nlohmann::json& bucket, const std::string& key)
{
    if (!bucket.contains(key))
        return {};
    const auto list = nlohmann::json::parse(bucket[key].get<std::string>(), nullptr, false);
    return list.value("savedList", std::vector<std::string>{});
}

std::string WriteScript(const testing_support::TempDir& dir, const std::string& name,
                        const std::string& lines)
{
    const std::string path = dir.File(name);
    std::ofstream(path) << lines;
    return path;
}
}  // namespace

TEST(KitSampleRewardsRun, RoundsAwardAndEquipACosmeticThatTheSavesKeep)
{
    testing_support::TempDir dir;
    const std::string script = std::string(GUARDLINE_TEST_DATA_DIR) + "/kit_sample_rewards.jsonl";
    ASSERT_EQ(RunGame("--headless --scene KitSample --frames 1600 --script " + script + " --data-dir " +
                      dir.path()),
              0);
    nlohmann::json bucket = GameplayBucket(dir);
    ASSERT_TRUE(bucket.is_object()) << testing_support::ReadText(dir.File("prefs.json"));
    EXPECT_EQ(SavedList(bucket, "unlocked_itemsbodyguard_hats"),
              (std::vector<std::string>{"hat_none", "hat_cap", "hat_top"}))
        << bucket.dump();
    EXPECT_EQ(bucket.value("current_cosmeticbodyguard_hats", ""), "hat_cap");
    EXPECT_TRUE(SavedList(bucket, "skipped_itemsbodyguard_hats").empty());
    EXPECT_EQ(bucket.value("progress_reward_current_progresshat_cap", 0.0), 100.0);
    EXPECT_EQ(bucket.value("simple_bank_money", ""), "25") << "three rounds of 25 coins, one hat of 50";

    // A second run over the same data cycles forwards from the saved hat.
    const std::string next = WriteScript(dir, "next.jsonl",
                                         "{\"frame\": 60, \"pointer\": \"down\", \"screen\": [975, 80]}\n"
                                         "{\"frame\": 62, \"pointer\": \"up\", \"screen\": [975, 80]}\n");
    ASSERT_EQ(
        RunGame("--headless --scene KitSample --frames 120 --script " + next + " --data-dir " + dir.path()),
        0);
    bucket = GameplayBucket(dir);
    EXPECT_EQ(bucket.value("current_cosmeticbodyguard_hats", ""), "hat_top");
    EXPECT_EQ(SavedList(bucket, "unlocked_itemsbodyguard_hats").size(), 3u);
}

namespace
{
using testing_support::Picture;

class KitSampleScreenshotTest : public testing_support::XvfbTest
{
protected:
    Picture Shoot(const std::string& name, int frame, const std::string& script)
    {
        const std::string out = dir.File(name);
        // Frames of exactly 1/60 s: the same moment on a busy machine as on an idle one.
        std::vector<std::string> args = {"--fixed-frames",
                                         "--scene",
                                         "KitSample",
                                         "--data-dir",
                                         dir.File(name + ".data"),
                                         "--seed",
                                         "7",
                                         "--screenshot",
                                         out,
                                         "--screenshot-frame",
                                         std::to_string(frame),
                                         "--frames",
                                         std::to_string(frame + 1)};
        if (!script.empty())
        {
            args.push_back("--script");
            args.push_back(script);
        }
        EXPECT_EQ(RunWithDisplay(GUARDLINE_EXE, args, 120), 0);
        return testing_support::LoadPicture(out);
    }
    testing_support::TempDir dir;
};
}  // namespace

TEST_F(KitSampleScreenshotTest, RankingAndTheProgressRewardPopUp)
{
    const Picture table = Shoot("ranking.png", 90, "");
    ASSERT_EQ(table.w, 540);
    ASSERT_EQ(table.h, 960);
    // The lower-left quarter holds the ranking: the local player's blue row and the yellow badge
    // of first place.
    const int localRow = table.Count(
        0, 540, 270, 860, [](int r, int g, int b) { return b > 170 && r < 80 && g > 80 && g < 140; });
    const int firstBadge =
        table.Count(0, 540, 270, 860, [](int r, int g, int b) { return r > 220 && g > 200 && b < 60; });
    EXPECT_GT(localRow, 3000) << "no local player row";
    EXPECT_GT(firstBadge, 300) << "no first-place badge";

    // One reward round: the pop-up shows the reward filling (panel and bar in the middle).
    const std::string play = dir.File("play.jsonl");
    std::ofstream(play) << "{\"frame\": 30, \"pointer\": \"down\", \"screen\": [430, 140]}\n"
                           "{\"frame\": 32, \"pointer\": \"up\", \"screen\": [430, 140]}\n";
    const Picture popUp = Shoot("reward.png", 150, play);
    const int panel =
        popUp.Count(60, 200, 480, 760, [](int r, int g, int b) { return r > 230 && g > 230 && b > 235; });
    const int bar =
        popUp.Count(60, 560, 480, 640, [](int r, int g, int b) { return g > 160 && r < 80 && b < 110; });
    EXPECT_GT(panel, 60000) << "no pop-up panel";
    EXPECT_GT(bar, 500) << "no progress bar fill";
    EXPECT_LT(
        table.Count(60, 200, 480, 760, [](int r, int g, int b) { return r > 230 && g > 230 && b > 235; }),
        panel / 10)
        << "the light panel is the pop-up's, not the scene's";
}
