// The first level in a window under a private X server, with its first route drawn but the run
// control not pressed: the picture has the window's portrait size, shows the level, and the
// route line's pixels are there (compared with the same frame without the route).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "common/world/temp_dir.h"
#include "common/xvfb/xvfb_fixture.h"

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

namespace
{
constexpr int SHOT_FRAME = 120;

struct Picture
{
    int w = 0;
    int h = 0;
    std::vector<unsigned char> rgba;
    const unsigned char* At(int x, int y) const { return rgba.data() + (static_cast<size_t>(y) * w + x) * 4; }
};

class LevelScreenshotTest : public testing_support::XvfbTest
{
protected:
    // Runs the game from the first scene in a window and returns frame SHOT_FRAME.
    Picture Shoot(const std::string& script)
    {
        const std::string out = dir.File(script.empty() ? "plain.png" : "route.png");
        std::vector<std::string> args = {"--data-dir",
                                         dir.path(),
                                         "--seed",
                                         "7",
                                         "--screenshot",
                                         out,
                                         "--screenshot-frame",
                                         std::to_string(SHOT_FRAME),
                                         "--frames",
                                         std::to_string(SHOT_FRAME + 1)};
        if (!script.empty())
        {
            args.push_back("--script");
            args.push_back(script);
        }
        Picture p;
        EXPECT_EQ(RunWithDisplay(GUARDLINE_EXE, args, 120), 0);
        int channels = 0;
        stbi_uc* pixels = stbi_load(out.c_str(), &p.w, &p.h, &channels, 4);
        if (!pixels)
        {
            ADD_FAILURE() << out << ": " << stbi_failure_reason();
            return p;
        }
        p.rgba.assign(pixels, pixels + static_cast<size_t>(p.w) * p.h * 4);
        stbi_image_free(pixels);
        return p;
    }

    testing_support::TempDir dir;
};

// The first route of level 1 (its solution without the run control): press on the bodyguard,
// drag to the gunman. The level appears a few frames after start-up; the press comes well after.
std::string FirstRouteScript(const testing_support::TempDir& dir)
{
    const std::string path = dir.File("route.jsonl");
    std::ifstream in(std::string(GUARDLINE_ASSETS_DIR) + "/solutions/B03.json");
    std::ofstream out(path);
    std::string line;
    while (std::getline(in, line))
    {
        if (line.find("\"screen\"") != std::string::npos)
            continue;  // the run control
        // Solution frames count from the level's appearance; the window script counts from
        // start-up, so move the route later by a margin that covers the build.
        const auto at = line.find("\"frame\": ");
        const auto end = line.find(',', at);
        const int frame = std::stoi(line.substr(at + 9, end - at - 9));
        out << line.substr(0, at + 9) << frame + 30 << line.substr(end) << "\n";
    }
    return path;
}
}  // namespace

TEST_F(LevelScreenshotTest, FirstLevelWithItsFirstRouteDrawn)
{
    const Picture plain = Shoot("");
    const Picture route = Shoot(FirstRouteScript(dir));
    ASSERT_EQ(route.w, 540);
    ASSERT_EQ(route.h, 960);
    ASSERT_EQ(plain.w, route.w);
    ASSERT_EQ(plain.h, route.h);

    // Not blank: the sky, the ground, the road, the car and the characters give many colours.
    std::set<uint32_t> colours;
    for (int y = 0; y < route.h; y += 3)
        for (int x = 0; x < route.w; x += 3)
            colours.insert(uint32_t(route.At(x, y)[0]) << 16 | uint32_t(route.At(x, y)[1]) << 8 |
                           route.At(x, y)[2]);
    EXPECT_GT(colours.size(), 50u) << "the picture is (nearly) a single colour";

    // The route line is white to light blue: pixels that are bright and bluish now and were not
    // in the plain frame, on the playing field (image rows count from the top; the run control
    // below the field pops up green once the route is finished).
    int routePixels = 0;
    for (int y = route.h / 4; y < route.h * 3 / 4; ++y)
        for (int x = 0; x < route.w; ++x)
        {
            const unsigned char* p = route.At(x, y);
            const unsigned char* q = plain.At(x, y);
            const bool lineColour = p[2] > 200 && p[1] > 170 && p[0] > 90;
            const bool changed = std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 60;
            if (lineColour && changed)
                ++routePixels;
        }
    EXPECT_GT(routePixels, 200) << "no route line in the lower half";
}
