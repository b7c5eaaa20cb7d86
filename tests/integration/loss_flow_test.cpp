// Losing a level in the whole game, booted headless from its first scene: what got the
// President is named by the round controller for every kind of attacker.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "common/world/temp_dir.h"
#include "game/actors/president.h"
#include "game/actors/spectator.h"
#include "game/round/game_manager.h"
#include "integration/game_driver.h"

namespace
{
using integration::GameDriver;

// The shipped levels in play order.
const std::vector<std::string> SHIPPED = {"B03", "B04", "B05", "B06", "B01", "B02", "QX01"};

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
            ASSERT_LT(played, SHIPPED.size()) << scene << " is not a shipped level";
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
        guardline::ScriptPlayer player(script, guardline::MainCameraProjector());
        GameDriver::Result r;
        int token = 0;
        auto onWin = engine::Delegate<void()>::FromCallable(&token, [&r] { r.won = true; });
        auto onLoss = engine::Delegate<void()>::FromCallable(&token + 1, [&r] { r.lost = true; });
        GameplayEvents::LevelComplete.Subscribe(onWin);
        GameplayEvents::GameOver.Subscribe(onLoss);
        for (int i = 0; i < maxFrames && !r.won && !r.lost; ++i)
        {
            player.Feed(game.world->clock().frameCount - game.appearFrame, game.world->input());
            game.Step();
        }
        GameplayEvents::LevelComplete.Unsubscribe(onWin);
        GameplayEvents::GameOver.Unsubscribe(onLoss);
        r.frames = game.world->clock().frameCount - game.appearFrame;
        return r;
    }

    const LossCause& Cause() { return GameManager::Instance()->LossCauseOfAttempt(); }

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
}  // namespace
