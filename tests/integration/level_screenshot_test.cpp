// The shipped levels in a window under a private X server:
// - the first level with its first route drawn but the run control not pressed: the picture has
//   the window's portrait size, shows the level, and the route line's pixels are there
//   (compared with the same frame without the route);
// - the opening frame of each of the seven levels: every two differ in their layout (the
//   ground, street and scenery, not only the characters on them), and the lower third of each
//   frame shows the level, not the background. These frames are kept in the build tree
//   (level_frames/level1.png ... level7.png) for people to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/world/temp_dir.h"
#include "common/xvfb/picture.h"
#include "common/xvfb/xvfb_fixture.h"

namespace
{
constexpr int SHOT_FRAME = 120;

using testing_support::Picture;

class LevelScreenshotTest : public testing_support::XvfbTest
{
protected:
    // Runs the game from the first scene in a window, in frames of exactly 1/60 s, and returns
    // frame SHOT_FRAME (the only frame drawn).
    Picture Shoot(const std::string& script, std::string out = {}, const std::string& dataDir = {})
    {
        if (out.empty())
            out = dir.File(script.empty() ? "plain.png" : "route.png");
        std::vector<std::string> args = {"--data-dir",
                                         dataDir.empty() ? dir.path() : dataDir,
                                         "--seed",
                                         "7",
                                         "--fixed-frames",
                                         "--draw-screenshots-only",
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
        EXPECT_EQ(RunWithDisplay(GUARDLINE_EXE, args, 120), 0);
        return Read(out);
    }

    static Picture Read(const std::string& out) { return testing_support::LoadPicture(out); }

    testing_support::TempDir dir;
};

// The first route of level 1 (its solution without the run control): press on the bodyguard,
// drag to the gunman. The level appears a few frames after start-up; the press comes well after.
// With `whole`, the whole solution, run control included.
std::string FirstRouteScript(const testing_support::TempDir& dir, bool whole = false)
{
    const std::string path = dir.File(whole ? "solution.jsonl" : "route.jsonl");
    std::ifstream in(std::string(GUARDLINE_ASSETS_DIR) + "/solutions/B03.json");
    std::ofstream out(path);
    std::string line;
    while (std::getline(in, line))
    {
        if (!whole && line.find("\"screen\"") != std::string::npos)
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

namespace
{
// The background colour of the level camera (Boot scene), as the window writes it.
constexpr int SKY[3] = {140, 178, 217};

// The frame in blocks of BLOCK x BLOCK pixels, each block's median colour: one character
// covers well under half of a block, so the medians show the ground and scenery under them.
constexpr int BLOCK = 40;
std::vector<std::array<int, 3>> BlockMedians(const Picture& p)
{
    std::vector<std::array<int, 3>> out;
    for (int by = 0; by + BLOCK <= p.h; by += BLOCK)
        for (int bx = 0; bx + BLOCK <= p.w; bx += BLOCK)
        {
            std::array<int, 3> median{};
            for (int c = 0; c < 3; ++c)
            {
                std::vector<unsigned char> values;
                values.reserve(BLOCK * BLOCK);
                for (int y = by; y < by + BLOCK; ++y)
                    for (int x = bx; x < bx + BLOCK; ++x)
                        values.push_back(p.At(x, y)[c]);
                std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
                median[static_cast<size_t>(c)] = values[values.size() / 2];
            }
            out.push_back(median);
        }
    return out;
}

// Share of blocks whose median colours differ clearly between two frames.
double LayoutDifference(const std::vector<std::array<int, 3>>& a, const std::vector<std::array<int, 3>>& b)
{
    int differing = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
    {
        const int d = std::abs(a[i][0] - b[i][0]) + std::abs(a[i][1] - b[i][1]) + std::abs(a[i][2] - b[i][2]);
        differing += d > 40 ? 1 : 0;
    }
    return a.empty() ? 0.0 : differing / static_cast<double>(a.size());
}

std::string LevelFramesDir()
{
    const std::string path = std::string(GUARDLINE_LEVEL_FRAMES_DIR);
    std::filesystem::create_directories(path);
    return path;
}
}  // namespace

TEST_F(LevelScreenshotTest, SevenLevelsOpenDifferentlyAndFillThePortraitFrame)
{
    // One data folder: each level's opening frame is shot in a window, then a headless
    // autoplay of that one level saves the win, so the next window run opens the next level.
    const std::string data = dir.File("progress");
    std::filesystem::create_directories(data);
    const std::string frames = LevelFramesDir();
    std::vector<Picture> shots;
    std::vector<std::vector<std::array<int, 3>>> layouts;
    for (int level = 1; level <= 7; ++level)
    {
        const std::string file = frames + "/level" + std::to_string(level) + ".png";
        std::filesystem::remove(file);
        shots.push_back(Shoot("", file, data));
        ASSERT_EQ(shots.back().w, 540) << file;
        ASSERT_EQ(shots.back().h, 960) << file;
        layouts.push_back(BlockMedians(shots.back()));
        const std::string autoplay = std::string(GUARDLINE_EXE) +
                                     " --headless --autoplay --levels 1 --data-dir '" + data +
                                     "' > /dev/null";
        ASSERT_EQ(std::system(autoplay.c_str()), 0) << "level " << level << " was not won";
    }

    for (size_t a = 0; a < shots.size(); ++a)
        for (size_t b = a + 1; b < shots.size(); ++b)
        {
            const double difference = LayoutDifference(layouts[a], layouts[b]);
            EXPECT_GT(difference, 0.2)
                << "levels " << a + 1 << " and " << b + 1 << " share their layout: only " << difference * 100
                << " % of the frame's blocks differ";
        }

    // The lower third: no background showing through, and more than one flat colour (ground
    // alone would be one).
    for (size_t i = 0; i < shots.size(); ++i)
    {
        const Picture& p = shots[i];
        int sky = 0;
        int total = 0;
        std::map<int, int> colours;
        for (int y = p.h * 2 / 3; y < p.h; ++y)
            for (int x = 0; x < p.w; ++x)
            {
                const unsigned char* px = p.At(x, y);
                ++total;
                if (std::abs(px[0] - SKY[0]) + std::abs(px[1] - SKY[1]) + std::abs(px[2] - SKY[2]) < 12)
                    ++sky;
                ++colours[(px[0] / 32) << 10 | (px[1] / 32) << 5 | (px[2] / 32)];
            }
        int commonColours = 0;
        for (const auto& entry : colours)
            commonColours += entry.second * 50 >= total ? 1 : 0;  // at least 2 % of the area
        EXPECT_LT(sky * 100, total) << "level " << i + 1 << ": background shows in the lower third";
        EXPECT_GE(commonColours, 3) << "level " << i + 1 << ": the lower third is (nearly) one flat colour";
    }
}

// Level 1 won in the window: once the camera has closed in on the car, the President's cream
// suit shows in the middle of the frame, sitting in the open car (a roof over the seat, or a
// head through it, would hide or misplace him).
TEST_F(LevelScreenshotTest, WonLevelShowsThePresidentSeatedInTheCar)
{
    // The solution wins level 1 about 395 frames after the level appears (30 frames in, as the
    // script is moved); by frame 400 the President sits and the zoom has ended.
    // Frames of exactly 1/60 s, so the picture is the same moment on every machine: the President
    // sits in the car with the camera on him, before the level-complete screen dims the scene.
    constexpr int WIN_FRAME = 360;
    const std::string file = LevelFramesDir() + "/level1_won.png";
    std::filesystem::remove(file);
    const std::string script = FirstRouteScript(dir, true);
    const std::vector<std::string> args = {"--data-dir",
                                           dir.path(),
                                           "--fixed-frames",
                                           "--draw-screenshots-only",
                                           "--seed",
                                           "7",
                                           "--script",
                                           script,
                                           "--screenshot",
                                           file,
                                           "--screenshot-frame",
                                           std::to_string(WIN_FRAME),
                                           "--frames",
                                           std::to_string(WIN_FRAME + 1)};
    ASSERT_EQ(RunWithDisplay(GUARDLINE_EXE, args, 120), 0);
    const Picture won = Read(file);
    ASSERT_EQ(won.w, 540);
    int suit = 0;
    for (int y = won.h / 5; y < won.h / 2; ++y)
        for (int x = won.w / 4; x < won.w * 3 / 4; ++x)
        {
            const unsigned char* p = won.At(x, y);
            // Cream: bright, warm, a little yellow (the pavement is grey, the carpet red).
            const bool cream = p[0] > 170 && p[1] > 160 && p[2] > 120 && p[0] - p[2] > 22 && p[0] - p[1] < 30;
            suit += cream ? 1 : 0;
        }
    EXPECT_GT(suit, 300) << "the seated President is not to be seen in " << file;
}
