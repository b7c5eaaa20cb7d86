// The on-screen analytics listing: off by default; when on, the events of the last 10 seconds,
// newest first, in the text of "AnalyticsDebug", created under "DebugPopupCanvas" when missing.
#include <gtest/gtest.h>

#include <memory>

#include "analytics/pipeline/analytic_debug_provider.h"
#include "common/world/world_fixture.h"
#include "engine/scene/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace
{
using VXAnalytics::Analytics::AnalyticDebugProvider;
using VXCore::Utils::Value;

class DebugProviderTest : public testing_support::WorldTest
{
protected:
    // The switch is static and outlives each provider, so it is turned off here; otherwise the
    // test of the default would depend on which test ran before it.
    void TearDown() override
    {
        AnalyticDebugProvider::EnableOnScreenDebug(false);
        WorldTest::TearDown();
    }
    // A 1080 x 1920 canvas at half scale.
    engine::GameObject* MakeCanvas()
    {
        engine::GameObject* canvas = world->CreateGameObject(AnalyticDebugProvider::CANVAS_OBJECT_NAME);
        // The plain transform must be swapped before the cast below, whose result is used without
        // a null check.
        canvas->ReplaceTransform(std::make_unique<engine::RectTransform>());
        canvas->AddComponent<engine::Canvas>();
        auto* rect = dynamic_cast<engine::RectTransform*>(&canvas->transform());
        rect->SetSizeDelta({1080, 1920});
        canvas->transform().SetLocalScale({0.5f, 0.5f, 1});
        canvas->transform().SetPosition({540, 960, 0});
        return canvas;
    }
    static void Log(AnalyticDebugProvider& provider, const std::string& name, int level)
    {
        Value::Map parameters{{"level", level}};
        provider.LogEvent(name, &parameters);
    }
};

TEST_F(DebugProviderTest, OffByDefaultItShowsNothing)
{
    MakeCanvas();
    AnalyticDebugProvider provider;
    Log(provider, "level_up", 1);
    // While the switch is off the event is not even kept as text, so nothing is waiting to appear
    // later.
    EXPECT_TRUE(provider.DisplayedText().empty());
    EXPECT_EQ(world->Find(AnalyticDebugProvider::TEXT_OBJECT_NAME), nullptr);
}

TEST_F(DebugProviderTest, ListsTheLastTenSecondsNewestFirstOnTheDebugCanvas)
{
    engine::GameObject* canvas = MakeCanvas();
    AnalyticDebugProvider::EnableOnScreenDebug(true);
    AnalyticDebugProvider provider;
    Log(provider, "first", 1);
    Step(300);  // 5 s
    Log(provider, "second", 2);

    engine::GameObject* shown = world->Find(AnalyticDebugProvider::TEXT_OBJECT_NAME);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->transform().parent(), &canvas->transform());
    auto* text = shown->GetComponent<engine::Text>();
    ASSERT_NE(text, nullptr);
    // Each entry is the event name, ":-", then "name = value" and a line break; the later event
    // stands first.
    EXPECT_EQ(text->text(), "second:- level = 2\nfirst:- level = 1\n");
    EXPECT_EQ(text->fontSize(), AnalyticDebugProvider::FONT_SIZE);
    EXPECT_EQ(text->color(), (engine::Color{0, 0, 0, 1}));
    auto* rect = dynamic_cast<engine::RectTransform*>(&shown->transform());
    ASSERT_NE(rect, nullptr);
    // The text covers the canvas as scaled: 1080 x 0.5 = 540 and 1920 x 0.5 = 960.
    EXPECT_EQ(rect->sizeDelta(), (engine::Vector2{540, 960}));

    // Five more seconds: the first entry has been shown for ten and leaves at the next event.
    Step(301);
    // At 60 frames a second "first" is now 601 frames old, just past ten seconds, while "second"
    // is 301 frames old and stays. The text pointer fetched earlier is read again, so the provider
    // has to update the same component rather than build a new one.
    Log(provider, "third", 3);
    EXPECT_EQ(text->text(), "third:- level = 3\nsecond:- level = 2\n");
}

TEST_F(DebugProviderTest, AnExistingTextElementIsUsedAndWithoutACanvasOnlyTheTextIsKept)
{
    AnalyticDebugProvider::EnableOnScreenDebug(true);
    AnalyticDebugProvider noCanvas;
    // PrintEventOnScreen takes a finished line and adds only the line break, without the ":-" part
    // that LogEvent produces.
    noCanvas.PrintEventOnScreen("alone");
    EXPECT_EQ(noCanvas.DisplayedText(), "alone\n");
    EXPECT_EQ(world->Find(AnalyticDebugProvider::TEXT_OBJECT_NAME), nullptr);

    // There is still no canvas, so text can reach the screen only through this existing object.
    // The second provider starts with an empty list: "alone" belongs to the first one and does not
    // show up here.
    engine::GameObject* own = world->CreateGameObject(AnalyticDebugProvider::TEXT_OBJECT_NAME);
    auto* text = own->AddComponent<engine::Text>();
    AnalyticDebugProvider provider;
    provider.PrintEventOnScreen("START SESSION");
    EXPECT_EQ(text->text(), "START SESSION\n");
}

}  // namespace
