// The coin bank (stored, reported as currency transactions, announced) and the named resources
// (stored as text in the preference storage), across a restart and with bad calls.
#include <gtest/gtest.h>

#include <limits>

#include "analytics/schemas/analytic_parameter_types.h"
#include "common/kit/kit_test_support.h"
#include "engine/platform/player_prefs.h"
#include "gameplay_kit/economy/resources_manager.h"
#include "gameplay_kit/economy/simple_bank.h"

namespace
{
using VXGameplay::ResourcesManager;
using VXGameplay::SimpleBank;
using Types = VXAnalytics::Analytics::AnalyticParameterTypes;

// The fixture starts listening before it boots, so each list holds the notifications in order from
// the first one on. Tests compare whole lists, which also catches a notification that should not
// have been sent.
class BankTest : public kit_test::KitWorldTest
{
protected:
    void SetUp() override
    {
        KitWorldTest::SetUp();
        SimpleBank::MoneyValueChanged.Subscribe(engine::Delegate<void(int64_t)>::FromCallable(
            &moneySeen, [this](int64_t v) { moneySeen.push_back(v); }));
        ResourcesManager::ResourceValueChanged.Subscribe(
            engine::Delegate<void(const std::string&, int64_t)>::FromCallable(
                &resourcesSeen,
                [this](const std::string& id, int64_t v) {
                    resourcesSeen.push_back({id, v});
                }));
        Boot();
    }
    // The bank, the manager and both events are static and outlive a single test. Their listeners
    // capture the fixture, so one left subscribed would write into a destroyed object during a
    // later test.
    void ClearStatics() override
    {
        KitWorldTest::ClearStatics();
        SimpleBank::ResetForTests();
        ResourcesManager::ResetForTests();
        SimpleBank::MoneyValueChanged.Clear();
        ResourcesManager::ResourceValueChanged.Clear();
    }
    // The amount is the signed change and the balance is the money after it, so a purchase of 150
    // from 1000 reads {-150, 850}. The defaulted comparison lets a test compare a whole history at
    // once.
    struct Transaction
    {
        int64_t amount, balance;
        std::string description;
        bool operator==(const Transaction&) const = default;
    };
    // Rebuilds the history from the recorded analytics, in recording order. The currency check is
    // an EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value.
    std::vector<Transaction> Transactions() const
    {
        std::vector<Transaction> out;
        for (const auto& r : analytics->RecordsNamed("currency_transaction"))
        {
            // The extra parentheses keep the comma between the template arguments from being read
            // as a separator of macro arguments.
            EXPECT_EQ((r->GetDictValue<Types::GameCurrencyType, std::string>()), "soft_currency");
            out.push_back({r->GetDictValue<Types::GameCurrencyAdjustment, int64_t>(),
                           r->GetDictValue<Types::GameCurrencyBalance, int64_t>(),
                           r->GetDictValue<Types::GameCurrencyContext, std::string>()});
        }
        return out;
    }
    // The default of -1 tells a missing key apart from a stored balance of 0.
    int64_t StoredMoney() const { return VXCore::Nexum::Core()->GetLong("simple_bank_money", -1); }

    std::vector<int64_t> moneySeen;
    std::vector<std::pair<std::string, int64_t>> resourcesSeen;
};

TEST_F(BankTest, EveryChangeIsStoredReportedAndAnnounced)
{
    SimpleBank* bank = SimpleBank::Instance();
    EXPECT_EQ(bank->Money(), 0);
    EXPECT_EQ(StoredMoney(), -1) << "nothing stored on a fresh install";
    EXPECT_EQ(moneySeen, (std::vector<int64_t>{0})) << "a fresh install still notifies";
    // Each change is in the store as soon as it is made, not only after the next one that saves.
    const auto expectStored = [&](const char* step)
    { EXPECT_EQ(StoredMoney(), bank->Money()) << "after " << step; };
    bank->AddMoney(1000);
    expectStored("AddMoney(1000)");
    // Adding nothing still counts as a change: it gives a transaction of 0 with balance 1000 and a
    // second notification of 1000.
    bank->AddMoney(0);
    expectStored("AddMoney(0)");
    // One coin short. The refusal must leave no trace, which the full lists at the end of the test
    // confirm.
    EXPECT_FALSE(bank->Purchase(1001));
    EXPECT_TRUE(bank->Purchase(150));
    expectStored("Purchase(150)");
    // An override reports the new value as its amount, not the difference: going from 850 to 40 is
    // recorded as {40, 40}, not as -810.
    bank->OverrideMoney(40);
    expectStored("OverrideMoney(40)");
    // Spending the exact balance is allowed, and the store then holds a real 0 instead of losing
    // the key.
    EXPECT_TRUE(bank->Purchase(40));
    EXPECT_EQ(bank->Money(), 0);
    EXPECT_EQ(StoredMoney(), 0);
    EXPECT_EQ(Transactions(), (std::vector<Transaction>{{1000, 1000, "add_money"},
                                                        {0, 1000, "add_money"},
                                                        {-150, 850, "purchase"},
                                                        {40, 40, "override"},
                                                        {-40, 0, "purchase"}}));
    EXPECT_EQ(moneySeen, (std::vector<int64_t>{0, 1000, 1000, 850, 40, 0}));
}

TEST_F(BankTest, CanAffordAndPurchaseAgree)
{
    SimpleBank* bank = SimpleBank::Instance();
    bank->OverrideMoney(100);
    // The costs surround the balance of 100: 99 and 100 are affordable and 101 is not. A cost of
    // -5 is affordable too and raises the balance to 105.
    for (int64_t cost : {-5, 0, 99, 100, 101})
    {
        // The previous cost may have changed the balance, so it is put back before each
        // comparison.
        bank->OverrideMoney(100);
        const bool affordable = bank->CanAfford(cost);
        EXPECT_EQ(bank->Purchase(cost), affordable) << cost;
        EXPECT_EQ(bank->Money(), affordable ? 100 - cost : 100) << cost;
    }
}

TEST_F(BankTest, APurchaseIsOnDiskAtOnceAndTheBalanceSurvivesARestart)
{
    SimpleBank::Instance()->AddMoney(500);
    ASSERT_TRUE(SimpleBank::Instance()->Purchase(120));
    // The purchase wrote the preference file itself: a new store over the folder reads it.
    engine::PreferenceStore onDisk(data.path());
    // This proves only that the bucket reached the file. The amount itself is checked after the
    // restart.
    EXPECT_TRUE(onDisk.HasKey("BUCKET_GAMEPLAYSUBMODULE"));
    Restart();
    moneySeen.clear();
    // The listener must be in place before the first Instance() call below, or the notification of
    // the loaded balance would be missed.
    SimpleBank::MoneyValueChanged.Subscribe(engine::Delegate<void(int64_t)>::FromCallable(
        &moneySeen, [this](int64_t v) { moneySeen.push_back(v); }));
    // 500 added minus 120 spent leaves 380, and the loaded balance is announced exactly once.
    EXPECT_EQ(SimpleBank::Instance()->Money(), 380);
    EXPECT_EQ(moneySeen, (std::vector<int64_t>{380}));
}

TEST_F(BankTest, ArithmeticSaturatesInsteadOfWrapping)
{
    constexpr int64_t MAX = std::numeric_limits<int64_t>::max();
    constexpr int64_t MIN = std::numeric_limits<int64_t>::min();
    SimpleBank* bank = SimpleBank::Instance();
    bank->OverrideMoney(MAX - 1);
    // The true sum is 9 above the largest value. Signed overflow is undefined in C++, so the limit
    // has to be applied without performing the overflowing addition.
    bank->AddMoney(10);
    EXPECT_EQ(bank->Money(), MAX);
    bank->OverrideMoney(MIN + 1);
    bank->AddMoney(-10);
    EXPECT_EQ(bank->Money(), MIN);
    // A negative cost pays out; it must not wrap past the top either.
    bank->OverrideMoney(MAX);
    EXPECT_TRUE(bank->Purchase(-1));
    EXPECT_EQ(bank->Money(), MAX);
    // The negation of MIN does not fit in int64_t, as it is one more than MAX, so the reported
    // amount stops at MAX.
    EXPECT_TRUE(bank->Purchase(MIN));
    EXPECT_EQ(Transactions().back().amount, MAX) << "the negated cost saturates";
}

TEST_F(BankTest, ResourcesAreStoredAsTextAndReadBack)
{
    // The texts are stored before registration, which is when they are read. The gems amount is
    // too large for 32 bits and so shows that the full 64-bit range survives the conversion.
    engine::PlayerPrefs::SetString("Resource_gems", "12345678901");
    engine::PlayerPrefs::SetString("Resource_broken", "lots");
    ResourcesManager* resources = ResourcesManager::Instance();
    EXPECT_TRUE(resources->RegisterResource("gems"));
    EXPECT_TRUE(resources->RegisterResource("broken"));
    EXPECT_TRUE(resources->RegisterResource("wood"));
    EXPECT_EQ(resources->GetResource("gems"), 12345678901);
    // Text that is not a number counts as 0, and the resource still registers and can be
    // overwritten later.
    EXPECT_EQ(resources->GetResource("broken"), 0);
    EXPECT_TRUE(resources->Add("wood", 30));
    EXPECT_EQ(engine::PlayerPrefs::GetString("Resource_wood"), "30") << "stored as soon as it is added";
    EXPECT_TRUE(resources->Purchase("wood", 12));
    // 30 minus 12 leaves 18, so a price of 19 is refused and adds no entry to the list of
    // notifications.
    EXPECT_FALSE(resources->Purchase("wood", 19));
    EXPECT_TRUE(resources->OverrideValue("broken", 4));
    EXPECT_EQ(resources->GetResource("wood"), 18);
    EXPECT_EQ(engine::PlayerPrefs::GetString("Resource_wood"), "18");
    EXPECT_EQ(engine::PlayerPrefs::GetString("Resource_broken"), "4");
    // Registering announces the starting amount even when it is 0, so the first three entries come
    // from the registrations and the other three from the successful changes.
    EXPECT_EQ(
        resourcesSeen,
        (std::vector<std::pair<std::string, int64_t>>{
            {"gems", 12345678901}, {"broken", 0}, {"wood", 0}, {"wood", 30}, {"wood", 18}, {"broken", 4}}));
    EXPECT_TRUE(analytics->RecordsNamed("currency_transaction").empty()) << "resources are not reported";

    Restart();
    resources = ResourcesManager::Instance();
    // Ids have to be registered again in the new run, since an unregistered id reads as 0 whatever
    // is stored for it.
    resources->RegisterResource("wood");
    EXPECT_EQ(resources->GetResource("wood"), 18);
}

TEST_F(BankTest, UnknownAndDuplicateResourceIdsChangeNothing)
{
    ResourcesManager* resources = ResourcesManager::Instance();
    engine::PlayerPrefs::SetString("Resource_gold", "5");
    ASSERT_TRUE(resources->RegisterResource("gold"));
    resources->Add("gold", 3);
    // Drops the entries from registering and adding, so the final check covers only the rejected
    // calls.
    resourcesSeen.clear();
    EXPECT_FALSE(resources->RegisterResource("gold"));
    EXPECT_EQ(resources->GetResource("gold"), 8) << "the first registration's amount is kept";
    EXPECT_TRUE(HasError("'gold' is registered already"));
    EXPECT_FALSE(resources->Add("silver", 1));
    EXPECT_FALSE(resources->OverrideValue("silver", 1));
    // A price of 0 would suit any balance, so this refusal can only come from the missing
    // registration.
    EXPECT_FALSE(resources->Purchase("silver", 0));
    EXPECT_FALSE(resources->CanAfford("silver", 0));
    EXPECT_EQ(resources->GetResource("silver"), 0);
    EXPECT_TRUE(HasError("'silver', which was never registered"));
    // The rejected calls must not create a stored entry for the unknown id either.
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("Resource_silver"));
    EXPECT_TRUE(resourcesSeen.empty());
}
}  // namespace
