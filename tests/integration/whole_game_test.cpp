// The whole game booted headless from its first scene and played through the pointer path:
// every shipped level is lost when nothing is drawn (and rebuilt unchanged), then won by its
// solution (and the next level built from the level-complete screen); progress survives a
// restart; and the solutions win the whole run when every replay is moved a few frames.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "common/world/temp_dir.h"
#include "engine/runtime/time.h"
#include "engine/ui/graphic.h"
#include "game/actors/president.h"
#include "game/screens/game_screen.h"
#include "game/screens/other_screens.h"
#include "game/screens/screen_transition.h"
#include "integration/game_driver.h"

namespace
{
using integration::GameDriver;

const std::vector<std::string> SHIPPED = {"B03", "B04", "B05", "B06", "B01", "B02", "QX01"};

class WholeGameTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        game.Shutdown();
        GameplayEvents::ClearAllForTests();
    }

    // The level label of the game screen up now, or "" when it is hidden or there is none.
    std::string LevelLabel()
    {
        GameScreen* screen = game.world->FindObjectOfType<GameScreen>();
        if (!screen)
            return {};
        for (engine::Text* text : screen->GetComponentsInChildren<engine::Text>(true))
            if (text->gameObject().name() == "LevelNumber")
                return text->gameObject().activeInHierarchy() ? text->text() : std::string();
        return {};
    }
    // Frames until the label reads `expected` (the replacing screen may come a few frames later).
    bool WaitForLabel(const std::string& expected)
    {
        return game.RunUntil(120, [&] { return LevelLabel() == expected; }) >= 0 || LevelLabel() == expected;
    }

    testing_support::TempDir data;
    GameDriver game;
};

// Counts a notification and notes the game time of the frame it arrived in.
struct Recorder
{
    int count = 0;
    double time = 0;
    void Hit()
    {
        ++count;
        time = engine::Time::time();
    }
};

TEST_F(WholeGameTest, EveryLevelIsLostUndrawnThenWonByItsSolution)
{
    ASSERT_TRUE(game.Boot(data.path()));
    ASSERT_TRUE(game.WaitForLevel());
    Recorder gameOver, restarted;
    auto onGameOver = engine::Delegate<void()>::FromCallable(&gameOver, [&] { gameOver.Hit(); });
    auto onRestart = engine::Delegate<void()>::FromCallable(&restarted, [&] { restarted.Hit(); });
    GameplayEvents::GameOver.Subscribe(onGameOver);
    GameplayEvents::RestartedGame.Subscribe(onRestart);

    for (size_t level = 0; level < SHIPPED.size(); ++level)
    {
        SCOPED_TRACE("level " + std::to_string(level + 1) + " (" + SHIPPED[level] + ")");
        ASSERT_EQ(game.CurrentScene(), SHIPPED[level]);
        ASSERT_EQ(VXGameplay::GameProgressManager::CurrentLevel(), static_cast<int>(level));
        EXPECT_TRUE(WaitForLabel("Level " + std::to_string(level + 1)));

        // (a) Nothing drawn: run, the President dies, the loss is announced 0.65 s later.
        gameOver = {};
        restarted = {};
        engine::Handle<VXGameplay::Chunk> chunk(game.CurrentChunk());
        game.Step(30);
        ASSERT_TRUE(game.Click("RunButton"));
        President* president = game.world->FindObjectOfType<President>();
        ASSERT_NE(president, nullptr);
        engine::Handle<President> presidentHandle(president);
        double deathTime = -1;
        const int died =
            game.RunUntil(60 * 30,
                          [&]
                          {
                              if (presidentHandle.IsAlive() && !presidentHandle->IsAlive() && deathTime < 0)
                                  deathTime = game.world->clock().time;
                              return gameOver.count > 0;
                          });
        ASSERT_GE(died, 0) << "no GameOver after running an undrawn level";
        ASSERT_GE(deathTime, 0.0);
        // Both are the game time at the start of their frame; the wait ends in the first
        // frame at which 0.65 s have passed.
        EXPECT_GE(gameOver.time - deathTime, 0.65 - 1e-4);
        EXPECT_LT(gameOver.time - deathTime, 0.65 + 1.0 / 60 + 1e-4);
        EXPECT_EQ(restarted.count, 0) << "the rebuild waits for the screen transition";
        EXPECT_TRUE(LevelLabel().empty()) << "the label hides on a loss";
        GameScreen* lostOn = game.world->FindObjectOfType<GameScreen>();
        ASSERT_NE(lostOn, nullptr);
        EXPECT_TRUE(lostOn->IsLossCardShown()) << "the loss card names what got him";

        // The transition rebuilds the same level; progress has not moved.
        ASSERT_TRUE(game.WaitForLevel(chunk)) << "the level was not rebuilt after the loss";
        EXPECT_EQ(restarted.count, 1);
        EXPECT_EQ(game.CurrentScene(), SHIPPED[level]);
        EXPECT_EQ(VXGameplay::GameProgressManager::CurrentLevel(), static_cast<int>(level));
        EXPECT_EQ(gameOver.count, 1) << "one death, one announcement";
        EXPECT_TRUE(WaitForLabel("Level " + std::to_string(level + 1)))
            << "a fresh game screen shows the level";

        // (b) The solution wins it.
        const GameDriver::Result r = game.PlaySolution(SHIPPED[level]);
        ASSERT_TRUE(r.won) << (r.lost ? "lost" : "not finished") << " after " << r.frames << " frames";
        EXPECT_EQ(VXGameplay::GameProgressManager::CurrentLevel(), static_cast<int>(level) + 1);
        game.Step();
        LevelCompleteScreen* complete = game.world->FindObjectOfType<LevelCompleteScreen>();
        ASSERT_NE(complete, nullptr) << "the level-complete screen is up";
        EXPECT_TRUE(complete->gameObject().activeInHierarchy());
        EXPECT_EQ(game.world->FindObjectOfType<GameScreen>(), nullptr) << "it replaced the game screen";

        // Its continue control builds the next level (after the last one: the looped levels).
        chunk = engine::Handle<VXGameplay::Chunk>(game.CurrentChunk());
        restarted = {};
        ASSERT_TRUE(game.Click("ContinueButton"));
        ASSERT_TRUE(game.WaitForLevel(chunk)) << "the next level was not built";
        EXPECT_EQ(restarted.count, 1);
        game.Step(2);
        EXPECT_EQ(game.world->FindObjectOfType<LevelCompleteScreen>(), nullptr);
    }
    // Play goes on past the list: level 8 repeats the fifth simple level.
    EXPECT_EQ(game.CurrentScene(), "B01");
    EXPECT_EQ(VXGameplay::GameProgressManager::CurrentLevel(), 7);
    GameplayEvents::GameOver.Unsubscribe(onGameOver);
    GameplayEvents::RestartedGame.Unsubscribe(onRestart);
}

TEST_F(WholeGameTest, ProgressSurvivesARestart)
{
    ASSERT_TRUE(game.Boot(data.path()));
    ASSERT_TRUE(game.WaitForLevel());
    for (int level = 0; level < 2; ++level)
    {
        const GameDriver::Result r = game.PlaySolution(game.CurrentScene());
        ASSERT_TRUE(r.won) << "level " << level + 1;
        engine::Handle<VXGameplay::Chunk> chunk(game.CurrentChunk());
        game.Step();
        ASSERT_TRUE(game.Click("ContinueButton"));
        ASSERT_TRUE(game.WaitForLevel(chunk));
    }
    ASSERT_EQ(VXGameplay::GameProgressManager::CurrentLevel(), 2);

    game.Shutdown();
    ASSERT_TRUE(game.Boot(data.path()));
    ASSERT_TRUE(game.WaitForLevel());
    EXPECT_EQ(VXGameplay::GameProgressManager::CurrentLevel(), 2);
    EXPECT_EQ(game.CurrentScene(), "B05");
    EXPECT_TRUE(WaitForLabel("Level 3")) << "label: \"" << LevelLabel() << "\"";
    EXPECT_TRUE(game.PlaySolution("B05").won) << "the restarted game plays on";
}

// The whole run of shipped levels, every solution replayed `shift` frames late (early when
// negative) under a start-up seed: each level is won, so no solution hangs on one exact frame or
// on the crowd's random looks and idles, whatever state the earlier levels left the generator in.
class ShiftedRun : public WholeGameTest, public ::testing::WithParamInterface<std::tuple<uint32_t, int>>
{
};

TEST_P(ShiftedRun, WinsEveryLevel)
{
    const auto [seed, shift] = GetParam();
    ASSERT_TRUE(game.Boot(data.path(), seed));
    ASSERT_TRUE(game.WaitForLevel());
    for (size_t level = 0; level < SHIPPED.size(); ++level)
    {
        ASSERT_EQ(game.CurrentScene(), SHIPPED[level]);
        const GameDriver::Result r = game.PlaySolution(SHIPPED[level], shift);
        ASSERT_TRUE(r.won) << "level " << level + 1 << " (" << SHIPPED[level] << ") shifted " << shift << ": "
                           << (r.lost ? "lost" : "not finished") << " after " << r.frames << " frames";
        engine::Handle<VXGameplay::Chunk> chunk(game.CurrentChunk());
        game.Step();
        ASSERT_TRUE(game.Click("ContinueButton"));
        ASSERT_TRUE(game.WaitForLevel(chunk));
    }
}

// The headless default and two seeds such as the window host draws from the clock.
INSTANTIATE_TEST_SUITE_P(Shifts, ShiftedRun,
                         ::testing::Combine(::testing::Values(integration::HEADLESS_SEED, 1767225600u, 4242u),
                                            ::testing::Range(-4, 5)),
                         [](const ::testing::TestParamInfo<std::tuple<uint32_t, int>>& p)
                         {
                             const int shift = std::get<1>(p.param);
                             return "seed" + std::to_string(std::get<0>(p.param)) +
                                    (shift < 0 ? "_early" + std::to_string(-shift)
                                               : "_late" + std::to_string(shift));
                         });
}  // namespace
