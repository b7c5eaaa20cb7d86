// Losing a level in the whole game, booted headless from its first scene: what got the
// President is named by the round controller for every kind of attacker; a pop-up stands the
// round still; nobody fires once the level is won or lost; a retry keeps the routes, which a
// single edit then turns into a win, and the clear control removes them; the solution hint
// comes after the second loss and a skip offer, behind the rewarded video, after the fourth.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "common/world/temp_dir.h"
#include "core/ui/pop_up_base.h"
#include "core/ui/pop_up_settings.h"
#include "engine/runtime/time.h"
#include "game/actors/bodyguard.h"
#include "game/actors/enemy_base.h"
#include "game/actors/president.h"
#include "game/actors/spectator.h"
#include "game/feel/first_move_hint.h"
#include "game/levels/chunks.h"
#include "game/round/game_manager.h"
#include "game/screens/game_screen.h"
#include "gameplay_kit/rewards/pop_up_rewarded_video_stand_in.h"
#include "integration/game_driver.h"

namespace
{
using integration::GameDriver;

class LossFlowTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        game.Shutdown();
        GameplayEvents::ClearAllForTests();
    }

    // Boots over a fresh data folder and wins levels until `scene` is on the ground.
    void BootAt(const std::string& scene)
    {
        game.Shutdown();
        data = std::make_unique<testing_support::TempDir>();
        ASSERT_TRUE(game.Boot(data->path()));
        ASSERT_TRUE(game.WaitForLevel());
        for (size_t played = 0; game.CurrentScene() != scene; ++played)
        {
            ASSERT_LT(played, VXGameplay::Chunks::SimpleLevels.size()) << scene << " is not a campaign level";
            ASSERT_TRUE(game.PlaySolution(game.CurrentScene()).won) << game.CurrentScene();
            engine::Handle<VXGameplay::Chunk> chunk(game.CurrentChunk());
            game.Step();
            ASSERT_TRUE(game.Click("ContinueButton"));
            ASSERT_TRUE(game.WaitForLevel(chunk));
        }
    }

    // The solution of `scene` with only the routes listed in `keep` (by their order in the
    // file), and the run control pressed as the solution does.
    guardline::InputScript SolutionRoutes(const std::string& scene, const std::vector<int>& keep)
    {
        std::string error;
        auto script = guardline::LoadInputScript(
            std::string(GUARDLINE_ASSETS_DIR) + "/solutions/" + scene + ".json", error);
        EXPECT_TRUE(script) << error;
        guardline::InputScript out;
        int route = -1;
        bool inRoute = false;
        for (const guardline::ScriptEvent& e : script->events)
        {
            if (e.action == engine::PointerAction::Down)
            {
                // World points start routes; the screen tap is the run control.
                inRoute = e.hasWorld;
                if (inRoute)
                    ++route;
            }
            const bool keepIt = !inRoute || std::find(keep.begin(), keep.end(), route) != keep.end();
            if (keepIt)
                out.events.push_back(e);
            if (e.action == engine::PointerAction::Up)
                inRoute = false;
        }
        out.lastFrame = script->lastFrame;
        return out;
    }

    // Replays `script` from the level's start until the attempt is lost, won or 40 s passed.
    GameDriver::Result Play(const guardline::InputScript& script, int maxFrames = 60 * 40)
    {
        return game.PlayScript(script, 0, maxFrames);
    }

    const LossCause& Cause() { return GameManager::Instance()->LossCauseOfAttempt(); }

    // Every character's world position, in creation order.
    std::vector<engine::Vector3> ActorPositions()
    {
        std::vector<engine::Vector3> out;
        for (auto* b : game.world->FindObjectsOfType<Bodyguard>())
            out.push_back(b->transform().position());
        for (auto* e : game.world->FindObjectsOfType<EnemyBase>())
            out.push_back(e->transform().position());
        for (auto* p : game.world->FindObjectsOfType<Spectator>())
            out.push_back(p->transform().position());
        for (auto* p : game.world->FindObjectsOfType<President>())
            out.push_back(p->transform().position());
        return out;
    }

    // The raw route of every bodyguard, in creation order.
    std::vector<std::vector<engine::Vector3>> Routes()
    {
        std::vector<std::vector<engine::Vector3>> out;
        for (auto* b : game.world->FindObjectsOfType<Bodyguard>())
            out.push_back(b->FingerPositions());
        return out;
    }

    // After a loss: the loss card's automatic retry rebuilds the level; true once it is back.
    bool WaitForRetry()
    {
        engine::Handle<VXGameplay::Chunk> chunk(game.CurrentChunk());
        return game.WaitForLevel(chunk);
    }

    GameScreen* Screen() { return game.world->FindObjectOfType<GameScreen>(); }

    std::unique_ptr<testing_support::TempDir> data;
    GameDriver game;
};

// Each kind of attacker, caught in a shipped level: the undrawn first level falls to its
// gunman's shot, the second to the thug's tackle, the sniper level with only its gunman
// stopped to the sniper at the car, and the first level with a spectator stood in the
// President's walk to the crowd.
TEST_F(LossFlowTest, TheRoundNamesWhatGotThePresident)
{
    struct Case
    {
        std::string scene;
        std::vector<int> routes;  // solution routes drawn
        bool spectatorInTheWay;
        LossKind kind;
        bool shot;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"B03", {}, false, LossKind::GUNMAN, true, "Shot by the gunman"},
        {"B04", {}, false, LossKind::THUG, false, "Hit by a thug"},
        {"B01", {1}, false, LossKind::SNIPER, true, "Shot by the sniper"},
        {"B03", {0}, true, LossKind::CROWD, false, "Pushed by the crowd"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.scene + " " + std::string(LossReasonText({c.kind, c.shot})));
        BootAt(c.scene);
        EXPECT_FALSE(Cause()) << "nothing has got him yet";
        if (c.spectatorInTheWay)
        {
            // A spectator moved onto the President's walk, half-way to the car.
            auto* president = game.world->FindObjectOfType<President>();
            auto* spectator = game.world->FindObjectOfType<Spectator>();
            ASSERT_TRUE(president && spectator);
            engine::Vector3 p = president->transform().position();
            spectator->transform().SetPosition({p.x + 0.1f, p.y, p.z + 3.0f});
        }
        if (c.routes.empty())
        {
            // Nothing drawn: the run control has not popped up, so it is pressed where it sits.
            game.Step(30);
            ASSERT_TRUE(game.Click("RunButton"));
        }
        const GameDriver::Result r = Play(SolutionRoutes(c.scene, c.routes));
        ASSERT_TRUE(r.lost) << (r.won ? "won" : "not finished") << " after " << r.frames;
        const LossCause& cause = Cause();
        EXPECT_EQ(cause.kind, c.kind) << LossKindName(cause.kind);
        EXPECT_EQ(cause.shot, c.shot);
        EXPECT_EQ(std::string(LossReasonText(cause)), c.text);
        ASSERT_TRUE(cause.attacker.IsAlive()) << "the attacker is named";
        EXPECT_GT(cause.frame, game.appearFrame);
        EXPECT_LT(engine::Vector3::Distance(cause.attackerPosition, cause.attacker->transform().position()),
                  c.kind == LossKind::THUG || c.kind == LossKind::CROWD ? 3.0f : 0.01f);
    }
}

// A pop-up opened while the round runs stands every character still, however long it stays;
// closed, the round goes on from where it stood and the solution still wins, later by exactly
// the frames the round stood still.
TEST_F(LossFlowTest, APopUpOverTheRunningRoundStandsItStill)
{
    BootAt("B04");
    std::string error;
    auto solution =
        guardline::LoadInputScript(std::string(GUARDLINE_ASSETS_DIR) + "/solutions/B04.json", error);
    ASSERT_TRUE(solution) << error;
    const int runTap = solution->lastFrame;

    guardline::ScriptPlayer player(*solution, guardline::MainCameraProjector());
    bool won = false;
    int token = 0;
    auto onWin = engine::Delegate<void()>::FromCallable(&token, [&won] { won = true; });
    GameplayEvents::LevelComplete.Subscribe(onWin);
    int pausedFrames = 0;
    engine::Handle<VXCore::UI::PopUpBase> popUp;
    for (int i = 0; i < 60 * 30 && !won; ++i)
    {
        const int frame = game.world->clock().frameCount - game.appearFrame;
        player.Feed(frame, game.world->input());
        if (frame == runTap + 40)
        {
            popUp = engine::Handle<VXCore::UI::PopUpBase>(
                VXCore::UI::PopUpBase::ShowPopup<VXUserInterface::PopUpSettings>(
                    VXUserInterface::PopUpSettings::PREFAB_NAME));
            ASSERT_TRUE(popUp.IsAlive());
            game.Step();  // the frame it opened in still ran
            const std::vector<engine::Vector3> before = ActorPositions();
            const double gameTime = game.world->clock().time;
            for (int held = 0; held < 60; ++held)
            {
                game.Step();
                ++pausedFrames;
            }
            EXPECT_EQ(ActorPositions(), before) << "nothing moves behind the pop-up";
            EXPECT_EQ(game.world->clock().time, gameTime);
            EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f) << "the time scale is not the pause";
            popUp->Close();
            while (popUp.IsAlive())
            {
                game.Step();
                ++pausedFrames;
            }
            continue;
        }
        game.Step();
    }
    GameplayEvents::LevelComplete.Unsubscribe(onWin);
    ASSERT_TRUE(won) << "the round goes on after the pop-up closes";
    EXPECT_FALSE(engine::Time::gamePaused());
    const int frames = game.world->clock().frameCount - game.appearFrame;
    EXPECT_EQ(frames, 428 + pausedFrames + 1) << "later by the frames it stood still";
}

// After the win and after a loss, no gun goes off: the armed bodyguard's level and the level
// with everything at once, each won and then watched on the level-complete screen, and the
// first level lost undrawn, watched until the card retries.
TEST_F(LossFlowTest, NobodyFiresOnceTheLevelIsWonOrLost)
{
    int shots = 0;
    for (const std::string scene : {"B06", "QX01"})
    {
        SCOPED_TRACE(scene);
        BootAt(scene);
        shots = 0;
        int token = 0;
        auto onShot = engine::Delegate<void()>::FromCallable(&token, [&shots] { ++shots; });
        ASSERT_TRUE(game.PlaySolution(scene).won);
        GameplayEvents::GunFiredEvent.Subscribe(onShot);
        game.Step(60 * 4);
        GameplayEvents::GunFiredEvent.Unsubscribe(onShot);
        EXPECT_EQ(shots, 0) << "shots after the win";
    }
    BootAt("B03");
    game.Step(30);
    ASSERT_TRUE(game.Click("RunButton"));
    engine::Handle<President> president(game.world->FindObjectOfType<President>());
    ASSERT_GE(game.RunUntil(60 * 20, [&] { return !president->IsAlive(); }), 0);
    shots = 0;
    int token = 0;
    auto onShot = engine::Delegate<void()>::FromCallable(&token, [&shots] { ++shots; });
    GameplayEvents::GunFiredEvent.Subscribe(onShot);
    EXPECT_TRUE(WaitForRetry());
    GameplayEvents::GunFiredEvent.Unsubscribe(onShot);
    EXPECT_EQ(shots, 0) << "shots after the loss";
}

// The second level run with the thug's route right and the gunman's route stopping short: lost
// to the gunman. The retry puts both routes back as they were (and the thug marked), the run
// control is up, and redrawing only the short route from its bodyguard wins. The clear control
// then removes every route.
TEST_F(LossFlowTest, ARetryKeepsTheRoutesAndOneEditWins)
{
    BootAt("B04");
    guardline::InputScript plan = SolutionRoutes("B04", {0, 1});
    // Route 1 ends two points short of the gunman: its release comes on the ground.
    std::vector<guardline::ScriptEvent> shortened;
    int route = -1;
    std::vector<size_t> route1;
    for (size_t i = 0; i < plan.events.size(); ++i)
    {
        const guardline::ScriptEvent& e = plan.events[i];
        if (e.action == engine::PointerAction::Down && e.hasWorld)
            ++route;
        if (route == 1 && e.hasWorld)
            route1.push_back(i);
    }
    ASSERT_GT(route1.size(), 4u);
    plan.events.erase(plan.events.begin() + static_cast<std::ptrdiff_t>(route1[route1.size() - 3]),
                      plan.events.begin() + static_cast<std::ptrdiff_t>(route1.back()));
    plan.events[route1[route1.size() - 3]].action = engine::PointerAction::Up;

    const GameDriver::Result lost = Play(plan);
    ASSERT_TRUE(lost.lost) << (lost.won ? "won" : "not finished");
    EXPECT_EQ(Cause().kind, LossKind::GUNMAN);
    const std::vector<std::vector<engine::Vector3>> ran = Routes();
    ASSERT_EQ(ran.size(), 2u);
    ASSERT_FALSE(ran[0].empty());
    ASSERT_FALSE(ran[1].empty());

    ASSERT_TRUE(WaitForRetry());
    game.Step(2);
    EXPECT_EQ(Routes(), ran) << "every route is back as it was drawn";
    auto bodyguards = game.world->FindObjectsOfType<Bodyguard>();
    EXPECT_TRUE(bodyguards[0]->RouteEndsOnEnemy());
    EXPECT_TRUE(bodyguards[0]->MarkedEnemy() && bodyguards[0]->MarkedEnemy()->IsMarked());
    EXPECT_FALSE(bodyguards[1]->RouteEndsOnEnemy());
    ASSERT_TRUE(game.RunUntil(60, [&] { return Screen() && Screen()->IsRunButtonOnScreen(); }) >= 0)
        << "the run control is up for the kept routes";

    // One edit: the gunman's route redrawn from its bodyguard, then RUN.
    const GameDriver::Result won = Play(SolutionRoutes("B04", {1}));
    EXPECT_TRUE(won.won) << (won.lost ? "lost" : "not finished");

    // The clear control, on the next level: nothing kept there, so it empties the drawn routes.
    engine::Handle<VXGameplay::Chunk> chunk(game.CurrentChunk());
    game.Step();
    ASSERT_TRUE(game.Click("ContinueButton"));
    ASSERT_TRUE(game.WaitForLevel(chunk));
    guardline::InputScript routesOnly = SolutionRoutes(game.CurrentScene(), {0, 1});
    routesOnly.events.erase(std::remove_if(routesOnly.events.begin(), routesOnly.events.end(),
                                           [](const guardline::ScriptEvent& e) { return !e.hasWorld; }),
                            routesOnly.events.end());
    guardline::ScriptPlayer drawer(routesOnly, guardline::MainCameraProjector());
    for (int i = 0; i <= routesOnly.lastFrame; ++i)
    {
        drawer.Feed(game.world->clock().frameCount - game.appearFrame, game.world->input());
        game.Step();
    }
    for (const auto& r : Routes())
        EXPECT_FALSE(r.empty());
    ASSERT_TRUE(game.Click("ClearButton"));
    for (const auto& r : Routes())
        EXPECT_TRUE(r.empty());
    for (auto* e : game.world->FindObjectsOfType<EnemyBase>())
        EXPECT_FALSE(e->IsMarked());
}

// Losses on the first level, nothing drawn: the hint shows no solution route after the first,
// one after the second (the first level has one route: the solution's); the skip offer waits
// for the fourth, and skipping plays the rewarded video and then builds the second level.
TEST_F(LossFlowTest, HelpComesAfterRepeatedLosses)
{
    BootAt("B03");
    FirstMoveHint* hint = game.world->FindObjectOfType<FirstMoveHint>();
    ASSERT_NE(hint, nullptr);
    const auto solution = SolutionRoutes("B03", {0});
    for (int loss = 1; loss <= GameManager::SKIP_AFTER_LOSSES; ++loss)
    {
        SCOPED_TRACE("loss " + std::to_string(loss));
        game.Step(30);
        ASSERT_TRUE(game.Click("RunButton"));
        ASSERT_GE(game.RunUntil(60 * 20, [&] { return Screen() && Screen()->IsLossCardShown(); }), 0);
        EXPECT_EQ(GameManager::Instance()->LossesOnLevel(0), loss);
        const bool offered = Screen()->m_skipButton->activeSelf();
        EXPECT_EQ(offered, loss >= GameManager::SKIP_AFTER_LOSSES);
        if (offered)
            break;
        ASSERT_TRUE(WaitForRetry());
        game.Step(2);
        EXPECT_EQ(hint->ShowingSolutionRoute(), loss >= GameManager::HINT_AFTER_LOSSES);
        if (hint->ShowingSolutionRoute())
        {
            ASSERT_FALSE(hint->HintPath().empty());
            // The hint ends where the solution's route ends: on the gunman.
            const engine::Vector3 end = hint->HintPath().back();
            EXPECT_NEAR(end.x, solution.events[solution.events.size() - 3].world.x, 0.01f);
        }
    }
    // Skip: the video plays (real time), then the next level is built.
    Screen()->Skip();
    auto* video = game.world->FindObjectOfType<VXGameplay::PopUpRewardedVideoStandIn>();
    ASSERT_NE(video, nullptr);
    EXPECT_TRUE(video->IsPlaying());
    EXPECT_TRUE(Screen()->IsLossCardShown()) << "the card waits for the video";
    engine::Handle<VXGameplay::Chunk> chunk(game.CurrentChunk());
    ASSERT_TRUE(game.WaitForLevel(chunk));
    EXPECT_EQ(game.CurrentScene(), VXGameplay::Chunks::SimpleLevels[1]);
    EXPECT_EQ(VXGameplay::GameProgressManager::CurrentLevel(), 1);
}
}  // namespace
