// The game's look in a window under a private X server, in repeatable frames (--fixed-frames):
// the first-move hint's hand on a new player's first level before any input (and not once a
// route was drawn), the loss card after a loss (held until RETRY, and not on the rebuilt level), a shot's
// tracer on screen between the muzzle and the hit in the shot's frame (and not the frame
// before), and confetti over the win. The moments are found in process first (see
// feel_in_game_test.cpp for what the feel code does); the window run draws only the frames
// looked at, which are kept under the build's feel_frames/ folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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

class FeelScreenshotTest : public FeelWindowTest
{
protected:
    static void SetUpTestSuite()
    {
        s_shotLevel = std::make_unique<testing_support::TempDir>();
        s_prepared = PlayLevelsHeadless(s_shotLevel->path(), LEVELS_BEFORE_SHOT_LEVEL) == 0;
    }
    static void TearDownTestSuite() { s_shotLevel.reset(); }

    // The frame of the first trace line about `what` in an in-process run over `dataFrom` with
    // `script`; -1 when it never came.
    int InProcessFrameOf(const std::string& dataFrom, const std::string& script, const std::string& what,
                         int limit, TraceLine* outLine = nullptr)
    {
        InGame run;
        if (!run.Boot(dataFrom, dir.File("in_process" + std::to_string(++m_inProcessRuns)), script))
            return -1;
        const int frame = run.RunUntilTraced(what, limit);
        if (outLine && frame > 0)
            *outLine = *First(run.Trace(), what);
        return frame;
    }

    // The window run replays the in-process frames: its own trace has `what` at `frame`.
    static void ExpectSameFrame(const std::string& windowTrace, const std::string& what, int frame)
    {
        const std::vector<TraceLine> lines = ReadTrace(windowTrace);
        const TraceLine* line = First(lines, what);
        ASSERT_NE(line, nullptr) << "the window run has no " << what;
        EXPECT_EQ(line->frame, frame) << what << " in the window run and in process";
    }

    int m_inProcessRuns = 0;
    static inline std::unique_ptr<testing_support::TempDir> s_shotLevel;
    static inline bool s_prepared = false;
};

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
}  // namespace

TEST_F(FeelScreenshotTest, FirstLevelShowsTheHintHandUntilTheFirstRoute)
{
    // Frame 45: the level is up and the route's first press (frame 50) has not come; frame 119:
    // the route is finished.
    const std::string route = dir.File("route.jsonl");
    ShiftedSolution("B03", 30, route);
    auto shots =
        Shoot("", route, {{45, "hint_level1_before_input.png"}, {119, "hint_level1_after_first_route.png"}});
    ASSERT_TRUE(shots[45].ok());
    ASSERT_TRUE(shots[119].ok());
    EXPECT_GT(CountHandPixels(shots[45]), 1000) << "no hint hand on the first level of a new player";
    EXPECT_LT(CountHandPixels(shots[119]), 50) << "the hint hand stayed after the first route";
}

// The loss card (a wide dark red panel) comes up 0.65 s after the death and stays, however
// long the player looks, until RETRY is tapped; then the level is rebuilt without it.
TEST_F(FeelScreenshotTest, LossCardHoldsUntilRetryThenTheLevelIsRebuilt)
{
    const std::string script = dir.File("lose.jsonl");
    LosingScript(script);
    const int lost = InProcessFrameOf("", script, "FailSting", 600);
    ASSERT_GT(lost, 0) << "the President was not shot";
    // RETRY sits where the run control does, at the bottom centre of the reference screen.
    const std::string retry = dir.File("lose_then_retry.jsonl");
    {
        std::ifstream in(script);
        std::ofstream out(retry);
        out << in.rdbuf();
        out << "{\"frame\": " << lost + 320 << ", \"pointer\": \"down\", \"screen\": [540, 280]}\n";
        out << "{\"frame\": " << lost + 322 << ", \"pointer\": \"up\", \"screen\": [540, 280]}\n";
    }
    const std::string trace = dir.File("window_trace.txt");
    auto shots = Shoot("", retry,
                       {{lost + 60, "loss_card.png"},
                        {lost + 300, "loss_card_held.png"},
                        {lost + 440, "loss_level_rebuilt.png"}},
                       trace);
    ExpectSameFrame(trace, "FailSting", lost);
    const Picture& card = shots[lost + 60];
    const Picture& held = shots[lost + 300];
    const Picture& rebuilt = shots[lost + 440];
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
    TraceLine tracer;
    const int shot = InProcessFrameOf(s_shotLevel->path(), script, "Tracer", 600, &tracer);
    ASSERT_GT(shot, 0) << "no shot was fired in " << SHOT_LEVEL;
    ASSERT_EQ(tracer.numbers.size(), 4u);

    // The shot's own frame shows the tracer, the frame before does not.
    const std::string trace = dir.File("window_trace.txt");
    auto shots = Shoot(s_shotLevel->path(), script,
                       {{shot - 1, "shot_frame_before.png"}, {shot, "shot_in_flight.png"}}, trace);
    ExpectSameFrame(trace, "Tracer", shot);
    const Picture& inFlight = shots[shot];
    ASSERT_TRUE(inFlight.ok());
    ASSERT_TRUE(shots[shot - 1].ok());
    const auto muzzle = CanvasToPixel(inFlight, tracer.numbers[0], tracer.numbers[1]);
    const auto hit = CanvasToPixel(inFlight, tracer.numbers[2], tracer.numbers[3]);
    EXPECT_GE(TracerCover(inFlight, muzzle, hit), 0.7f) << "no tracer between the shooter and the target";
    EXPECT_LE(TracerCover(shots[shot - 1], muzzle, hit), 0.3f) << "tracer pixels before the shot";
}

TEST_F(FeelScreenshotTest, WinShowsConfettiOverTheFramedPresident)
{
    ASSERT_TRUE(s_prepared) << "the headless autoplay could not reach the level";
    const std::string script = dir.File("win.jsonl");
    ShiftedSolution(SHOT_LEVEL, 30, script);
    const int won = InProcessFrameOf(s_shotLevel->path(), script, "WinJingle", 900);
    ASSERT_GT(won, 0) << "the level was not won";
    const int frame = won + 20;
    const std::string trace = dir.File("window_trace.txt");
    auto shots = Shoot(s_shotLevel->path(), script, {{frame, "win_framed.png"}}, trace);
    ExpectSameFrame(trace, "WinJingle", won);
    const Picture& win = shots[frame];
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
