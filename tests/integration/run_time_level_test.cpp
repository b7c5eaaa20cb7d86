// Past the campaign's end the whole game goes on with levels made at run time: a save standing
// at level 61 boots into a proven generated level, "Level 61" on the screen, laid out unlike any
// shipped level, and a level whose proof fails comes from the fallback pool; the saved level
// counter is the game's as before.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "common/world/temp_dir.h"
#include "engine/content/content_cache.h"
#include "engine/ui/graphic.h"
#include "game/levels/chunks.h"
#include "game/levels/level_description.h"
#include "game/levels/run_time_levels.h"
#include "game/progress/game_progress_manager.h"
#include "game/screens/game_screen.h"
#include "integration/game_driver.h"

namespace
{
using integration::GameDriver;
using VXGameplay::RunTimeLevels;

class RunTimeLevelGameTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        game.Shutdown();
        RunTimeLevels::SetProver(nullptr);
        GameplayEvents::ClearAllForTests();
    }

    // Boots over a save that stands at level index `level`.
    void BootAt(int level)
    {
        ASSERT_TRUE(game.Boot(data.path()));
        ASSERT_TRUE(game.WaitForLevel());
        VXGameplay::GameProgressManager::Instance()->OverrideLevel(level);
        game.Shutdown();
        ASSERT_TRUE(game.Boot(data.path()));
        // The level waits for its proof on a worker: give the frames wall time.
        const auto begin = std::chrono::steady_clock::now();
        while (!game.CurrentChunk() && std::chrono::steady_clock::now() - begin < std::chrono::seconds(30))
            game.Step();
        ASSERT_NE(game.CurrentChunk(), nullptr);
        game.appearFrame = game.world->clock().frameCount;
    }

    std::string LevelLabel()
    {
        GameScreen* screen = game.world->FindObjectOfType<GameScreen>();
        if (!screen)
            return {};
        for (engine::Text* text : screen->GetComponentsInChildren<engine::Text>(true))
            if (text->gameObject().name() == "LevelNumber")
                return text->text();
        return {};
    }

    testing_support::TempDir data;
    GameDriver game;
};

TEST_F(RunTimeLevelGameTest, Level61IsAProvenGeneratedLevel)
{
    static std::atomic<int> proofs{0};
    proofs = 0;
    RunTimeLevels::SetProver(
        [](const std::string&, const std::atomic<bool>&) -> std::optional<std::string>
        {
            ++proofs;
            return std::string("{\"frame\": 20, \"pointer\": \"down\", \"screen\": [540, 260]}\n");
        });
    const int campaign = static_cast<int>(VXGameplay::Chunks::SimpleLevels.size());
    ASSERT_EQ(campaign, 60);
    BootAt(campaign);
    EXPECT_EQ(VXGameplay::GameProgressManager::CurrentLevel(), 60);
    EXPECT_EQ(game.CurrentScene(), "Run061");
    EXPECT_EQ(LevelLabel(), "Level 61");
    EXPECT_GE(proofs.load(), 1);
    // Not a shipped scene: made in memory, laid out unlike the campaign's last level.
    EXPECT_FALSE(std::ifstream(std::string(GUARDLINE_ASSETS_DIR) + "/scenes/Run061.json").good());
    RunTimeLevels& levels = game.world->GetSystem<RunTimeLevels>();
    ASSERT_TRUE(levels.LevelOf("Run061"));
    const nlohmann::json level61 = VXGameplay::SceneDocument(*levels.LevelOf("Run061"));
    std::ifstream lastFile(std::string(GUARDLINE_ASSETS_DIR) + "/scenes/" +
                           VXGameplay::Chunks::SimpleLevels.back() + ".json");
    EXPECT_NE(level61, nlohmann::json::parse(lastFile));
    EXPECT_EQ(levels.SolutionOf("Run061").value_or(""),
              "{\"frame\": 20, \"pointer\": \"down\", \"screen\": [540, 260]}\n");
    // The next level's proof runs while this one is played.
    const auto begin = std::chrono::steady_clock::now();
    while (levels.Pending(61) && std::chrono::steady_clock::now() - begin < std::chrono::seconds(30))
        game.Step();
    EXPECT_TRUE(levels.LevelOf("Run062"));
}

TEST_F(RunTimeLevelGameTest, AFailedProofTakesAFallbackLevel)
{
    RunTimeLevels::SetProver([](const std::string&, const std::atomic<bool>&)
                             { return std::optional<std::string>{}; });
    BootAt(64);
    EXPECT_EQ(LevelLabel(), "Level 65");
    const std::string scene = game.CurrentScene();
    EXPECT_EQ(scene.substr(0, 1), "F") << scene;
    // A fallback level is shipped with its solution, which wins it.
    EXPECT_TRUE(game.PlaySolution(scene).won) << scene;
    EXPECT_EQ(VXGameplay::GameProgressManager::CurrentLevel(), 65);
}
}  // namespace
