// The game's feel as a window shows it, played in process (a shown world, frames of exactly 1/60
// s): the first-move hint on a new player's first level until the first route is finished (and
// never again after a restart), the loss card after a loss until the level is rebuilt, the
// attacker who got him shown on it (ringed, or pointed at from the screen's edge when he is out
// of the picture), a shot's tracer from its own frame on, and the win's framing of the
// President under confetti.
// The window tests look at the pictures of the same frames.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "common/world/temp_dir.h"
#include "engine/render/camera.h"
#include "game/feel/first_move_hint.h"
#include "game/feel/round_moments.h"
#include "game/feel/shot_effects.h"
#include "game/round/game_manager.h"
#include "game/screens/game_screen.h"
#include "integration/feel_window_run.h"

using namespace feel_testing;

namespace
{
// The level with an armed bodyguard's shot, a tackle and a win, and how many levels come first.
constexpr const char* SHOT_LEVEL = "B06";
constexpr int LEVELS_BEFORE_SHOT_LEVEL = 6;  // the level is the campaign's seventh

template <class T>
T* Find(InGame& run)
{
    return run.game.world->FindObjectOfType<T>();
}

class FeelInGameTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_shotLevel = std::make_unique<testing_support::TempDir>();
        s_prepared = PlayLevelsHeadless(s_shotLevel->path(), LEVELS_BEFORE_SHOT_LEVEL) == 0;
    }
    static void TearDownTestSuite() { s_shotLevel.reset(); }

    std::string Data() { return dir.File("data" + std::to_string(++m_runs)); }

    testing_support::TempDir dir;
    int m_runs = 0;
    static inline std::unique_ptr<testing_support::TempDir> s_shotLevel;
    static inline bool s_prepared = false;
};
}  // namespace

TEST_F(FeelInGameTest, HintShowsOnTheFirstLevelUntilTheFirstRouteAndNeverAfter)
{
    const std::string route = dir.File("route.jsonl");
    ShiftedSolution("B03", 30, route);
    const std::string data = Data();
    {
        InGame run;
        ASSERT_TRUE(run.Boot("", data, route));
        run.game.RunToFrame(45);  // the level is up, the first press comes at frame 50
        FirstMoveHint* hint = Find<FirstMoveHint>(run);
        ASSERT_NE(hint, nullptr);
        EXPECT_TRUE(hint->Shown()) << "no hint on the first level of a new player";
        EXPECT_FALSE(FirstMoveHint::Done());
        run.game.RunToFrame(120);  // the route is finished
        EXPECT_FALSE(hint->Shown()) << "the hint stayed after the first route";
        EXPECT_TRUE(FirstMoveHint::Done());
        run.game.Shutdown();
    }
    // A restart over the same save store: the first level again, no hint.
    InGame again;
    ASSERT_TRUE(again.Boot(data, Data()));
    again.game.RunToFrame(60);
    FirstMoveHint* hint = Find<FirstMoveHint>(again);
    ASSERT_NE(hint, nullptr);
    EXPECT_FALSE(hint->Shown()) << "the hint came back after the first route";
}

// In a shown world the loss card comes up 0.65 s after the death and holds, however long the
// player looks, until RETRY; the rebuilt level has none.
TEST_F(FeelInGameTest, LossCardHoldsUntilRetryThenTheLevelIsRebuilt)
{
    const std::string script = dir.File("lose.jsonl");
    LosingScript(script);
    InGame run;
    ASSERT_TRUE(run.Boot("", Data(), script));
    const int lost = run.RunUntilTraced("FailSting", 600);
    ASSERT_GT(lost, 0) << "the President was not shot";
    RoundMoments* moments = Find<RoundMoments>(run);
    ASSERT_NE(moments, nullptr);
    EXPECT_FALSE(moments->FramingPresident());
    run.game.RunToFrame(lost + 60);
    GameScreen* screen = Find<GameScreen>(run);
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->IsLossCardShown()) << "no loss card after the loss";
    run.game.RunToFrame(lost + 300);
    screen = Find<GameScreen>(run);
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->IsLossCardShown()) << "the card did not wait for RETRY";
    screen->Retry();
    run.game.RunToFrame(lost + 420);
    GameScreen* rebuilt = Find<GameScreen>(run);
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_FALSE(rebuilt->IsLossCardShown()) << "the card stayed on the rebuilt level";
}

namespace
{
// The sniper level's solution without the route of the bodyguard who blocks the sniper's line
// (the first one drawn), moved as ShiftedSolution moves it: the sniper shoots the President at
// the car while the camera is zoomed on it.
void SniperLossScript(const std::string& outPath)
{
    const std::string full = outPath + ".full";
    ShiftedSolution("B01", 30, full);
    std::ifstream in(full);
    std::ofstream out(outPath);
    bool firstRoute = true;
    for (std::string line; std::getline(in, line);)
    {
        const bool world = line.find("\"world\"") != std::string::npos;
        if (!world || !firstRoute)
            out << line << "\n";
        if (world && line.find("\"up\"") != std::string::npos)
            firstRoute = false;
    }
}
}  // namespace

// The card's attacker is ringed where he stood; one out of the picture (the sniper, while the
// camera is zoomed on the car) is pointed at from the screen's edge, on his side of it.
TEST_F(FeelInGameTest, TheLossShowsTheAttackerInOrOutOfThePicture)
{
    testing_support::TempDir sniperLevel;
    ASSERT_EQ(PlayLevelsHeadless(sniperLevel.path(), 8), 0)  // B01 is the campaign's ninth
        << "the autoplay could not reach the sniper level";
    struct Case
    {
        const char* name;
        bool sniperLevel;
        LossKind kind;
        bool pointed;
    };
    for (const Case& c :
         {Case{"gunman", false, LossKind::GUNMAN, false}, Case{"sniper", true, LossKind::SNIPER, true}})
    {
        SCOPED_TRACE(c.name);
        const std::string script = dir.File(std::string(c.name) + ".jsonl");
        if (c.sniperLevel)
            SniperLossScript(script);
        else
            LosingScript(script);
        InGame run;
        ASSERT_TRUE(run.Boot(c.sniperLevel ? sniperLevel.path() : "", Data(), script));
        const int lost = run.RunUntilTraced("FailSting", 900);
        ASSERT_GT(lost, 0) << "the President was not killed";
        run.game.RunToFrame(lost + 60);
        const LossCause cause = GameManager::PeekInstance()->LossCauseOfAttempt();
        ASSERT_EQ(cause.kind, c.kind) << LossKindName(cause.kind);
        RoundMoments* moments = Find<RoundMoments>(run);
        ASSERT_NE(moments, nullptr);
        EXPECT_TRUE(moments->CulpritMarked());
        engine::Vector2 at;
        ASSERT_EQ(moments->CulpritPointerShown(&at), c.pointed);
        if (!c.pointed)
            continue;
        // On the edge, brought in by the margin, towards where he projects.
        const float m = RoundMoments::POINTER_MARGIN;
        const bool onEdge = std::fabs(at.x - m) < 1 || std::fabs(at.x - (1080 - m)) < 1 ||
                            std::fabs(at.y - m) < 1 || std::fabs(at.y - (1920 - m)) < 1;
        EXPECT_TRUE(onEdge) << at.x << " " << at.y;
        const engine::Vector3 him = engine::Camera::main()->WorldToScreenPoint(
            cause.attacker->transform().position() + engine::Vector3(0, 1, 0));
        ASSERT_GT(him.z, 0.0f);
        EXPECT_TRUE(him.x < 0 || him.x > 1080 || him.y < 0 || him.y > 1920) << "he is in the picture";
        EXPECT_EQ(him.x < 540, at.x < 540);
        EXPECT_EQ(him.y < 960, at.y < 960);
    }
}

TEST_F(FeelInGameTest, ShotShowsItsTracerFromItsOwnFrame)
{
    ASSERT_TRUE(s_prepared) << "the headless autoplay could not reach the shooting level";
    const std::string script = dir.File("shot.jsonl");
    ShiftedSolution(SHOT_LEVEL, 30, script);
    InGame run;
    ASSERT_TRUE(run.Boot(s_shotLevel->path(), Data(), script));
    ShotEffects* effects = Find<ShotEffects>(run);
    ASSERT_NE(effects, nullptr);
    // No effect on screen in any frame before the shot's.
    int tracerFrame = -1;
    for (int frame = 0; frame < 600 && tracerFrame < 0; ++frame)
    {
        const std::vector<TraceLine> lines = run.Trace();
        if (const TraceLine* tracer = First(lines, "Tracer"))
            tracerFrame = tracer->frame;
        else
            ASSERT_EQ(effects->ActiveEffects(), 0) << "an effect before any shot, frame " << frame;
        if (tracerFrame < 0)
            run.game.Step();
    }
    ASSERT_GT(tracerFrame, 0) << "no shot was fired in " << SHOT_LEVEL;
    const std::vector<TraceLine> trace = run.Trace();
    const TraceLine* tracer = First(trace, "Tracer");
    ASSERT_EQ(tracer->numbers.size(), 4u) << "the tracer's muzzle and hit on the canvas";
    EXPECT_GT(effects->ActiveEffects(), 0) << "no effect in the shot's frame";
    // The tracer lasts about a tenth of a second, then the shot's effects go.
    run.game.RunToFrame(tracerFrame + 60);
    EXPECT_EQ(effects->ActiveEffects(), 0);
}

TEST_F(FeelInGameTest, WinFramesThePresidentUnderConfetti)
{
    ASSERT_TRUE(s_prepared) << "the headless autoplay could not reach the level";
    const std::string script = dir.File("win.jsonl");
    ShiftedSolution(SHOT_LEVEL, 30, script);
    InGame run;
    ASSERT_TRUE(run.Boot(s_shotLevel->path(), Data(), script));
    const int won = run.RunUntilTraced("WinJingle", 900);
    ASSERT_GT(won, 0) << "the level was not won";
    const std::vector<TraceLine> trace = run.Trace();
    const TraceLine* framed = First(trace, "Framed");
    ASSERT_NE(framed, nullptr) << "the win zoom never framed the President";
    ASSERT_EQ(framed->numbers.size(), 2u);
    // His seat is well inside the portrait frame, away from its edges.
    EXPECT_GT(framed->numbers[0], 1080 * 0.2f);
    EXPECT_LT(framed->numbers[0], 1080 * 0.8f);
    EXPECT_GT(framed->numbers[1], 1920 * 0.2f);
    EXPECT_LT(framed->numbers[1], 1920 * 0.8f);
    run.game.RunToFrame(std::max(framed->frame, won) + 20);
    RoundMoments* moments = Find<RoundMoments>(run);
    ASSERT_NE(moments, nullptr);
    EXPECT_EQ(moments->ConfettiCount(), RoundMoments::CONFETTI_PIECES);
}
