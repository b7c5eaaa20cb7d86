// The game's look in a window under a private X server, in repeatable frames (--fixed-frames):
// the first-move hint on a new player's first level before any input (and never again once a
// route was drawn), a shot's tracer on screen between the muzzle and the hit, and the win's
// camera framing the President's seat under falling confetti. Each checked frame is kept under
// the build's feel_frames/ folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "common/world/temp_dir.h"
#include "integration/feel_window_run.h"

using namespace feel_testing;

namespace
{
// The level with an armed bodyguard's shot, a tackle and a win, and how many levels come first.
constexpr const char* SHOT_LEVEL = "B06";
constexpr int LEVELS_BEFORE_SHOT_LEVEL = 3;

// The hand of the hint is a warm white, unlike any other colour of the first level.
bool HandColour(const unsigned char* p)
{
    return p[0] >= 248 && p[1] >= 236 && p[1] <= 252 && p[2] >= 214 && p[2] <= 242;
}

// The tracer: bright yellow, blended over the ground.
bool TracerColour(const unsigned char* p)
{
    return p[0] > 200 && p[1] > 170 && p[0] - p[2] > 50;
}

int CountHandPixels(const Picture& p)
{
    int n = 0;
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x)
            n += HandColour(p.At(x, y)) ? 1 : 0;
    return n;
}

// Share of the points from 15% to 85% of the way from `a` to `b` that have a tracer-coloured
// pixel within two pixels.
float TracerCover(const Picture& p, std::pair<int, int> a, std::pair<int, int> b)
{
    int found = 0;
    constexpr int SAMPLES = 20;
    for (int i = 0; i < SAMPLES; ++i)
    {
        const float t = 0.15f + 0.7f * static_cast<float>(i) / (SAMPLES - 1);
        const auto along = [t](int from, int to) {
            return static_cast<int>(
                std::lround(static_cast<float>(from) + static_cast<float>(to - from) * t));
        };
        const int cx = along(a.first, b.first);
        const int cy = along(a.second, b.second);
        bool hit = false;
        for (int dy = -2; dy <= 2 && !hit; ++dy)
            for (int dx = -2; dx <= 2 && !hit; ++dx)
            {
                const int x = std::clamp(cx + dx, 0, p.w - 1), y = std::clamp(cy + dy, 0, p.h - 1);
                hit = TracerColour(p.At(x, y));
            }
        found += hit ? 1 : 0;
    }
    return static_cast<float>(found) / SAMPLES;
}

class FeelScreenshotTest : public testing_support::XvfbTest
{
protected:
    static void SetUpTestSuite()
    {
        s_shotLevel = std::make_unique<testing_support::TempDir>();
        s_prepared = PlayLevelsHeadless(s_shotLevel->path(), LEVELS_BEFORE_SHOT_LEVEL) == 0;
    }
    static void TearDownTestSuite() { s_shotLevel.reset(); }

    // Runs the game over a fresh copy of `dataFrom` (a new player when empty) with `script`,
    // for `frames` frames; with `shotFrame` > 0 keeps that frame as `keepAs`.
    Picture Run(const std::string& dataFrom, const std::string& script, int frames, int shotFrame,
                const std::string& keepAs, const std::string& trace = {})
    {
        const std::string data = dir.File("data" + std::to_string(++m_runs));
        std::filesystem::create_directories(data);
        if (!dataFrom.empty())
            CopyFolder(dataFrom, data);
        std::vector<std::string> args = {
            "--data-dir", data, "--seed", "7", "--fixed-frames", "--frames", std::to_string(frames)};
        if (!script.empty())
            args.insert(args.end(), {"--script", script});
        const std::string out = shotFrame > 0 ? KeptFile(keepAs) : std::string();
        if (shotFrame > 0)
            args.insert(args.end(), {"--screenshot", out, "--screenshot-frame", std::to_string(shotFrame)});
        std::vector<std::pair<std::string, std::string>> env;
        if (!trace.empty())
            env.emplace_back("GUARDLINE_SOUND_LOG", trace);
        EXPECT_EQ(RunGame(display, args, env), 0);
        m_lastData = data;
        return shotFrame > 0 ? LoadPicture(out) : Picture{};
    }

    testing_support::TempDir dir;
    std::string m_lastData;
    int m_runs = 0;
    static inline std::unique_ptr<testing_support::TempDir> s_shotLevel;
    static inline bool s_prepared = false;
};
}  // namespace

TEST_F(FeelScreenshotTest, FirstLevelShowsTheHintUntilTheFirstRoute)
{
    const Picture fresh = Run("", "", 61, 60, "hint_level1_before_input.png");
    ASSERT_TRUE(fresh.ok());
    EXPECT_GT(CountHandPixels(fresh), 1000) << "no hint hand on the first level of a new player";

    // The first route ends the hint and the save store keeps that: the next start shows none.
    const std::string route = dir.File("route.jsonl");
    ShiftedSolution("B03", 30, route);
    Run("", route, 120, 0, "");
    const Picture again = Run(m_lastData, "", 61, 60, "hint_level1_after_first_route.png");
    ASSERT_TRUE(again.ok());
    EXPECT_LT(CountHandPixels(again), 50) << "the hint came back after the first route";
}

// A route that leads the first level's bodyguard away from the attacker, then the run control:
// the President is shot.
std::string LosingScript(const testing_support::TempDir& dir)
{
    std::ifstream in(std::string(GUARDLINE_ASSETS_DIR) + "/solutions/B03.json");
    std::string first;
    std::getline(in, first);  // the press on the bodyguard
    const auto open = first.find('[');
    float x = 0, y = 0, z = 0;
    std::sscanf(first.c_str() + open, "[%f, %f, %f]", &x, &y, &z);
    const std::string path = dir.File("lose.jsonl");
    std::ofstream out(path);
    int frame = 50;
    out << "{\"frame\": " << frame << ", \"pointer\": \"down\", \"world\": [" << x << ", " << y << ", " << z
        << "]}\n";
    for (int i = 1; i <= 8; ++i)
        out << "{\"frame\": " << (frame += 2) << ", \"pointer\": \"move\", \"world\": [" << x << ", 0, "
            << z - 0.25f * static_cast<float>(i) << "]}\n";
    out << "{\"frame\": " << (frame += 2) << ", \"pointer\": \"up\", \"world\": [" << x << ", 0, " << z - 2.0f
        << "]}\n";
    out << "{\"frame\": " << frame + 20 << ", \"pointer\": \"down\", \"screen\": [540, 260]}\n";
    out << "{\"frame\": " << frame + 22 << ", \"pointer\": \"up\", \"screen\": [540, 260]}\n";
    return path;
}

// Rows of the picture that are banner red from edge to edge (but for the text on it).
int CountBannerRows(const Picture& p)
{
    int rows = 0;
    for (int y = 0; y < p.h; ++y)
    {
        int red = 0;
        for (int x = 0; x < p.w; ++x)
        {
            const unsigned char* c = p.At(x, y);
            red += c[0] > 100 && c[0] < 170 && c[1] < 45 && c[2] < 50 ? 1 : 0;
        }
        rows += red > p.w * 3 / 4 ? 1 : 0;
    }
    return rows;
}

// The loss card (a wide dark red panel) comes up 0.65 s after the death and stays, however
// long the player looks, until RETRY is tapped; then the level is rebuilt without it.
TEST_F(FeelScreenshotTest, LossCardHoldsUntilRetryThenTheLevelIsRebuilt)
{
    const std::string script = LosingScript(dir);
    const std::string trace = dir.File("trace.txt");
    Run("", script, 400, 0, "", trace);
    const std::vector<TraceLine> lines = ReadTrace(trace);
    const TraceLine* lost = First(lines, "FailSting");
    ASSERT_NE(lost, nullptr) << "the President was not shot";
    const Picture card = Run("", script, lost->frame + 61, lost->frame + 60, "loss_card.png");
    const Picture held = Run("", script, lost->frame + 301, lost->frame + 300, "loss_card_held.png");
    // RETRY sits where the run control does, at the bottom centre of the reference screen.
    const std::string retry = dir.File("lose_then_retry.jsonl");
    {
        std::ifstream in(script);
        std::ofstream out(retry);
        out << in.rdbuf();
        out << "{\"frame\": " << lost->frame + 320 << ", \"pointer\": \"down\", \"screen\": [540, 280]}\n";
        out << "{\"frame\": " << lost->frame + 322 << ", \"pointer\": \"up\", \"screen\": [540, 280]}\n";
    }
    const Picture rebuilt = Run("", retry, lost->frame + 441, lost->frame + 440, "loss_level_rebuilt.png");
    ASSERT_TRUE(card.ok());
    ASSERT_TRUE(held.ok());
    ASSERT_TRUE(rebuilt.ok());
    // The card's panel is a band nearly the picture's width, about a fifth of it high.
    EXPECT_GT(CountBannerRows(card), card.h / 20) << "no loss card after the loss";
    EXPECT_GT(CountBannerRows(held), held.h / 20) << "the card did not wait for RETRY";
    EXPECT_EQ(CountBannerRows(rebuilt), 0) << "the card stayed on the rebuilt level";
}

TEST_F(FeelScreenshotTest, ShotInFlightShowsTheTracer)
{
    ASSERT_TRUE(s_prepared) << "the headless autoplay could not reach the shooting level";
    const std::string script = dir.File("shot.jsonl");
    ShiftedSolution(SHOT_LEVEL, 30, script);
    const std::string trace = dir.File("trace.txt");
    Run(s_shotLevel->path(), script, 300, 0, "", trace);
    const std::vector<TraceLine> lines = ReadTrace(trace);
    const TraceLine* tracer = First(lines, "Tracer");
    ASSERT_NE(tracer, nullptr) << "no shot was fired in " << SHOT_LEVEL;
    ASSERT_EQ(tracer->numbers.size(), 4u);

    // The same frames replay: the shot's own frame shows the tracer, the frame before does not.
    const Picture shot =
        Run(s_shotLevel->path(), script, tracer->frame + 1, tracer->frame, "shot_in_flight.png");
    const Picture before =
        Run(s_shotLevel->path(), script, tracer->frame, tracer->frame - 1, "shot_frame_before.png");
    ASSERT_TRUE(shot.ok());
    ASSERT_TRUE(before.ok());
    const auto muzzle = CanvasToPixel(shot, tracer->numbers[0], tracer->numbers[1]);
    const auto hit = CanvasToPixel(shot, tracer->numbers[2], tracer->numbers[3]);
    EXPECT_GE(TracerCover(shot, muzzle, hit), 0.7f) << "no tracer between the shooter and the target";
    EXPECT_LE(TracerCover(before, muzzle, hit), 0.3f) << "tracer pixels before the shot";
}

TEST_F(FeelScreenshotTest, WinFramesThePresidentUnderConfetti)
{
    ASSERT_TRUE(s_prepared) << "the headless autoplay could not reach the level";
    const std::string script = dir.File("win.jsonl");
    ShiftedSolution(SHOT_LEVEL, 30, script);
    const std::string trace = dir.File("trace.txt");
    Run(s_shotLevel->path(), script, 600, 0, "", trace);
    const std::vector<TraceLine> lines = ReadTrace(trace);
    const TraceLine* framed = First(lines, "Framed");
    const TraceLine* won = First(lines, "WinJingle");
    ASSERT_NE(framed, nullptr) << "the win zoom never framed the President";
    ASSERT_NE(won, nullptr) << "the level was not won";
    ASSERT_EQ(framed->numbers.size(), 2u);
    // His seat is well inside the portrait frame, away from its edges.
    EXPECT_GT(framed->numbers[0], 1080 * 0.2f);
    EXPECT_LT(framed->numbers[0], 1080 * 0.8f);
    EXPECT_GT(framed->numbers[1], 1920 * 0.2f);
    EXPECT_LT(framed->numbers[1], 1920 * 0.8f);

    const int frame = std::max(framed->frame, won->frame) + 20;
    const Picture win = Run(s_shotLevel->path(), script, frame + 1, frame, "win_framed.png");
    ASSERT_TRUE(win.ok());
    // Confetti: small pieces of saturated colours over the upper half.
    int confetti = 0;
    for (int y = 0; y < win.h / 2; ++y)
        for (int x = 0; x < win.w; ++x)
        {
            const unsigned char* p = win.At(x, y);
            const int hi = std::max({p[0], p[1], p[2]}), lo = std::min({p[0], p[1], p[2]});
            confetti += hi > 200 && hi - lo > 120 ? 1 : 0;
        }
    EXPECT_GT(confetti, 800) << "no confetti over the win";
}
