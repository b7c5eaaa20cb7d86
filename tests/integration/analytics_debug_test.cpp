// The on-screen analytics listing (--analytics-debug) over a real game: it lists the events as
// they come, and the game under it stays playable (its text covers the screen but takes no
// pointer), so a level's solution still wins.
#include <gtest/gtest.h>

#include <string>

#include "analytics/pipeline/analytic_debug_provider.h"
#include "app/game_setup.h"
#include "common/world/temp_dir.h"
#include "engine/ui/graphic.h"
#include "integration/game_driver.h"

namespace
{
using integration::GameDriver;
using VXAnalytics::Analytics::AnalyticDebugProvider;

TEST(AnalyticsDebugTest, TheListingShowsEventsAndLeavesTheLevelPlayable)
{
    testing_support::TempDir data;
    GameDriver game;
    ASSERT_TRUE(game.Boot(data.path(), integration::HEADLESS_SEED, false,
                          [](engine::World& world) { guardline::EnableAnalyticsDebug(world); }));
    ASSERT_TRUE(game.WaitForLevel());
    const GameDriver::Result result = game.PlaySolution(game.CurrentScene());
    AnalyticDebugProvider::EnableOnScreenDebug(false);

    engine::GameObject* listing = game.world->Find(AnalyticDebugProvider::TEXT_OBJECT_NAME);
    ASSERT_NE(listing, nullptr) << "no event reached the listing";
    auto* text = listing->GetComponent<engine::Text>();
    ASSERT_NE(text, nullptr);
    EXPECT_FALSE(text->text().empty());
    EXPECT_FALSE(text->raycastTarget());
    EXPECT_TRUE(result.won) << (result.lost ? "lost" : "not finished") << " under the listing";
}
}  // namespace
