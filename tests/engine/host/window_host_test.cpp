// The window host against a private X server: starts Xvfb (software GL through Mesa), runs the
// render demo with a screenshot and checks the image; plus the no-display paths in process.
#include "engine/host/window_host.h"

#include <SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "common/xvfb/picture.h"
#include "common/xvfb/xvfb_fixture.h"
#include "engine/runtime/time.h"
#include "engine/runtime/world.h"

namespace
{
using testing_support::FindOnPath;
using testing_support::WaitForChild;
namespace fs = std::filesystem;

class XvfbTest : public testing_support::XvfbTest
{
protected:
    // Starts the demo with DISPLAY set for it alone.
    pid_t StartDemo(const std::vector<std::string>& args) const
    {
        return StartWithDisplay(GUARDLINE_RENDER_DEMO, args);
    }
};

TEST_F(XvfbTest, ScreenshotOfTheSampleSceneShowsTheScene)
{
    const fs::path out =
        fs::temp_directory_path() / ("guardline_host_shot_" + std::to_string(::getpid()) + ".png");
    fs::remove(out);
    ASSERT_EQ(RunWithDisplay(GUARDLINE_RENDER_DEMO,
                             {"--screenshot", out.string(), "--screenshot-frame", "5", "--frames", "6",
                              "--caption", "Guardline"},
                             90),
              0);
    ASSERT_TRUE(fs::exists(out));

    const testing_support::Picture shot = testing_support::LoadPicture(out.string());
    ASSERT_TRUE(shot.ok());
    const int w = shot.w, h = shot.h;
    EXPECT_EQ(w, 540);
    EXPECT_EQ(h, 960);
    auto at = [&](int x, int y)
    {
        const unsigned char* p = shot.At(x, y);
        return (p[0] << 16) | (p[1] << 8) | p[2];
    };
    std::set<int> colours;
    for (int y = 0; y < h; y += 7)
        for (int x = 0; x < w; x += 7)
            colours.insert(at(x, y));
    EXPECT_GT(colours.size(), 20u) << "the image is (nearly) a single colour";
    // Above the horizon the camera's background shows: (0.18, 0.2, 0.26) in bytes.
    const int sky = at(10, 100);
    EXPECT_NEAR((sky >> 16) & 255, 46, 2);
    EXPECT_NEAR((sky >> 8) & 255, 51, 2);
    EXPECT_NEAR(sky & 255, 66, 2);
    // The caption's glyphs are drawn in white on the top band (33 window pixels high).
    int bright = 0;
    for (int y = 0; y < 34; ++y)
        for (int x = 0; x < 200; ++x)
            bright += (at(x, y) & 255) > 200 && ((at(x, y) >> 16) & 255) > 200;
    EXPECT_GT(bright, 50) << "no caption text";
    // The ground covers the lower part of the image and is lit (not the background).
    EXPECT_NE(at(270, 900), sky);
    fs::remove(out);
}

// A screenshot without a frame count ends the run once written; a frame count beyond the shot
// keeps it going to that frame.
TEST_F(XvfbTest, AScreenshotEndsTheRunUnlessFramesSayOtherwise)
{
    const fs::path out =
        fs::temp_directory_path() / ("guardline_host_end_" + std::to_string(::getpid()) + ".png");
    struct Case
    {
        std::vector<std::string> frames;
        bool ends;
    };
    for (const Case& c : {Case{{}, true}, Case{{"--frames", "100000"}, false}})
    {
        SCOPED_TRACE(c.frames.empty() ? "no frame count" : "a frame count beyond the shot");
        fs::remove(out);
        std::vector<std::string> args = {"--hidden", "--screenshot", out.string(), "--screenshot-frame", "3"};
        args.insert(args.end(), c.frames.begin(), c.frames.end());
        const pid_t demo = StartDemo(args);
        const auto start = std::chrono::steady_clock::now();
        int status = 0;
        bool exited = false;
        // A shot written and the run still going: the frame count keeps it.
        while (std::chrono::steady_clock::now() - start < std::chrono::seconds(60))
        {
            if (::waitpid(demo, &status, WNOHANG) == demo)
            {
                exited = true;
                break;
            }
            if (!c.ends && fs::exists(out) &&
                std::chrono::steady_clock::now() - start >
                    std::chrono::seconds(1) + std::chrono::milliseconds(500))
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (!exited)
        {
            ::kill(demo, SIGTERM);
            EXPECT_EQ(WaitForChild(demo, 30), 0);
        }
        EXPECT_EQ(exited, c.ends);
        if (exited)
        {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        EXPECT_TRUE(fs::exists(out)) << "the shot was not written";
    }
    fs::remove(out);
}

TEST_F(XvfbTest, TerminateSignalEndsTheRunNormally)
{
    const pid_t demo = StartDemo({"--hidden"});
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    ::kill(demo, SIGTERM);
    EXPECT_EQ(WaitForChild(demo, 30), 0);
}

// Escape (or the Android back key) and the platform's low-memory event reach the world's
// notifications, in the frame after they arrive.
TEST_F(XvfbTest, BackKeysAndLowMemoryReachTheWorld)
{
    const char* savedDisplay = std::getenv("DISPLAY");
    const std::string saved = savedDisplay ? savedDisplay : "";
    ::setenv("DISPLAY", display.c_str(), 1);
    struct Pusher : engine::Component
    {
        void Update() override
        {
            if (engine::Time::frameCount() != 3)
                return;
            for (SDL_Keycode key : {SDLK_ESCAPE, SDLK_AC_BACK, SDLK_a})
            {
                SDL_Event e{};
                e.type = SDL_KEYDOWN;
                e.key.keysym.sym = key;
                SDL_PushEvent(&e);
            }
            SDL_Event low{};
            low.type = SDL_APP_LOWMEMORY;
            SDL_PushEvent(&low);
        }
    };
    engine::World world;
    world.CreateGameObject("Pusher")->AddComponent<Pusher>();
    int backs = 0, lows = 0;
    world.backPressed.Subscribe(engine::Delegate<void()>::FromCallable(&backs, [&] { ++backs; }));
    world.lowMemory.Subscribe(engine::Delegate<void()>::FromCallable(&lows, [&] { ++lows; }));
    engine::HostOptions options;
    options.frames = 8;
    options.hidden = true;
    EXPECT_EQ(engine::RunWindowHost(world, options), 0);
    EXPECT_EQ(backs, 2) << "Escape and the back key; other keys are not the back control";
    EXPECT_EQ(lows, 1);
    if (savedDisplay)
        ::setenv("DISPLAY", saved.c_str(), 1);
    else
        ::unsetenv("DISPLAY");
}

// Without any display the host declines with a status instead of crashing.
TEST(WindowHostTest, NoDisplayIsReportedNotFatal)
{
    const char* savedDisplay = std::getenv("DISPLAY");
    const std::string display = savedDisplay ? savedDisplay : "";
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    EXPECT_FALSE(engine::DisplayAvailable());
    engine::World world;
    engine::HostOptions options;
    options.frames = 1;
    EXPECT_NE(engine::RunWindowHost(world, options), 0);
    EXPECT_EQ(world.clock().frameCount, 0);
    if (savedDisplay)
        ::setenv("DISPLAY", display.c_str(), 1);
}
}  // namespace
