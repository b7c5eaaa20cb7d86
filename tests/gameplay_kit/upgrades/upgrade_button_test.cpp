// The upgrade button built from its shipped template: its look and interactable state against
// the balance and the cap, a press that pays and upgrades, the hint arrow's counters, and a
// button naming an upgrade that does not exist.
#include "gameplay_kit/upgrades/upgrade_button.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>
#include <random>
#include <string>

#include "common/world/save_watch.h"
#include "common/world/stored_bucket.h"
#include "engine/animation/animator.h"
#include "engine/content/resources.h"
#include "upgrades_fixture.h"

namespace
{
using VXGameplay::UpgradeButton;
using VXGameplay::UpgradeLevelCap;

// Puts real buttons from the shipped prefab into the world and reads their look back through the
// animator, the captions and the hint arrow.
class UpgradeButtonTest : public kit_test::UpgradesTest
{
protected:
    // A button for `type` from the shipped template, created (Awake) and started (Start).
    UpgradeButton* MakeButton(const std::string& type)
    {
        engine::GameObject* holder = world->CreateGameObject("Holder");
        // An inactive parent keeps the new button asleep, so m_type is set before Awake reads it.
        // Activating the holder wakes the button, and the frame after that starts it.
        holder->SetActive(false);
        engine::GameObject* object =
            engine::Resources::Load("Prefabs/Kit/UpgradeButton")->Instantiate(&holder->transform());
        UpgradeButton* button = object->GetComponent<UpgradeButton>();
        button->m_type = type;
        holder->SetActive(true);
        Step();
        return button;
    }
    static std::string State(UpgradeButton* button)
    {
        // The animator reports its state on layer 0 as a hash, so the known names are hashed and
        // compared. A state outside the list comes back as "?", which fails a comparison readably.
        const int hash =
            button->gameObject().GetComponent<engine::Animator>()->GetCurrentStateInfo(0).shortNameHash;
        for (const char* name : {"Default", "Disabled", "Max", "Press"})
            if (engine::Animator::StringToHash(name) == hash)
                return name;
        return "?";
    }
    static bool Interactable(UpgradeButton* button) { return button->m_button.Get()->interactable(); }
    static std::string Caption(const engine::Handle<engine::Text>& text) { return text.Get()->text(); }
    static bool ArrowShown(UpgradeButton* button) { return button->m_FTUEUpgradeArrow.Get()->activeSelf(); }
};

TEST_F(UpgradeButtonTest, TheLookFollowsTheBalanceAndTheCap)
{
    // Cost 100 + 50 per level, hard cap at level 2.
    Upgrades()->Register("speed", Linear(100, 50, 1, 0.5f, UpgradeLevelCap{true, false, 2}), 0);
    Bank()->OverrideMoney(99);
    UpgradeButton* button = MakeButton("speed");
    // The level is stored from 0 but shown from 1, so a fresh upgrade reads "Level 1".
    EXPECT_EQ(Caption(button->m_name), "Display 100");
    EXPECT_EQ(Caption(button->m_level), "Level 1");
    EXPECT_EQ(Caption(button->m_cost), "$100");
    EXPECT_EQ(Caption(button->m_value), "1s");

    struct Case
    {
        int64_t balance;
        const char* state;
        bool interactable;
    };
    // 99 is one coin short and 100 is the exact price, which must be enough. The last row goes
    // back to 0 to show that an enabled button can be disabled again.
    const Case cases[] = {
        {99, "Disabled", false}, {100, "Default", true}, {5000, "Default", true}, {0, "Disabled", false}};
    for (const Case& c : cases)
    {
        Bank()->OverrideMoney(c.balance);  // every balance change refreshes the button
        Step();
        EXPECT_EQ(State(button), c.state) << c.balance;
        EXPECT_EQ(Interactable(button), c.interactable) << c.balance;
    }

    // The first press pays 100 and leaves 900 with the price now 150; the second pays 150, leaves
    // 750 and reaches the cap at level 2.
    Bank()->OverrideMoney(1000);
    button->OnPressed();
    EXPECT_EQ(Bank()->Money(), 900);
    EXPECT_EQ(Caption(button->m_level), "Level 2");
    EXPECT_EQ(Caption(button->m_cost), "$150");
    button->OnPressed();
    EXPECT_EQ(Bank()->Money(), 750);
    EXPECT_EQ(Upgrades()->GetLevel("speed"), 2);
    // Gives the animator time to finish its transitions before the resting state is read.
    Step(30);
    EXPECT_EQ(State(button), "Max");
    EXPECT_FALSE(Interactable(button));
    // At the cap a press takes nothing.
    button->OnPressed();
    EXPECT_EQ(Bank()->Money(), 750);
    EXPECT_EQ(Upgrades()->GetLevel("speed"), 2);
}

TEST_F(UpgradeButtonTest, APressPaysUpgradesAndReports)
{
    Upgrades()->Register("Speed.Boost", Linear(150, 10, 1, 1), 0);
    Bank()->OverrideMoney(1000);
    UpgradeButton* button = MakeButton("Speed.Boost");
    // Drops the records made while setting up, so the counts below belong to the press alone.
    analytics->records.clear();
    button->OnPressed();
    EXPECT_EQ(Bank()->Money(), 850);
    EXPECT_EQ(Upgrades()->GetLevel("Speed.Boost"), 1);
    ASSERT_EQ(analytics->events.size(), 1u);
    EXPECT_EQ(analytics->events[0].name, "upgrade_pressed");
    // The event carries the name in lower case with an underscore for the dot, while the saved
    // purchase flag below uses the name as registered. The reported cost is the 150 just paid, not
    // the next price of 160.
    EXPECT_EQ(analytics->events[0].params[0].value, VXCore::Utils::Value("speed_boost"));
    EXPECT_EQ(analytics->events[0].params[1].value, VXCore::Utils::Value(int64_t{150}));
    EXPECT_EQ(analytics->RecordsNamed("currency_transaction").size(), 1u);
    EXPECT_EQ(analytics->RecordsNamed("progression").size(), 1u);
    EXPECT_TRUE(VXCore::Nexum::Core()->GetBool(UpgradeButton::PURCHASED_KEY, false, "Speed.Boost"));

    // Without the coins: nothing is taken and the control goes non-interactable.
    Bank()->OverrideMoney(10);
    // Forced on, and the purchase called directly, so that only CoinPurchase's own balance check
    // stands between 10 coins and a price of 160.
    button->m_button.Get()->SetInteractable(true);
    button->CoinPurchase();
    EXPECT_EQ(Bank()->Money(), 10);
    EXPECT_EQ(Upgrades()->GetLevel("Speed.Boost"), 1);
    EXPECT_FALSE(Interactable(button));
}

// Before the first purchase the arrow needs only an affordable price. Afterwards it also needs the
// saved afford counter to reach the threshold, which is 2 here. The price stays at 100 on every
// level, so only the balance and the counter matter.
TEST_F(UpgradeButtonTest, TheHintArrowShowsUntilTheFirstPurchaseThenByItsThreshold)
{
    auto upgrade = Linear(100, 0, 1, 1);
    auto cost = VXGameplay::UpgradeCost{false, false, 100, 0};
    cost.attemptsWhilstAvailableBeforeUpgradeHint = 2;
    upgrade->SetUpgradeCostObject(cost);
    Upgrades()->Register("speed", upgrade, 0);
    Bank()->OverrideMoney(50);
    UpgradeButton* button = MakeButton("speed");
    EXPECT_FALSE(ArrowShown(button)) << "not affordable";
    Bank()->AddMoney(50);
    EXPECT_TRUE(ArrowShown(button)) << "affordable and never bought";
    // Spends all 100 coins and resets the counter. The 500 added next make the upgrade affordable
    // again, but a balance change does not count as a sighting.
    button->OnPressed();
    Bank()->AddMoney(500);
    EXPECT_FALSE(ArrowShown(button)) << "bought; the afford counter is back at 0";
    // Each start of a button while affordable counts one sighting.
    button->gameObject().transform().parent()->gameObject().SetActive(false);
    // The second button raises the counter to 1 and the third to 2, which reaches the threshold
    // and brings the arrow back.
    MakeButton("speed");
    UpgradeButton* third = MakeButton("speed");
    EXPECT_EQ(VXCore::Nexum::Core()->GetInt(UpgradeButton::AFFORD_COUNT_KEY, -1, "speed"), 2);
    EXPECT_TRUE(ArrowShown(third));

    // A threshold of -1 never brings the hint back after a purchase.
    cost.attemptsWhilstAvailableBeforeUpgradeHint = -1;
    upgrade->SetUpgradeCostObject(cost);
    // Refreshed by hand, because the balance has not changed since the new cost object was set.
    // The counter is still 2, so the arrow goes away because of the threshold alone.
    third->UpdateUI();
    EXPECT_FALSE(ArrowShown(third));
}

TEST_F(UpgradeButtonTest, AnUnknownUpgradeLeavesTheCaptionsAsAuthored)
{
    Bank()->OverrideMoney(1000);
    UpgradeButton* button = MakeButton("missing");
    // These are the prefab's own texts; with no upgrade to read from, the button must leave them
    // alone.
    EXPECT_EQ(Caption(button->m_name), "Upgrade");
    EXPECT_EQ(Caption(button->m_cost), "$0");
    button->OnPressed();
    EXPECT_EQ(Bank()->Money(), 1000);
    EXPECT_TRUE(HasError("upgrade 'missing' was never registered"));
    // By now the button has been created, started and pressed, each a chance to report the missing
    // name again, yet exactly one error may mention it.
    EXPECT_EQ(std::count_if(m_errors->begin(), m_errors->end(),
                            [](const std::string& e) { return e.find("'missing'") != std::string::npos; }),
              1)
        << "said once, not on every refresh";
}
}  // namespace

namespace
{
TEST_F(UpgradeButtonTest, APressThatLeavesTooFewCoinsEndsDisabledAfterThePressAnimation)
{
    Upgrades()->Register("speed", Linear(60, 40, 1, 1), 0);
    // The press pays 60 and leaves 40, while the next level costs 60 + 40 = 100. The button
    // therefore becomes unaffordable at the moment its press animation starts.
    Bank()->OverrideMoney(100);
    UpgradeButton* button = MakeButton("speed");
    // The template's click runs both bindings, in this order.
    button->OnPressed();
    button->PlayPressAnim();
    Step();
    EXPECT_EQ(State(button), "Press");
    // Long enough for the press animation to finish. The button must then settle in Disabled and
    // not return to its enabled look.
    Step(40);
    EXPECT_EQ(State(button), "Disabled");
    // The image's tint is checked as well, because the state's name alone does not show that the
    // disabled colours were applied.
    const engine::Color color = button->gameObject().GetComponent<engine::Image>()->color();
    EXPECT_NEAR(color.r, 0.45f, 1e-3f);
    EXPECT_NEAR(color.b, 0.5f, 1e-3f);
    EXPECT_FALSE(Interactable(button));
}
}  // namespace

namespace
{
using testing_support::KillAfterSaves;
using testing_support::ThreadCount;

// A purchase saves the coins it took and the level they bought together: a process killed just
// after any of its saves leaves a file in which every coin spent has bought its level.
TEST_F(UpgradeButtonTest, AKilledProcessNeverKeepsCoinsPaidWithoutTheLevelBought)
{
    constexpr int64_t START = 1'000'000;
    Upgrades()->Register("speed", Linear(1, 0, 1, 0), 0);  // every level costs one coin
    Bank()->OverrideMoney(START);
    UpgradeButton* button = MakeButton("speed");
    ASSERT_TRUE(VXCore::Nexum::Core()->SaveBucketData());
    ASSERT_EQ(ThreadCount(), 1);

    std::mt19937 random(26);
    int torn = 0;
    constexpr int TRIALS = 20;
    for (int trial = 0; trial < TRIALS; ++trial)
    {
        // Killed as soon as a save has landed, so the next save (if the press makes one) has no
        // time to follow.
        const bool saved =
            KillAfterSaves(data.path(), 1 + static_cast<int>(random() % 8), [&] { button->OnPressed(); });
        ASSERT_TRUE(saved) << "the presses stopped saving";

        const nlohmann::json bucket =
            testing_support::StoredBucket(data.File("prefs.json"), "BUCKET_GAMEPLAYSUBMODULE");
        ASSERT_TRUE(bucket.is_object());
        const int64_t money = std::stoll(bucket.value("simple_bank_money", std::string("0")));
        const int64_t level = bucket.value("upgrade_manager_upgradespeed", 0);
        if (money + level != START)
            ++torn;
    }
    EXPECT_EQ(torn, 0) << torn << " of " << TRIALS << " kills left coins paid for a level not saved";
}
}  // namespace
