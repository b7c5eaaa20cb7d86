// The saved list accessor's looping and clamping rules, its saved index in both stores, and
// the long / bool preference helpers.
#include "gameplay_kit/storage/accessor.h"

#include <gtest/gtest.h>

#include "common/kit/kit_test_support.h"
#include "engine/platform/player_prefs.h"
#include "gameplay_kit/storage/player_prefs_extension.h"

namespace
{
using VXGameplay::PlayerPrefsExtension;

// Keeps its index in PlayerPrefs, where key and sub-key are joined into one name: "theme" and
// "_index" become "theme_index".
class PrefsAccessor : public VXGameplay::Accessor<PrefsAccessor, int>
{
protected:
    std::string SetIndexSaveKey() override { return "theme"; }
    std::string SetIndexSaveSubKey() override { return "_index"; }
};

class BucketAccessor : public VXGameplay::Accessor<BucketAccessor, int>
{
protected:
    // A kit key of the game's buckets, with a sub-key.
    std::string SetIndexSaveKey() override { return "prize_box_current_index"; }
    std::string SetIndexSaveSubKey() override { return "themes"; }
    // Switches the saved index from PlayerPrefs to the buckets, where the key and the sub-key are
    // passed separately instead of being joined.
    bool UseBuckets() override { return true; }
};

class AccessorTest : public kit_test::KitWorldTest
{
protected:
    // The accessors are reached through static instances, so they are reset here; a list or an
    // option set by one test would otherwise carry over into the next.
    void ClearStatics() override
    {
        KitWorldTest::ClearStatics();
        PrefsAccessor::ResetForTests();
        BucketAccessor::ResetForTests();
    }
};

TEST_F(AccessorTest, IndexesResolveByTheLoopingRules)
{
    struct Case
    {
        int count;
        bool loop, clamp;
        int loopLastX, index, expected;
    };
    // Each item equals its own index, so `expected` is also the position chosen. Looping the whole
    // list is index % count: 9 % 4 = 1. Looping the last x is (count - x) + (index - count) % x:
    // for 10 items and x = 3, index 11 gives 7 + 1 = 8. With x = 10, index 25 gives 0 + 15 % 10 =
    // 5.
    const Case cases[] = {
        {4, true, false, -1, 9, 1},                                 // whole-list loop
        {4, true, false, -1, -3, 0},                                // negative index loops to item 0
        {4, true, false, -1, 3, 3},   {4, false, true, -1, 9, 3},   // clamp without looping
        {4, false, true, -1, 2, 2},   {10, true, false, 3, 10, 7},  // once exhausted, the last three repeat
        {10, true, false, 3, 11, 8},  {10, true, false, 3, 12, 9},
        {10, true, false, 3, 13, 7},  {10, true, false, 3, 1000, 7 + (1000 - 10) % 3},
        {10, true, false, 10, 25, 5},  // a loop over the whole list by its length
    };
    // One instance serves all rows, so every row sets the list and all three options and inherits
    // nothing from the row before.
    PrefsAccessor* accessor = PrefsAccessor::Instance();
    for (const Case& c : cases)
    {
        std::vector<int> items;
        for (int i = 0; i < c.count; ++i)
            items.push_back(i);
        accessor->SetList(items);
        accessor->m_loop = c.loop;
        accessor->m_clamp = c.clamp;
        accessor->m_loopLastX = c.loopLastX;
        EXPECT_EQ(accessor->Get(c.index), c.expected) << "count " << c.count << " index " << c.index;
    }
    EXPECT_TRUE(m_errors->empty());
}

TEST_F(AccessorTest, MisuseIsReportedInsteadOfLoopingOrReadingOutOfRange)
{
    PrefsAccessor* accessor = PrefsAccessor::Instance();
    EXPECT_EQ(accessor->Get(0), 0);
    EXPECT_TRUE(HasError("empty list"));
    // The items start at 10, so a result of 0 from here on can only be the default value, not an
    // item.
    accessor->SetList({10, 11, 12});
    accessor->m_loopLastX = 0;  // would subtract nothing forever
    // An unusable last-x falls back to looping the whole list: 7 % 3 = 1, the item 11. The same
    // holds for an x of 5 on three items, where 4 % 3 = 1.
    EXPECT_EQ(accessor->Get(7), 11);
    EXPECT_TRUE(HasError("m_loopLastX 0"));
    accessor->m_loopLastX = 5;  // longer than the list
    EXPECT_EQ(accessor->Get(4), 11);
    // Emptied so that the range errors checked next come from the calls below.
    m_errors->clear();
    accessor->m_loop = false;
    accessor->m_clamp = false;
    EXPECT_EQ(accessor->Get(3), 0);
    EXPECT_TRUE(HasError("index 3 is outside"));
    accessor->m_clamp = true;
    // Clamping covers only the upper end: a negative index gives the default and an error, not the
    // first item. With looping on, a negative index gives item 0 instead.
    EXPECT_EQ(accessor->Get(-1), 0);
    EXPECT_TRUE(HasError("index -1 is outside"));
    EXPECT_EQ(accessor->GetRandom() >= 10, true);
}

TEST_F(AccessorTest, ListEditsKeepOrderAndRemoveFirstOccurrences)
{
    PrefsAccessor* accessor = PrefsAccessor::Instance();
    const int items[] = {1, 2, 3};
    accessor->SetList(items, 3);
    accessor->Add(2);
    accessor->Add(std::vector<int>{4, 2});
    // The list is now 1, 2, 3, 2, 4, 2. This takes out the first 2, leaving 1, 3, 2, 4, 2; the
    // next call takes the next 2 and ignores the absent 9.
    accessor->Remove(2);
    accessor->Remove(std::vector<int>{2, 9});
    EXPECT_EQ(accessor->GetList(), (std::vector<int>{1, 3, 4, 2}));
}

TEST_F(AccessorTest, TheCurrentItemIsSavedInTheChosenStore)
{
    Boot();
    PrefsAccessor* prefs = PrefsAccessor::Instance();
    BucketAccessor* buckets = BucketAccessor::Instance();
    prefs->SetList({5, 6, 7});
    buckets->SetList({5, 6, 7});
    EXPECT_EQ(prefs->GetCurrent(), 5);
    EXPECT_EQ(buckets->GetCurrent(), 5);
    // Reading the current item saves nothing, so the index still reads as the given default. The
    // increments below nevertheless count from 0.
    EXPECT_EQ(prefs->GetIndex(-1), -1);
    prefs->IncrementIndex(1);
    buckets->IncrementIndex(2);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("theme_index", -1), 1);
    // The name the key and sub-key would have if joined; its absence shows that the bucket
    // accessor did not write to PlayerPrefs as well.
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("prize_box_current_indexthemes"));
    EXPECT_EQ(VXCore::Nexum::Core()->GetInt("prize_box_current_index", -1, "themes"), 2);

    Restart();
    // The instances are fetched again and the lists filled again, so only the index has to survive
    // the restart: 1 picks 6 and 2 picks 7.
    prefs = PrefsAccessor::Instance();
    buckets = BucketAccessor::Instance();
    prefs->SetList({5, 6, 7});
    buckets->SetList({5, 6, 7});
    EXPECT_EQ(prefs->GetCurrent(), 6);
    EXPECT_EQ(buckets->GetCurrent(), 7);
}

TEST_F(AccessorTest, LongsAndBoolsReadBackOrFallToTheirDefaults)
{
    struct Case
    {
        const char* stored;  // nullptr: no key
        int64_t defaultValue;
        int64_t expected;
    };
    // Longs are stored as text. Text that is not entirely a number, or that does not fit 64 bits,
    // reads as 0 and not as the default. The default is used when the key is missing or the text
    // is empty.
    const Case cases[] = {
        {"12345678901", -1, 12345678901},
        {"-9223372036854775808", -1, INT64_MIN},
        {"+42", -1, 42},
        {"abc", -1, 0},
        {"12abc", -1, 0},
        {"99999999999999999999", -1, 0},  // does not fit
        {"", 7, 7},
        {nullptr, 7, 7},
    };
    for (const Case& c : cases)
    {
        // Removed before each row, so the nullptr row finds no key instead of the previous row's
        // text.
        engine::PlayerPrefs::DeleteKey("long");
        if (c.stored)
            engine::PlayerPrefs::SetString("long", c.stored);
        EXPECT_EQ(PlayerPrefsExtension::GetLong("long", c.defaultValue), c.expected)
            << (c.stored ? c.stored : "(missing)");
    }
    PlayerPrefsExtension::SetLong("long", -5000000000);
    EXPECT_EQ(engine::PlayerPrefs::GetString("long"), "-5000000000");

    // Bools are stored as ints and only 1 reads as true: a stored 2 is false even though the
    // default is true.
    engine::PlayerPrefs::SetInt("flag", 2);
    EXPECT_FALSE(PlayerPrefsExtension::GetBool("flag", true));
    EXPECT_TRUE(PlayerPrefsExtension::GetBool("missing", true));
    PlayerPrefsExtension::SetBool("flag", true);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("flag"), 1);
    EXPECT_TRUE(PlayerPrefsExtension::GetBool("flag", false));
}
}  // namespace
