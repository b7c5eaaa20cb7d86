// Upgrade cost and value curves, caps and captions, the number formats behind them, and the
// load checks of upgrade data files (the shipped ones load clean).
#include "gameplay_kit/upgrades/upgrade_data.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/kit/kit_test_support.h"
#include "engine/content/resources.h"
#include "engine/setup/engine_setup.h"
#include "gameplay_kit/upgrades/number_format.h"
#include "gameplay_kit/upgrades/upgrade_setup.h"

namespace
{
using VXGameplay::NumberFormat;
using VXGameplay::UpgradeCost;
using VXGameplay::UpgradeData;
using VXGameplay::UpgradeLevelCap;
using VXGameplay::UpgradeValue;

// Rules are tried in a fixed order: a filled manual table wins over the curve flags, the
// exponential flag over the quadratic one, and linear is what remains. The table case sets the
// exponential flag as well, so it fails if the order changes.
TEST(UpgradeCurveTest, CostsFollowTheFirstRuleThatApplies)
{
    struct Case
    {
        const char* what;
        UpgradeCost cost;
        int level;
        int64_t expected;
    };
    // The two leading flags pick exponential and quadratic; with both false and no table the cost
    // is linear from 100.
    auto linear = [](float step) { return UpgradeCost{false, false, 100, step}; };
    // A linear step is rounded half to even before it is multiplied: 2.5 becomes 2, so level 3
    // costs 100 + 3 * 2 = 106, where rounding the product would give 108. The other rules drop the
    // fraction at the end: quadratic 10 + 1.5 * 9 = 23.5 gives 23, and the table entry 10.7 gives
    // 10. Table levels are clamped, so 7 reads the last entry and -3 the first.
    const Case cases[] = {
        {"linear step 2.5 rounds to even 2", linear(2.5f), 3, 106},
        {"linear step 3.5 rounds to even 4", linear(3.5f), 3, 112},
        {"linear at level 0", linear(3.5f), 0, 100},
        {"exponential", {true, false, 100, 1.5f}, 2, 225},
        {"exponential wins over quadratic", {true, true, 100, 1.5f}, 2, 225},
        {"quadratic", {false, true, 10, 1.5f}, 3, 23},
        {"manual table entry", {true, false, 100, 1.5f, 0, -1, {5, 10.7f, 20}}, 1, 10},
        {"manual table past its end", {false, false, 0, 0, 0, -1, {5, 10.7f, 20}}, 7, 20},
        {"manual table at a negative level", {false, false, 0, 0, 0, -1, {5, 10.7f, 20}}, -3, 5},
    };
    for (const Case& c : cases)
    {
        UpgradeData data;
        data.SetUpgradeCostObject(c.cost);
        EXPECT_EQ(data.GetCost(c.level), c.expected) << c.what;
    }
}

// Values follow the same rules as costs but stay floats, so nothing is rounded: linear 1 + 0.5 * 3
// = 2.5, quadratic 2 + 0.5 * 9 = 6.5, exponential 2 * 3^2 = 18. Level 9 of a two-entry table reads
// the last entry.
TEST(UpgradeCurveTest, ValuesAndCaps)
{
    UpgradeData data;
    data.SetUpgradeValueObject(UpgradeValue{false, false, 1.0f, 0.5f});
    EXPECT_FLOAT_EQ(data.GetValue(3, true), 2.5f);
    data.SetUpgradeValueObject(UpgradeValue{false, true, 2.0f, 0.5f});
    EXPECT_FLOAT_EQ(data.GetValue(3, true), 6.5f);
    data.SetUpgradeValueObject(UpgradeValue{true, false, 2.0f, 3.0f});
    EXPECT_FLOAT_EQ(data.GetValue(2, true), 18.0f);
    data.SetUpgradeValueObject(UpgradeValue{false, false, 0, 0, {1.5f, 2.5f}});
    EXPECT_FLOAT_EQ(data.GetValue(9, true), 2.5f);

    struct Case
    {
        // An internal cap holds the value back but never reports the level as capped; any other
        // cap is reported from its level upwards and leaves the value growing. At level 8 with the
        // cap at 5 the internal kind gives 10 + 5 = 15 and the other 10 + 8 = 18.
        bool internal;
        int level;
        bool atCap;
        float capped, uncapped;
    };
    // Linear value 10 + 1 per level, cap at level 5.
    const Case cases[] = {
        {true, 4, false, 14, 14},  {true, 5, false, 15, 15}, {true, 8, false, 15, 18},
        {false, 4, false, 14, 14}, {false, 5, true, 15, 15}, {false, 8, true, 18, 18},
    };
    for (const Case& c : cases)
    {
        UpgradeData capped;
        capped.SetUpgradeValueObject(UpgradeValue{false, false, 10.0f, 1.0f});
        capped.SetUpgradeLevelCapObject(UpgradeLevelCap{true, c.internal, 5});
        EXPECT_EQ(capped.IsAtLevelCap(c.level), c.atCap) << "internal " << c.internal << " level " << c.level;
        EXPECT_FLOAT_EQ(capped.GetValue(c.level, true), c.capped) << c.level;
        // The caption is built from the uncapped value, so an internal cap at level 8 still reads
        // "18s" while GetValue with true gives 15.
        EXPECT_EQ(capped.GetValueFormatted(c.level), NumberFormat::General(c.uncapped) + "s") << c.level;
    }
}

TEST(UpgradeCurveTest, CaptionsUseTheirFormats)
{
    UpgradeData data;
    // A step of 0 makes the level irrelevant, leaving only the formatting under test.
    data.SetUpgradeCostObject(UpgradeCost{false, false, 1234, 0});
    data.SetUpgradeValueObject(UpgradeValue{false, false, 2.5f, 0});
    // The number is first written with the pattern and then put into the caption's {0}; the dollar
    // sign and the "s" come from the default captions, which hold until a format string is set.
    EXPECT_EQ(data.GetCostFormatted(0, "#,##0"), "$1,234");
    EXPECT_EQ(data.GetValueFormatted(0), "2.5s");
    data.SetCostFormatString("{0} coins");
    EXPECT_EQ(data.GetCostFormatted(0, "0"), "1234 coins");

    struct Case
    {
        double value;
        const char* pattern;
        const char* expected;
    };
    // Patterns round halves away from zero (2.5 to 3, 0.125 to 0.13), unlike the half-to-even
    // rounding of a linear cost step. An empty pattern falls back to the general format, which
    // turns to an exponent for 1e8, and text after the digits is kept as it is.
    const Case cases[] = {
        {1500, "#,##0", "1,500"},   {999, "#,##0", "999"}, {1234567, "#,##0", "1,234,567"},
        {-1234, "#,##0", "-1,234"}, {2.5, "#,##0", "3"},   {1234.5, "#,##0.00", "1,234.50"},
        {0.125, "0.00", "0.13"},    {1234, "N0", "1,234"}, {12.5, "", "12.5"},
        {0.1f, "G", "0.1"},         {1e8, "", "1E+08"},    {7, "0 pts", "7 pts"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NumberFormat::Format(c.value, c.pattern), c.expected) << c.value << " " << c.pattern;
    // The largest int64_t has no exact double, so this passes only if whole numbers are formatted
    // without a detour through floating point.
    EXPECT_EQ(NumberFormat::Format(int64_t{9223372036854775807}, "#,##0"), "9,223,372,036,854,775,807");
    // A float is written with seven significant digits.
    EXPECT_EQ(NumberFormat::General(1.0f / 3.0f), "0.3333333");
    EXPECT_EQ(NumberFormat::Substitute("{0}/{0}", "x"), "x/x");
}

// Data files written into a scratch content folder and loaded through the asset database.
class UpgradeDataFileTest : public kit_test::KitWorldTest
{
protected:
    // The data files name their type as text, so the types must be registered before a test body
    // loads one.
    void SetUp() override
    {
        KitWorldTest::SetUp();
        engine::RegisterEngineTypes();
        VXGameplay::RegisterUpgradeTypes();
    }
    // Writes the fields, which must be a complete JSON object, into a file, then rebuilds the
    // world with the scratch folder as its assets and loads the file by its path below
    // "resources", without the extension. Each call replaces the world.
    std::shared_ptr<UpgradeData> LoadFile(const std::string& name, const std::string& fields)
    {
        const std::filesystem::path folder = std::filesystem::path(content.path()) / "resources" / "Data";
        std::filesystem::create_directories(folder);
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before anything reads it.
        std::ofstream(folder / (name + ".json")) << R"({"type": "UpgradeData", "fields": )" << fields << "}";
        engine::WorldSettings settings;
        settings.assetsPath = content.path();
        Reset(settings);
        return engine::Resources::Load<UpgradeData>("Data/" + name);
    }
    testing_support::TempDir content;
};

TEST_F(UpgradeDataFileTest, BadFieldsAreReportedByFileAndFieldAndFallBack)
{
    struct Case
    {
        const char* fields;
        const char* error;
    };
    const Case cases[] = {
        {R"({"m_value": {"initialValue": 1}})", "'m_cost' is missing"},
        {R"({"m_cost": {"initialValue": 7, "manualEntry": []}, "m_value": {}})",
         "'m_cost.manualEntry' is an empty table"},
        {R"({"m_cost": {}, "m_value": {}, "m_levelCap": {"isCapped": true, "maxLevel": -2}})",
         "'m_levelCap.maxLevel' is negative"},
        {R"({"m_cost": {}, "m_value": {}, "m_costFormat": "$"})", "'m_costFormat' (\"$\") has no {0}"},
    };
    int index = 0;
    for (const Case& c : cases)
    {
        // Messages of the previous case would otherwise satisfy the checks below.
        m_errors->clear();
        // A fresh name per case (Bad0, Bad1 and so on) ties the file name in the message to this
        // case.
        const std::string name = "Bad" + std::to_string(index++);
        auto loaded = LoadFile(name, c.fields);
        ASSERT_TRUE(loaded) << c.fields;
        EXPECT_TRUE(HasError(c.error)) << c.fields;
        EXPECT_TRUE(HasError("Data/" + name + ".json")) << "the message names the file";
    }
    // What each fallback gives.
    EXPECT_EQ(
        LoadFile("Table", R"({"m_cost": {"initialValue": 7, "manualEntry": []}, "m_value": {}})")->GetCost(3),
        7);
    // Level 0 lies above a cap of -2, so a false here shows that the negative cap is dropped and
    // not applied.
    EXPECT_FALSE(
        LoadFile("Cap", R"({"m_cost": {}, "m_value": {}, "m_levelCap": {"isCapped": true, "maxLevel": -2}})")
            ->IsAtLevelCap(0));
    // A caption without {0} would hide the price, so the default one is used instead.
    EXPECT_EQ(LoadFile("Format", R"({"m_cost": {"initialValue": 5}, "m_value": {}, "m_costFormat": "$"})")
                  ->GetCostFormatted(0, "0"),
              "$5");
}

TEST_F(UpgradeDataFileTest, TheShippedUpgradesLoadClean)
{
    for (const char* path :
         {"Data/Upgrades/CoinValue", "Data/Upgrades/XPBoost", "Data/Upgrades/OfflineEarnings"})
    {
        // No scratch folder is set here, so the paths resolve against the content the base fixture
        // starts with.
        auto shipped = engine::Resources::Load<UpgradeData>(path);
        ASSERT_TRUE(shipped) << path;
        EXPECT_NE(shipped->GetName(), "override me") << path;
    }
    // The message after << is evaluated only when the check fails, so front() is never called on
    // an empty list.
    EXPECT_TRUE(m_errors->empty()) << m_errors->front();
}
}  // namespace
