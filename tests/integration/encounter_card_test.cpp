// The first-encounter cards in the whole game: a level that introduces a threat shows its card
// while the player plans, until the run control is pressed; the card is saved as seen, so it
// never comes back, not on a retry, not after a restart, and levels that introduce nothing show
// none.
#include "game/campaign/encounter_card.h"

#include <gtest/gtest.h>

#include <string>

#include "common/world/temp_dir.h"
#include "game/campaign/campaign_catalogue.h"
#include "game/levels/chunks.h"
#include "game/save/game_buckets.h"
#include "game/save/vorlix.h"
#include "integration/game_driver.h"

namespace
{
using integration::GameDriver;

class EncounterCardTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        game.Shutdown();
        GameplayEvents::ClearAllForTests();
    }
    EncounterCard* Card() { return game.world->FindObjectOfType<EncounterCard>(); }

    // Wins the level on the ground and waits for the next one.
    void WinAndMoveOn()
    {
        ASSERT_TRUE(game.PlaySolution(game.CurrentScene()).won) << game.CurrentScene();
        engine::Handle<VXGameplay::Chunk> chunk(game.CurrentChunk());
        game.Step();
        ASSERT_TRUE(game.Click("ContinueButton"));
        ASSERT_TRUE(game.WaitForLevel(chunk));
    }

    testing_support::TempDir data;
    GameDriver game;
};

TEST_F(EncounterCardTest, EachCardShowsOncePerPlayer)
{
    ASSERT_TRUE(game.Boot(data.path()));
    ASSERT_TRUE(game.WaitForLevel());
    ASSERT_NE(Card(), nullptr) << "the card sits in the persistent scene";
    ASSERT_EQ(VXGameplay::Chunks::SimpleLevels[0], "B03");
    // Level 1 brings in the gunman: his card is up while the player plans, and saved at once.
    EXPECT_EQ(Card()->ShownThreat(), Threat::GUNMAN);
    EXPECT_NE(Card()->ShownLine().find("Gunmen"), std::string::npos) << Card()->ShownLine();
    EXPECT_TRUE(EncounterCard::Seen(Threat::GUNMAN));
    EXPECT_FALSE(EncounterCard::Seen(Threat::THUG));
    EXPECT_EQ(Vorlix::GetString(BucketGameplay::ENCOUNTER_CARDS_SEEN), "GUNMAN");

    // Lost (the run control pressed with nothing drawn but a tap): the retry shows no card.
    const std::string scene = game.CurrentScene();
    engine::Handle<VXGameplay::Chunk> chunk(game.CurrentChunk());
    std::string error;
    const auto tapAndRun =
        guardline::ParseInputScript(R"({"frame": 20, "pointer": "down", "world": [4.5, 1.0, 3.5]}
{"frame": 22, "pointer": "up", "world": [4.5, 1.0, 3.5]}
{"frame": 40, "pointer": "down", "screen": [540, 260]}
{"frame": 42, "pointer": "up", "screen": [540, 260]}
)",
                                    "tap", error);
    ASSERT_TRUE(tapAndRun) << error;
    guardline::ScriptPlayer player(*tapAndRun, guardline::MainCameraProjector());
    for (int frame = 0; frame < 60 && Card()->Shown(); ++frame)
    {
        player.Feed(frame, game.world->input());
        game.Step();
    }
    EXPECT_FALSE(Card()->Shown()) << "the run control puts the card away";
    ASSERT_TRUE(game.WaitForLevel(chunk));
    EXPECT_EQ(game.CurrentScene(), scene) << "the same level again";
    EXPECT_FALSE(Card()->Shown());
    EXPECT_EQ(Card()->ShownCount(), 1);

    // Level 2 brings in nothing; level 3 the thug.
    WinAndMoveOn();
    EXPECT_FALSE(Card()->Shown()) << game.CurrentScene();
    WinAndMoveOn();
    EXPECT_EQ(Card()->ShownThreat(), Threat::THUG) << game.CurrentScene();
    EXPECT_EQ(Vorlix::GetString(BucketGameplay::ENCOUNTER_CARDS_SEEN), "GUNMAN,THUG");

    // A restart on the thug's level: it was seen, so no card.
    game.Shutdown();
    ASSERT_TRUE(game.Boot(data.path()));
    ASSERT_TRUE(game.WaitForLevel());
    EXPECT_EQ(game.CurrentScene(), VXGameplay::Chunks::SimpleLevels[2]);
    EXPECT_FALSE(Card()->Shown());
    EXPECT_EQ(Card()->ShownCount(), 0);
    EXPECT_TRUE(EncounterCard::Seen(Threat::THUG));
}
}  // namespace
