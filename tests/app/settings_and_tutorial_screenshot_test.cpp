// The executable in a window under a private X server: the settings pop-up open over the game
// screen (opened by a scripted tap on the game screen's settings button), and the Tutorial scene
// with its "Hold to play" hint before any press.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "common/world/temp_dir.h"
#include "common/xvfb/picture.h"
#include "common/xvfb/xvfb_fixture.h"

namespace
{
using testing_support::Picture;

class SettingsAndTutorialScreenshotTest : public testing_support::XvfbTest
{
protected:
    Picture Shoot(std::vector<std::string> args, int frame)
    {
        const std::string out = dir.File("shot" + std::to_string(++m_shots) + ".png");
        for (const std::string& a : {std::string("--data-dir"), dir.path(), std::string("--screenshot"), out,
                                     std::string("--screenshot-frame"), std::to_string(frame),
                                     std::string("--frames"), std::to_string(frame + 1)})
            args.push_back(a);
        EXPECT_EQ(RunWithDisplay(GUARDLINE_EXE, args, 120), 0);
        return testing_support::LoadPicture(out);
    }

    testing_support::TempDir dir;
    int m_shots = 0;
};
}  // namespace

TEST_F(SettingsAndTutorialScreenshotTest, SettingsPopUpOpenOverTheGameScreen)
{
    // The settings button sits in the game screen's top-right corner (reference pixels, origin
    // bottom-left). The window may run faster than 60 frames a second, so the picture is taken
    // well after the pop-up's short intro.
    const std::string script = dir.File("settings.jsonl");
    std::ofstream(script) << "{\"frame\": 60, \"pointer\": \"down\", \"screen\": [970, 1800]}\n"
                             "{\"frame\": 62, \"pointer\": \"up\", \"screen\": [970, 1800]}\n";
    const Picture shot = Shoot({"--script", script}, 400);
    ASSERT_EQ(shot.w, 540);
    ASSERT_EQ(shot.h, 960);
    // The panel (light grey) fills the middle, with the title bar (blue) on top and the switches
    // (green when on) inside.
    EXPECT_GT(shot.Count(45, 290, 495, 600, 242, 242, 247), 40000) << "no settings panel";
    EXPECT_GT(shot.Count(45, 205, 495, 295, 41, 61, 128), 10000) << "no title bar";
    EXPECT_GT(shot.Count(300, 290, 460, 560, 51, 184, 92, 20), 4000) << "no switches";
    // The game screen is still there under the pop-up's dimming: the settings button's dark
    // square in the top-right corner.
    EXPECT_GT(shot.Count(440, 15, 530, 105, 12, 16, 33, 14), 1000) << "no settings button under the pop-up";
}

TEST_F(SettingsAndTutorialScreenshotTest, TutorialWithItsHint)
{
    const Picture shot = Shoot({"--scene", "Tutorial"}, 240);
    ASSERT_EQ(shot.w, 540);
    ASSERT_EQ(shot.h, 960);
    // The red carpet runs up the middle, the hint's banner with white text is at the bottom and
    // the pointing hand (skin colour) beside it.
    EXPECT_GT(shot.Count(220, 300, 320, 760, 158, 20, 26, 25), 5000) << "no red carpet";
    int white = 0;
    for (int y = 860; y < 920; ++y)
        for (int x = 60; x < 420; ++x)
            white += shot.Count(x, y, x + 1, y + 1, 250, 250, 250, 8);
    EXPECT_GT(white, 500) << "no hint text";
    EXPECT_GT(shot.Count(330, 650, 460, 870, 255, 219, 184, 14), 5000) << "no pointing hand";
}
