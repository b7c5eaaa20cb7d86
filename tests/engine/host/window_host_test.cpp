// The window host against a private X server: starts Xvfb (software GL through Mesa), runs the
// render demo with a screenshot and checks the image; plus the no-display paths in process.
#include "engine/host/window_host.h"

#include <gtest/gtest.h>

#include <fcntl.h>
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

#include "engine/runtime/world.h"

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

namespace
{
namespace fs = std::filesystem;

std::string FindOnPath(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::string all = path ? path : "/usr/bin:/bin";
    for (size_t start = 0; start <= all.size();)
    {
        size_t end = all.find(':', start);
        if (end == std::string::npos)
            end = all.size();
        const fs::path candidate = fs::path(all.substr(start, end - start)) / name;
        if (!candidate.empty() && ::access(candidate.c_str(), X_OK) == 0)
            return candidate.string();
        start = end + 1;
    }
    return {};
}

// Waits for a child up to `seconds`; kills it when it overstays. Returns its exit status, or -1
// when it did not exit normally.
int WaitForChild(pid_t pid, double seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0)
    {
        if (std::chrono::steady_clock::now() > deadline)
        {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A private X server on a free display, chosen by the server itself (-displayfd), so parallel
// test runs do not collide. Stopped when the fixture ends.
class XvfbTest : public ::testing::Test
{
protected:
    pid_t server = -1;
    std::string display;

    void SetUp() override
    {
        const std::string xvfb = FindOnPath("Xvfb");
        if (xvfb.empty())
            GTEST_SKIP() << "Xvfb is not installed (package xvfb); skipping the window host test";
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        server = ::fork();
        ASSERT_GE(server, 0);
        if (server == 0)
        {
            ::close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            const int devnull = ::open("/dev/null", O_WRONLY);
            ::dup2(devnull, STDERR_FILENO);
            ::dup2(devnull, STDOUT_FILENO);
            ::execl(xvfb.c_str(), "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        // The server writes its display number once it accepts connections.
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        while (::poll(&p, 1, 15000) > 0)
        {
            char c = 0;
            if (::read(fds[0], &c, 1) != 1 || c == '\n')
                break;
            number += c;
        }
        ::close(fds[0]);
        ASSERT_FALSE(number.empty()) << "Xvfb did not report a display";
        display = ":" + number;
    }

    void TearDown() override
    {
        if (server > 0)
        {
            ::kill(server, SIGTERM);
            WaitForChild(server, 10);
        }
    }

    // Starts the demo with DISPLAY set for it alone.
    pid_t StartDemo(const std::vector<std::string>& args) const
    {
        const pid_t pid = ::fork();
        if (pid == 0)
        {
            ::setenv("DISPLAY", display.c_str(), 1);
            ::unsetenv("WAYLAND_DISPLAY");
            ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
            ::setenv("SDL_AUDIODRIVER", "dummy", 1);
            std::vector<char*> argv;
            argv.push_back(const_cast<char*>(GUARDLINE_RENDER_DEMO));
            for (const std::string& a : args)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(GUARDLINE_RENDER_DEMO, argv.data());
            ::_exit(127);
        }
        return pid;
    }
};

TEST_F(XvfbTest, ScreenshotOfTheSampleSceneShowsTheScene)
{
    const fs::path out = fs::temp_directory_path() / ("guardline_host_shot_" + std::to_string(::getpid()) + ".png");
    fs::remove(out);
    const pid_t demo = StartDemo({"--screenshot", out.string(), "--screenshot-frame", "5", "--frames", "6", "--caption", "Guardline"});
    ASSERT_EQ(WaitForChild(demo, 90), 0);
    ASSERT_TRUE(fs::exists(out));

    int w = 0, h = 0, channels = 0;
    stbi_uc* pixels = stbi_load(out.c_str(), &w, &h, &channels, 4);
    ASSERT_NE(pixels, nullptr) << stbi_failure_reason();
    EXPECT_EQ(w, 540);
    EXPECT_EQ(h, 960);
    auto at = [&](int x, int y) {
        const stbi_uc* p = pixels + (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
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
    stbi_image_free(pixels);
    fs::remove(out);
}

TEST_F(XvfbTest, TerminateSignalEndsTheRunNormally)
{
    const pid_t demo = StartDemo({"--hidden"});
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    ::kill(demo, SIGTERM);
    EXPECT_EQ(WaitForChild(demo, 30), 0);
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
