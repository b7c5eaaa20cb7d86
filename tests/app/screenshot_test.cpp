// The executable in a window under a private X server: a screenshot of the sample scene
// (primitives, a route line, a ground ring and a UI text) has the window's size and shows more
// than one colour, including the text's white.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "common/world/temp_dir.h"
#include "common/xvfb/picture.h"
#include "common/xvfb/xvfb_fixture.h"

namespace
{
class GuardlineWindowTest : public testing_support::XvfbTest
{
};
}  // namespace

TEST_F(GuardlineWindowTest, ScreenshotOfTheSampleScene)
{
    testing_support::TempDir dir;
    const std::string out = dir.File("shot.png");
    ASSERT_EQ(RunWithDisplay(GUARDLINE_EXE,
                             {"--scene", "RenderSample", "--data-dir", dir.path(), "--screenshot", out,
                              "--screenshot-frame", "5", "--frames", "6"},
                             120),
              0);
    const testing_support::Picture shot = testing_support::LoadPicture(out);
    ASSERT_TRUE(shot.ok());
    const int w = shot.w, h = shot.h;
    EXPECT_EQ(w, 540);
    EXPECT_EQ(h, 960);
    std::set<uint32_t> colours;
    bool white = false;
    for (int i = 0; i < w * h; i += 7)
    {
        const unsigned char* p = shot.rgba.data() + static_cast<size_t>(i) * 4;
        colours.insert(uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
        // The title text is white on a dark banner in the top fifth of the picture.
        if (i / w < h / 5 && p[0] > 240 && p[1] > 240 && p[2] > 240)
            white = true;
    }
    EXPECT_GT(colours.size(), 20u) << "the picture is (nearly) a single colour";
    EXPECT_TRUE(white) << "no text pixels in the banner";
}
