// The feel components in a headless run: the first level won by its solution leaves no effect
// objects behind (shots, shadows, reticles, route caps, canvases), so headless play costs what
// it cost without them; and the first finished route is remembered in the save store, so the
// first-move hint never shows again, across a restart.
#include <gtest/gtest.h>

#include <string>

#include "common/world/temp_dir.h"
#include "game/feel/first_move_hint.h"
#include "integration/game_driver.h"

namespace
{
using integration::GameDriver;

TEST(FeelHeadlessTest, WinningTheFirstLevelMakesNoEffectsAndRemembersTheFirstRoute)
{
    testing_support::TempDir dir;
    GameDriver game;
    ASSERT_TRUE(game.Boot(dir.path()));
    ASSERT_TRUE(game.WaitForLevel());
    EXPECT_FALSE(FirstMoveHint::Done());
    const GameDriver::Result result = game.PlaySolution("B03");
    ASSERT_TRUE(result.won);
    EXPECT_TRUE(FirstMoveHint::Done());
    for (const char* made : {"Tracer", "MuzzleFlash", "ImpactPuff", "BlobShadow", "MarkReticle", "RouteCap",
                             "FeelCanvas", "HintCanvas"})
        EXPECT_EQ(game.world->Find(made), nullptr) << made << " made in a headless run";

    game.Shutdown();
    GameDriver again;
    ASSERT_TRUE(again.Boot(dir.path()));
    EXPECT_TRUE(FirstMoveHint::Done()) << "the finished route was not saved";
}
}  // namespace
