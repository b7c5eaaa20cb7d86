// The upgrade manager: registration and bad names, saved levels, the upgrade's analytics, and
// the offline-earnings clock with its pop-up and payout.
#include "gameplay_kit/upgrades/upgrade_manager.h"

#include <gtest/gtest.h>

#include "analytics/schemas/analytic_parameter_types.h"
#include "core/services/core_events.h"
#include "engine/ui/graphic.h"
#include "upgrades_fixture.h"

namespace
{
using VXGameplay::OfflineEarningsPopUp;
using VXGameplay::UpgradeManager;
using Types = VXAnalytics::Analytics::AnalyticParameterTypes;

// Drives the manager through its public calls, the saved time stamp, pause events and the pinned
// clock. An absence begins with a stamp, written on pause or quit, and is judged on resume or at
// the next set-up; if it is long enough a pop-up opens, and collecting from it pays the bank and
// starts a new stamp. Upgrade levels are saved by name and must be registered again after each
// restart.
class UpgradeManagerTest : public kit_test::UpgradesTest
{
protected:
    // Registers the offline upgrade (value: `rate` coins per minute) and ends set-up.
    void SetUpOffline(float rate)
    {
        // The value step is 0, so the rate is the same at every level and the expected payouts
        // depend on time alone.
        Upgrades()->RegisterOfflineEarnings("idle", Linear(10, 1, rate, 0), 0);
        // The upgrade has to be registered first; once both calls are done, a long enough saved
        // absence has its pop-up open.
        Upgrades()->Configure(false);
    }
    // Sends the application's pause (true) or resume (false) signal without a real platform event.
    void Pause(bool paused) { VXCore::CoreEvents::SendHighPriorityOnApplicationPauseEvent(paused); }
};

TEST_F(UpgradeManagerTest, LevelsAreSavedPerUpgradeAndReadBackAfterARestart)
{
    EXPECT_TRUE(Upgrades()->Register("speed", Linear(100, 10, 1, 1), 0));
    EXPECT_TRUE(Upgrades()->Register("power", Linear(50, 5, 2, 1), 2));
    EXPECT_EQ(Upgrades()->GetLevel("power"), 2) << "the default level of a fresh install";
    // A level of -1 asks for the current level; any other number is priced as given.
    EXPECT_EQ(Upgrades()->GetCost("speed", -1), 100);
    Upgrades()->Upgrade("speed", false);
    Upgrades()->Upgrade("speed", false);
    EXPECT_EQ(Upgrades()->GetLevel("speed"), 2);
    // Two upgrades at a step of 10: 100 + 2 * 10 = 120, while the explicit level 0 below still
    // costs 100.
    EXPECT_EQ(Upgrades()->GetCost("speed", -1), 120);
    EXPECT_EQ(Upgrades()->GetCost("speed", 0), 100);
    EXPECT_FLOAT_EQ(Upgrades()->GetValue("speed", -1), 3);
    EXPECT_EQ(Upgrades()->GetLastUpgradeType(), "speed");
    // Only the name of the latest upgrade clears the record; another name leaves it alone.
    Upgrades()->LastUpgradePurchasedForVideo("power");
    EXPECT_EQ(Upgrades()->GetLastUpgradeType(), "speed");
    Upgrades()->LastUpgradePurchasedForVideo("speed");
    EXPECT_EQ(Upgrades()->GetLastUpgradeType(), "");

    Restart();
    // Registered in the opposite order from before, so the levels come back right only if they are
    // saved by name and not by position.
    Upgrades()->Register("power", Linear(50, 5, 2, 1), 0);
    Upgrades()->Register("speed", Linear(100, 10, 1, 1), 0);
    EXPECT_EQ(Upgrades()->GetLevel("speed"), 2);
    EXPECT_EQ(Upgrades()->GetLevel("power"), 0) << "never bought: the default given now";
}

TEST_F(UpgradeManagerTest, UnknownAndDuplicateNamesChangeNothing)
{
    ASSERT_TRUE(Upgrades()->Register("speed", Linear(100, 10, 1, 1), 0));
    // A second registration under a used name is refused whole: neither its data nor its default
    // level 3 replaces anything.
    EXPECT_FALSE(Upgrades()->Register("speed", Linear(5, 1, 1, 1), 3));
    EXPECT_TRUE(HasError("'speed' is registered already"));
    EXPECT_EQ(Upgrades()->m_nUpgrades, 1);
    EXPECT_EQ(Upgrades()->GetCost("speed", 0), 100) << "the first registration is kept";
    EXPECT_FALSE(Upgrades()->Register("nothing", nullptr, 0));

    // Emptied so that the message found below comes from the unknown name and not from the
    // duplicate above.
    m_errors->clear();
    EXPECT_EQ(Upgrades()->GetLevel("ghost"), 0);
    EXPECT_EQ(Upgrades()->GetCost("ghost", 1), 0);
    EXPECT_EQ(Upgrades()->GetValue("ghost", 1), 0.0f);
    EXPECT_EQ(Upgrades()->GetName("ghost"), "");
    EXPECT_FALSE(Upgrades()->IsAtLevelCap("ghost"));
    Upgrades()->Upgrade("ghost", false);
    EXPECT_TRUE(HasError("'ghost' was never registered"));
    // The -1 passed as the default comes back, so no level was written for the unknown name.
    EXPECT_EQ(VXCore::Nexum::Core()->GetInt("upgrade_manager_upgrade", -1, "ghost"), -1);
    EXPECT_TRUE(analytics->events.empty());
}

TEST_F(UpgradeManagerTest, AnUpgradeIsSavedAtOnceAnnouncedAndReported)
{
    // The capitals and the dot matter: the event's id comes out as "speed_boost", while the
    // progression record only lowers the case and keeps the dot.
    Upgrades()->Register("Speed.Boost", Linear(75, 10, 1, 1), 0);
    std::vector<std::string> announced;
    // The event is class-wide and the callback holds a reference to a local vector, so the
    // subscription must not outlive the test; the fixture's ClearStatics drops it.
    UpgradeManager::UpgradeUpgraded.Subscribe(engine::Delegate<void(const std::string&)>::FromCallable(
        &announced, [&](const std::string& name) { announced.push_back(name); }));
    Upgrades()->Upgrade("Speed.Boost", false);
    EXPECT_EQ(announced, std::vector<std::string>{"Speed.Boost"});

    // Stops the test here if the event is missing, since the next lines index into the list.
    ASSERT_EQ(analytics->events.size(), 1u);
    const auto& event = analytics->events[0];
    EXPECT_EQ(event.name, "upgrade_pressed");
    ASSERT_EQ(event.params.size(), 4u);
    EXPECT_EQ(event.params[0].name, "upgrade_id");
    EXPECT_EQ(event.params[0].value, VXCore::Utils::Value("speed_boost"));
    EXPECT_EQ(event.params[1].name, "upgrade_cost");
    // Cost and level come from different sides of the purchase: the price is the one paid at level
    // 0 (75, not the 85 of level 1), the level is the new one.
    EXPECT_EQ(event.params[1].value, VXCore::Utils::Value(int64_t{75})) << "the price of level 0";
    EXPECT_EQ(event.params[2].name, "upgrade_level");
    EXPECT_EQ(event.params[2].value, VXCore::Utils::Value(int32_t{1}));
    EXPECT_EQ(event.params[3].name, "reward_used");
    EXPECT_EQ(event.params[3].value, VXCore::Utils::Value(false));

    auto progression = analytics->RecordsNamed("progression");
    ASSERT_EQ(progression.size(), 1u);
    EXPECT_EQ((progression[0]->GetDictValue<Types::AppActionType, std::string>()), "speed.boost");
    EXPECT_EQ((progression[0]->GetDictValue<Types::AppActionValue, int32_t>()), 1);

    // Saved to disk by the upgrade itself, not left for the next pause.
    engine::PreferenceStore onDisk(data.path());
    // A second store opened on the same folder sees only what has reached the disk, not what the
    // running store holds in memory.
    EXPECT_TRUE(onDisk.HasKey("BUCKET_GAMEPLAYSUBMODULE"));
}

TEST_F(UpgradeManagerTest, AbsencesPayWholeMinutesUpToTwoHours)
{
    struct Case
    {
        int64_t awaySeconds;
        bool opens;
        int paidMinutes;
    };
    // Exactly 60 seconds is still too short, although it holds a whole minute; 61 opens the
    // pop-up. 119 seconds pay 1 minute, and 3 hours are cut to 120 minutes, which at 7 a minute
    // makes 840.
    const Case cases[] = {
        {0, false, 0},  {60, false, 0},        {61, true, 1},    {119, true, 1},
        {120, true, 2}, {3 * 3600, true, 120}, {-600, false, 0},  // a clock set back
    };
    for (const Case& c : cases)
    {
        Restart();
        // Earlier cases moved the clock, so it is put back before the stamp is taken.
        engine::WallClock::SetFixedMilliseconds(START_MS);
        // Written after the restart, so it replaces any stamp that quitting left behind.
        VXCore::Nexum::Core()->SetInt(UpgradeManager::TIME_STAMP_KEY, UpgradeManager::NowSeconds());
        MoveClock(c.awaySeconds);
        SetUpOffline(7);
        auto popUps = PopUps();
        ASSERT_EQ(popUps.size(), c.opens ? 1u : 0u) << c.awaySeconds;
        if (c.opens)
        {
            EXPECT_EQ(popUps[0]->Amount(), 7 * c.paidMinutes) << c.awaySeconds;
            EXPECT_TRUE(OfflineEarningsPopUp::IsShowing());
        }
        // Whether a pop-up is showing is class-wide state, and a showing pop-up blocks the next
        // one.
        OfflineEarningsPopUp::ResetForTests();
    }
}

TEST_F(UpgradeManagerTest, PauseStampsAndResumeChecksOnlyOnceConfigured)
{
    Upgrades()->RegisterOfflineEarnings("idle", Linear(10, 1, 3, 0), 0);
    Pause(true);
    // The default -1 comes back, so the pause left no stamp.
    EXPECT_EQ(VXCore::Nexum::Core()->GetInt(UpgradeManager::TIME_STAMP_KEY, -1), -1) << "not configured yet";
    Upgrades()->Configure(false);
    Pause(true);
    MoveClock(10 * 60);
    Pause(false);
    ASSERT_EQ(PopUps().size(), 1u);
    // Ten whole minutes at 3 a minute.
    EXPECT_EQ(PopUps()[0]->Amount(), 30);
    // Another absence while the pop-up shows opens no second one.
    Pause(true);
    MoveClock(10 * 60);
    Pause(false);
    EXPECT_EQ(PopUps().size(), 1u);
}

TEST_F(UpgradeManagerTest, QuittingStampsTheAbsenceForTheNextStart)
{
    SetUpOffline(4);
    // Nothing pauses the application here, so the stamp can only come from quitting.
    Restart();  // quits at START_MS
    MoveClock(5 * 60 + 30);
    SetUpOffline(4);
    ASSERT_EQ(PopUps().size(), 1u);
    // 330 seconds hold 5 whole minutes, at 4 a minute.
    EXPECT_EQ(PopUps()[0]->Amount(), 20);
    // Quitting without collecting keeps the absence open: the next start pays all of it.
    Restart();
    OfflineEarningsPopUp::ResetForTests();  // a new program
    MoveClock(2 * 60);
    SetUpOffline(4);
    ASSERT_EQ(PopUps().size(), 1u);
    // The first stamp still counts: 330 + 120 = 450 seconds are 7 whole minutes, so 28. A new
    // stamp at the second quit would leave 2 minutes and pay 8.
    EXPECT_EQ(PopUps()[0]->Amount(), 28);
}

TEST_F(UpgradeManagerTest, TheManagerWorksWithoutUpgrades)
{
    Upgrades()->Configure(true);
    EXPECT_TRUE(Upgrades()->Localised());
    Pause(true);
    MoveClock(3600);
    Pause(false);
    // An hour away is long enough, but with no offline upgrade registered there is no rate to pay.
    EXPECT_TRUE(PopUps().empty());
    EXPECT_TRUE(m_errors->empty());
}

TEST_F(UpgradeManagerTest, PayoutRoundsTheRateToEvenAndCountsWholeMinutes)
{
    struct Case
    {
        int seconds;
        float rate;
        int expected;
    };
    // The rate is rounded half to even before it is multiplied by the whole minutes: 659 seconds
    // are 10 minutes, so 2.5 pays 2 * 10 = 20 and not 25, and 3.5 pays 4 * 10 = 40. Below a minute
    // even a rate of 100 pays nothing.
    const Case cases[] = {
        {10 * 60 + 59, 2.5f, 20}, {10 * 60 + 59, 3.5f, 40}, {59, 100, 0}, {7200, 12.4f, 1440}};
    for (const Case& c : cases)
        EXPECT_EQ(OfflineEarningsPopUp::Payout(c.seconds, c.rate), c.expected) << c.seconds << " " << c.rate;
}

TEST_F(UpgradeManagerTest, CollectingPaysRestartsTheClockAndClosesThePopUp)
{
    // Starting from zero makes the balance below equal to the payout.
    Bank()->OverrideMoney(0);
    VXCore::Nexum::Core()->SetInt(UpgradeManager::TIME_STAMP_KEY, UpgradeManager::NowSeconds() - 25 * 60);
    SetUpOffline(60);
    ASSERT_EQ(PopUps().size(), 1u);
    // The world owns the pop-up, so this pointer must not be used once the steps below have
    // removed it.
    OfflineEarningsPopUp* popUp = PopUps()[0];
    ASSERT_TRUE(popUp->m_amountUI.Get());
    EXPECT_EQ(popUp->m_amountUI.Get()->text(), "$1,500");
    popUp->OnContinueButtonPressed();
    popUp->OnContinueButtonPressed();  // a second press while it closes pays nothing more
    EXPECT_EQ(Bank()->Money(), 1500);
    EXPECT_FALSE(OfflineEarningsPopUp::IsShowing());
    // The stamp moves to the moment of collecting, so the same 25 minutes cannot be paid again.
    EXPECT_EQ(VXCore::Nexum::Core()->GetInt(UpgradeManager::TIME_STAMP_KEY, -1),
              UpgradeManager::NowSeconds());
    // The showing state ends with the press, but the object itself needs some frames to go away.
    Step(60);
    EXPECT_TRUE(PopUps().empty());
    // The next absence opens a new pop-up.
    VXCore::CoreEvents::SendHighPriorityOnApplicationPauseEvent(true);
    MoveClock(90);
    VXCore::CoreEvents::SendHighPriorityOnApplicationPauseEvent(false);
    EXPECT_EQ(PopUps().size(), 1u);
}
}  // namespace
