// The debug overlays over a real game. The on-screen analytics listing (--analytics-debug) lists
// the events as they come, and the game under it stays playable (its text covers the screen but
// takes no pointer), so a level's solution still wins. The debug menu (--debug-menu) keeps its
// open button clear of the game's settings button, and its panel, open, leaves the upper part of
// the screen to the game, so that what its switches change (the camera's background, the game's
// UI) can be seen.
#include <gtest/gtest.h>

#include <string>

#include "analytics/pipeline/analytic_debug_provider.h"
#include "app/game_setup.h"
#include "common/world/temp_dir.h"
#include "core/ui/pop_up_settings.h"
#include "debug_menu/menu/debug_pages.h"
#include "debug_menu/menu/register_debug_menu.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_draw_list.h"
#include "integration/game_driver.h"

namespace
{
using integration::GameDriver;
using VXAnalytics::Analytics::AnalyticDebugProvider;

TEST(DebugOverlaysTest, TheAnalyticsListingShowsEventsAndLeavesTheLevelPlayable)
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

// The screen rectangle of a UI object (pixels, origin bottom-left).
engine::Rect ScreenRectOf(engine::GameObject* object)
{
    engine::Canvas::ForceUpdateCanvases();
    auto* rect = object ? dynamic_cast<engine::RectTransform*>(&object->transform()) : nullptr;
    return rect ? rect->ScreenRect() : engine::Rect{};
}

bool Overlap(const engine::Rect& a, const engine::Rect& b)
{
    return a.xMin() < b.xMax() && b.xMin() < a.xMax() && a.yMin() < b.yMax() && b.yMin() < a.yMax();
}

TEST(DebugOverlaysTest, TheDebugMenuLeavesTheGamesControlsAndItsUpperScreenFree)
{
    testing_support::TempDir data;
    GameDriver game;
    ASSERT_TRUE(game.Boot(data.path()));
    engine::GameObject* root = VXDebug::DebugMenu::AddDebugMenu(*game.world);
    ASSERT_NE(root, nullptr);
    ASSERT_TRUE(game.WaitForLevel());
    auto* menu = root->GetComponent<VXDebug::DebugMenu::VorlixDebugMenu>();
    ASSERT_NE(menu, nullptr);

    engine::GameObject* settings = game.world->Find("SettingsButton");
    engine::GameObject* open = menu->MenuButtonVisual();
    ASSERT_NE(settings, nullptr);
    ASSERT_NE(open, nullptr);
    EXPECT_FALSE(Overlap(ScreenRectOf(settings), ScreenRectOf(open)));
    // The settings button still answers a tap.
    ASSERT_TRUE(game.Click("SettingsButton"));
    game.Step(30);
    EXPECT_NE(game.world->FindObjectOfType<VXUserInterface::PopUpSettings>(), nullptr);
    game.world->SendBackPressed();
    game.Step(30);

    menu->OnTogglePressed();
    game.Step();
    ASSERT_TRUE(menu->IsOpen());
    const float screenHeight = static_cast<float>(game.world->input().screenHeight());
    for (const engine::UiDrawItem& item : engine::ui::CollectDrawList(*game.world))
    {
        engine::GameObject* object = item.object.Get();
        if (!object || !object->GetComponentInParent<VXDebug::DebugMenu::VorlixDebugMenu>())
            continue;
        if (object == open || object->transform().IsChildOf(open->transform()))
            continue;
        EXPECT_LE(item.rect.yMax(), screenHeight * 0.62f) << object->name() << " covers the upper screen";
    }
}
}  // namespace
