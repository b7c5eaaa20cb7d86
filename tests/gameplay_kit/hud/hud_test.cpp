// HUD widgets: the coin and resource counters counting to each new balance with haptic ticks,
// the timer's formats, count-down end and actions in both directions, and palettes per level.
#include <gtest/gtest.h>

#include "common/kit/kit_test_support.h"
#include "engine/setup/engine_setup.h"
#include "gameplay_kit/economy/resources_manager.h"
#include "gameplay_kit/economy/simple_bank.h"
#include "gameplay_kit/hud/counter_widgets.h"
#include "gameplay_kit/hud/register_hud.h"
#include "gameplay_kit/hud/simple_palette_manager.h"
#include "gameplay_kit/hud/timer_widget.h"

namespace
{
using VXGameplay::CoinWidget;
using VXGameplay::ResourcesManager;
using VXGameplay::ResourcesWidget;
using VXGameplay::SimpleBank;
using VXGameplay::TimerWidget;

// Stands in for the device's haptics: it keeps the type of each Trigger in call order and drops
// bursts. It reports itself as supported and enabled, so a widget that asks first still sends its
// ticks.
class RecordingHaptics : public VXCore::HapticsAccess
{
public:
    std::vector<int> triggered;
    void Trigger(int type) override { triggered.push_back(type); }
    void TriggerBurst(int, float, int, bool) override {}
    bool GetSupported() const override { return true; }
    bool GetEnabled() const override { return true; }
    void SetEnabled(bool) override {}
};

class HudTest : public kit_test::KitWorldTest
{
protected:
    // The engine and HUD types are registered before the base sets up the world, and the recorder
    // is handed over only after Boot, so each test starts with an empty tick list.
    void SetUp() override
    {
        engine::RegisterEngineTypes();
        VXGameplay::RegisterHudTypes();
        KitWorldTest::SetUp();
        Boot();
        auto access = std::make_unique<RecordingHaptics>();
        // Taken before the move below, which leaves `access` empty. The fixture only borrows the
        // recorder from then on and must not delete it.
        haptics = access.get();
        VXCore::Nexum::InitialiseHapticsNexum(std::move(access));
    }
    // The bank, the resources manager and their change events are statics that outlive a test's
    // world. Without this, balances would carry over, and listeners left by one test's widgets
    // could be called in the next.
    void ClearStatics() override
    {
        KitWorldTest::ClearStatics();
        SimpleBank::ResetForTests();
        ResourcesManager::ResetForTests();
        SimpleBank::MoneyValueChanged.Clear();
        ResourcesManager::ResourceValueChanged.Clear();
    }
    engine::Text* MakeText(const std::string& name)
    {
        return world->CreateGameObject(name)->AddComponent<engine::Text>();
    }
    // Runs frames until the caption holds `until` (or a limit), recording each new caption.
    std::vector<std::string> Captions(engine::Text* caption, const std::string& until, int limit = 600)
    {
        // The list starts with the caption as it stands, so `seen.back()` is valid from the first
        // check. A caption that already equals `until` returns without running a frame, and
        // running into the limit is not a failure here: the caller has to check the last entry.
        std::vector<std::string> seen{caption->text()};
        for (int i = 0; i < limit && seen.back() != until; ++i)
        {
            Step();
            if (caption->text() != seen.back())
                seen.push_back(caption->text());
        }
        return seen;
    }
    TimerWidget* MakeTimer(TimerWidget::Format format, std::vector<int> actionTimes = {})
    {
        // The object stays inactive until the format, display and actions are set, so the timer
        // becomes active with all of them in place.
        engine::GameObject* object = world->CreateGameObject("Timer");
        object->SetActive(false);
        auto* timer = object->AddComponent<TimerWidget>();
        timer->m_displayFormat = format;
        timer->SetDisplay(MakeText("TimerCaption"));
        for (int t : actionTimes)
        {
            VXGameplay::TimeAction action;
            action.time = t;
            // `t` is captured by value because the loop variable is gone by the time the action
            // runs. Each entry pairs the configured second with the timer's own ActionTime, so a
            // test sees both the order and the moment of firing.
            action.action.AddListener(std::function<void()>(
                [this, t] {
                    fired.push_back({t, TimerWidget::ActionTime()});
                }));
            timer->m_timeActions.push_back(std::move(action));
        }
        object->SetActive(true);
        return timer;
    }
    RecordingHaptics* haptics = nullptr;
    std::vector<std::pair<int, int>> fired;  // action time, ActionTime when it ran
};

TEST_F(HudTest, CoinCounterCountsToEachNewBalanceWithHapticTicks)
{
    // The money arrives before the widget exists, so the first caption has to come from reading
    // the balance, not from a change event.
    SimpleBank::Instance()->AddMoney(100);
    auto* coins = world->CreateGameObject("Coins")->AddComponent<CoinWidget>();
    coins->m_currentMoney = engine::Handle<engine::Text>(MakeText("CoinCaption"));
    coins->m_currencyPrefix = "$";
    coins->m_hapticsEnabled = true;
    Step();
    EXPECT_EQ(coins->m_currentMoney->text(), "$100");
    SimpleBank::Instance()->AddMoney(80);
    // Each step covers a quarter of the distance left, rounded down but at least 1: 80 left gives
    // 20 ($120), 60 gives 15 ($135), 45 gives 11 ($146). From 3 left the quarter rounds to 0, so
    // the minimum of 1 carries the count to the end.
    const std::vector<std::string> expected = {"$100", "$120", "$135", "$146", "$154", "$160",
                                               "$165", "$168", "$171", "$173", "$174", "$175",
                                               "$176", "$177", "$178", "$179", "$180"};
    EXPECT_EQ(Captions(coins->m_currentMoney.Get(), "$180"), expected);
    EXPECT_FALSE(haptics->triggered.empty());
    EXPECT_EQ(haptics->triggered.front(), 1) << "LIGHT ticks";
    const size_t ticks = haptics->triggered.size();
    Step(30);
    EXPECT_EQ(haptics->triggered.size(), ticks) << "no ticks once the count is over";

    // A change during a count completes the count at once and counts from there.
    SimpleBank::Instance()->AddMoney(820);  // towards 1000
    // Four frames leave the count somewhere between 180 and 1000, which the next change needs in
    // order to interrupt it.
    Step(4);
    EXPECT_NE(coins->FollowValue(), 180);
    SimpleBank::Instance()->OverrideMoney(40);
    // No frame runs between the override and this check, so the jump to the old target of 1000
    // happens inside the change itself. The count then runs downwards to 40.
    EXPECT_EQ(coins->FollowValue(), 1000);
    EXPECT_EQ(Captions(coins->m_currentMoney.Get(), "$40").back(), "$40");
}

TEST_F(HudTest, ResourceCounterFollowsOnlyItsResourceWithGrouping)
{
    ResourcesManager* resources = ResourcesManager::Instance();
    resources->RegisterResource("gems");
    resources->RegisterResource("wood");
    resources->Add("gems", 1200);
    auto* widget = world->CreateGameObject("Gems")->AddComponent<ResourcesWidget>();
    // Fields set after creation: the widget reads its resource again.
    widget->m_resource = "gems";
    widget->m_currentValue = engine::Handle<engine::Text>(MakeText("GemCaption"));
    widget->m_resourceSuffix = " gems";
    // The caption is checked with no frame in between, so Init has to write the text itself.
    widget->Init();
    EXPECT_EQ(widget->m_currentValue->text(), "1,200 gems");
    // A change to another resource must leave this widget's value alone, even after several
    // frames.
    resources->Add("wood", 5);
    Step(10);
    EXPECT_EQ(widget->Value(), 1200);
    resources->Add("gems", 1234567 - 1200);
    const auto seen = Captions(widget->m_currentValue.Get(), "1,234,567 gems", 2000);
    EXPECT_EQ(seen.back(), "1,234,567 gems");
    EXPECT_GT(seen.size(), 10u) << "it counts rather than jumps";
    // The edges of grouping: no comma up to three digits, and none straight after a minus sign.
    // INT64_MIN has no positive counterpart in int64_t, so simply negating the value before
    // formatting would overflow.
    const std::pair<int64_t, const char*> grouping[] = {{0, "0"},
                                                        {999, "999"},
                                                        {1000, "1,000"},
                                                        {-1234, "-1,234"},
                                                        {INT64_MIN, "-9,223,372,036,854,775,808"}};
    for (const auto& [value, text] : grouping)
        EXPECT_EQ(VXGameplay::FormatGrouped(value), text);
}

TEST_F(HudTest, CountersTakeTheSingularSuffixAfterOne)
{
    ResourcesManager::Instance()->RegisterResource("gems");
    auto* gems = world->CreateGameObject("Gems")->AddComponent<ResourcesWidget>();
    gems->m_resource = "gems";
    gems->m_currentValue = engine::Handle<engine::Text>(MakeText("GemCaption"));
    gems->m_resourceSuffix = " gems";
    auto* coins = world->CreateGameObject("Coins")->AddComponent<CoinWidget>();
    coins->m_currentMoney = engine::Handle<engine::Text>(MakeText("CoinCaption"));
    coins->m_currencySuffix = " coins";
    coins->m_currencySuffixSingular = " coin";
    struct Case
    {
        int64_t value;
        const char* singular;  // the resource counter's singular suffix
        const char* gems;
        const char* coins;
    };
    // The singular goes by the whole value being 1 or -1, not by its last digit, so 1001 stays
    // plural. Only the resource counter groups thousands, hence "1,001 gems" beside "1001 coins".
    const Case cases[] = {
        {0, " gem", "0 gems", "0 coins"},
        {1, " gem", "1 gem", "1 coin"},
        {-1, " gem", "-1 gem", "-1 coin"},
        {2, " gem", "2 gems", "2 coins"},
        {1001, " gem", "1,001 gems", "1001 coins"},
        {1, "", "1 gems", "1 coin"},  // no singular form: the plural suffix throughout
    };
    for (const Case& c : cases)
    {
        gems->m_resourceSuffixSingular = c.singular;
        // Set before SetValue because the caption is read straight after that call, with no frame
        // to refresh it.
        gems->SetValue(c.value, false);
        coins->SetValue(c.value, false);
        EXPECT_EQ(gems->m_currentValue->text(), c.gems);
        EXPECT_EQ(coins->m_currentMoney->text(), c.coins);
    }
}

TEST_F(HudTest, TimerFormats)
{
    struct Case
    {
        TimerWidget::Format format;
        float time;
        const char* caption;
    };
    // Fractions are cut off, not rounded: 125.5 is 2 minutes and 5 seconds, and 59.9 stays at
    // "00:59". SECONDS_PLUS_1 adds one after the cut, so 125 becomes 126.
    const Case cases[] = {{TimerWidget::Format::MINUTES_SECONDS, 125.5f, "02:05"},
                          {TimerWidget::Format::MINUTES_SECONDS, 59.9f, "00:59"},
                          {TimerWidget::Format::SECONDS, 125.5f, "125"},
                          {TimerWidget::Format::SECONDS_PLUS_1, 125.5f, "126"}};
    for (const Case& c : cases)
    {
        TimerWidget* timer = MakeTimer(c.format);
        timer->m_timer = c.time;
        EXPECT_EQ(timer->FormatTime(), c.caption);
        world->Destroy(&timer->gameObject());
    }
}

TEST_F(HudTest, CountDownShowsEachSecondAndFinishesOnce)
{
    TimerWidget* timer = MakeTimer(TimerWidget::Format::SECONDS_PLUS_1);
    int finished = 0;
    timer->StartCountDown(3.5f, [&] { ++finished; });
    // One frame lets the timer write its first caption; otherwise the recorded list would begin
    // with the text from before the count-down.
    Step();
    std::vector<std::string> seen =
        Captions(world->Find("TimerCaption")->GetComponent<engine::Text>(), "", 300);
    // 3.5 is cut to 3 and shown as 4, and the last part of a second shows 1, so this format never
    // displays 0.
    EXPECT_EQ(seen, (std::vector<std::string>{"4", "3", "2", "1"}));
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(timer->IsRunning());
    // The time rests at exactly 0 although the last frame may pass the end.
    EXPECT_EQ(timer->GetTime(), 0.0f);

    // A negative duration is reported and ends at once.
    m_errors->clear();
    // Restarts the timer that has just finished, with the same counter, so 2 means one more call.
    timer->StartCountDown(-2.0f, [&] { ++finished; });
    Step();
    EXPECT_TRUE(HasError("count-down of -2"));
    EXPECT_EQ(finished, 2);
}

TEST_F(HudTest, ActionsFireAtTheirSecondsInBothDirections)
{
    TimerWidget* down = MakeTimer(TimerWidget::Format::SECONDS, {5, 10});
    down->StartCountDown(12.0f);
    Step(60 * 13);
    // The actions were added as 5 then 10 but fire in the order the clock reaches them.
    EXPECT_EQ(fired, (std::vector<std::pair<int, int>>{{10, 10}, {5, 5}}));

    // Counting up, each new second fires the largest action left whose time is not below it.
    fired.clear();
    TimerWidget* up = MakeTimer(TimerWidget::Format::SECONDS, {1, 3, 0});
    up->StartTimer();
    Step(60 * 5);
    // At second 0 the largest time not below it is 3, so that action fires first. At second 1 the
    // choice is between 1 and 0, and 1 fires. From second 2 on, the remaining 0 is below the clock
    // and stays in the list, while fired actions are removed.
    EXPECT_EQ(fired, (std::vector<std::pair<int, int>>{{3, 0}, {1, 1}}));
    EXPECT_EQ(up->m_timeActions.size(), 1u);
}

TEST_F(HudTest, LevelsCycleThroughThePalettes)
{
    auto* palettes = world->CreateGameObject("Palettes")->AddComponent<VXGameplay::SimplePaletteManager>();
    EXPECT_EQ(palettes->GetPaletteForLevel(0), nullptr);
    EXPECT_TRUE(HasError("no palette for level 0"));
    for (int i = 0; i < 3; ++i)
        palettes->m_palettes.push_back(std::make_shared<VXGameplay::SimplePaletteScriptable>());
    // Levels wrap round the list: with three palettes, level 7 gives 7 % 3 = 1. A negative level
    // does not wrap but gives null, as an empty list does.
    EXPECT_EQ(palettes->GetPaletteForLevel(7), palettes->m_palettes[1]);
    EXPECT_EQ(palettes->GetPaletteForLevel(2), palettes->m_palettes[2]);
    EXPECT_EQ(palettes->GetPaletteForLevel(-1), nullptr);
}
}  // namespace
