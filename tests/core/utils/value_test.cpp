/*
 * Pins down the behaviour of a tagged value that can be null, bool, number, string, list or map:
 * which kind each C++ argument yields, which conversions the checked accessors allow, and how
 * members are found, ordered, erased, compared and copied. The bulk map tests work with sizes on
 * both sides of SMALL_MAP_SIZE, because lookup switches to a hash index there while order and
 * results must stay the same. They walk the map in step with a second map or a computed sequence,
 * so a wrong order fails as well as a wrong value. The tests share no state.
 */
#include "core/utils/value.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace
{
using VXCore::Utils::Value;

TEST(ValueTest, ConstructorsPickTheKindOfTheCppType)
{
    struct Case
    {
        const char* name;
        Value value;
        Value::Type type;
    };
    const std::string text = "std::string";
    // An unsigned int becomes INT64 because 4294967295 would not fit a 32-bit int, while a short
    // fits and becomes INT. float and double stay apart as two kinds.
    const Case cases[] = {
        {"default", Value(), Value::Type::NULL_VALUE},
        {"nullptr", Value(nullptr), Value::Type::NULL_VALUE},
        {"bool", Value(true), Value::Type::BOOL},
        {"int literal", Value(3), Value::Type::INT},
        {"int64_t", Value(int64_t{3}), Value::Type::INT64},
        {"long long", Value(9007199254740993LL), Value::Type::INT64},
        {"short", Value(static_cast<short>(7)), Value::Type::INT},
        {"unsigned int", Value(7u), Value::Type::INT64},
        {"float literal", Value(3.0f), Value::Type::FLOAT},
        {"double literal", Value(3.0), Value::Type::DOUBLE},
        {"string literal", Value("text"), Value::Type::STRING},
        {"std::string", Value(text), Value::Type::STRING},
        {"string_view", Value(std::string_view("view")), Value::Type::STRING},
        {"list", Value(Value::List{1, 2}), Value::Type::LIST},
        {"map", Value(Value::Map{{"a", 1}}), Value::Type::MAP},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.value.GetType(), c.type);
    }
    // The table compares kinds only, so these two lines check that the content survives the
    // conversion as well.
    EXPECT_EQ(*Value("text").AsString(), "text");
    EXPECT_EQ(*Value(7u).AsInt64(), 7);
}

TEST(ValueTest, CheckedAccessorsRefuseTheWrongKindAndConvertNumbers)
{
    const Value text("5");
    // An empty optional tests false but one holding 0 does not, so this proves refusal. The text
    // would parse as 5, which shows that accessors go by the stored kind and do not parse.
    EXPECT_FALSE(text.AsInt());
    EXPECT_FALSE(text.AsFloat());
    EXPECT_FALSE(text.AsBool());
    EXPECT_EQ(text.AsList(), nullptr);
    EXPECT_EQ(text.AsMap(), nullptr);
    EXPECT_FALSE(text.IsNumber());

    // Bools and numbers do not convert in either direction: 1 is not read as true, nor true as 1.
    EXPECT_FALSE(Value(1).AsBool());
    EXPECT_EQ(Value(true).AsInt(), std::nullopt);
    EXPECT_EQ(Value().AsString(), nullptr);

    // 64-bit integers read as 32-bit exactly when they fit.
    EXPECT_EQ(Value(int64_t{-2147483648LL}).AsInt(), -2147483647 - 1);
    EXPECT_EQ(Value(int64_t{2147483647}).AsInt(), 2147483647);
    // One past the largest 32-bit int gives nullopt instead of wrapping to a negative number;
    // AsInt64 on the same value still returns it whole.
    EXPECT_EQ(Value(int64_t{2147483648LL}).AsInt(), std::nullopt);
    EXPECT_EQ(Value(int64_t{2147483648LL}).AsInt64(), 2147483648LL);
    EXPECT_EQ(Value(42).AsInt64(), 42);

    // Floating-point kinds are not truncated into integers.
    EXPECT_EQ(Value(3.0f).AsInt(), std::nullopt);
    EXPECT_EQ(Value(3.0).AsInt64(), std::nullopt);

    // Every number converts to float and double.
    EXPECT_EQ(Value(3).AsFloat(), 3.0f);
    EXPECT_EQ(Value(int64_t{1} << 40).AsDouble(), 1099511627776.0);
    EXPECT_EQ(Value(0.5).AsFloat(), 0.5f);
    // 0.1f widened to double differs from the literal 0.1, so the expected value has to take the
    // same route through float.
    EXPECT_EQ(Value(0.1f).AsDouble(), static_cast<double>(0.1f));
    EXPECT_TRUE(Value(0.5).IsNumber());
}

TEST(ValueTest, MapKeepsInsertionOrderAndOverwritesInPlace)
{
    // Starts as null; the first operator[] with a key turns it into a map.
    Value record;
    record["zeta"] = 1;
    record["alpha"] = "two";
    record["mid"] = Value();
    record["alpha"] = 3.5;  // overwrite keeps its position
    ASSERT_TRUE(record.IsMap());

    std::vector<std::string> keys;
    for (const auto& [key, value] : *record.AsMap())
    {
        keys.push_back(key);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"zeta", "alpha", "mid"}));
    EXPECT_EQ(record.Find("alpha")->AsDouble(), 3.5);
    // A stored null is still a member, so Find returns a pointer to it; nullptr is kept for a key
    // that is absent.
    EXPECT_TRUE(record.Find("mid")->IsNull());
    EXPECT_TRUE(record.Contains("mid"));
    EXPECT_EQ(record.Find("missing"), nullptr);
    EXPECT_EQ(Value(5).Find("zeta"), nullptr);

    // operator[] on a missing key appends a null member.
    EXPECT_TRUE(record["new"].IsNull());
    // Three members plus the one that reading "new" has just added. A lookup that must not change
    // the map needs Find or Contains.
    EXPECT_EQ(record.Size(), 4u);

    EXPECT_TRUE(record.Erase("zeta"));
    EXPECT_FALSE(record.Erase("zeta"));
    EXPECT_EQ(record.AsMap()->begin()->first, "alpha");
    EXPECT_EQ(record.Size(), 3u);

    Value::Map& map = *record.AsMap();
    // Set follows the same rule as operator[]: an existing key is overwritten where it stands, so
    // "alpha" stays first.
    map.Set("alpha", Value("again"));
    EXPECT_EQ(*map.Find("alpha")->AsString(), "again");
    EXPECT_EQ(map.begin()->first, "alpha");
}

// Maps above the small size switch to a hash index; it must stay right through growth, erase,
// copy and move.
TEST(ValueTest, LargeMapLookupStaysConsistentThroughEraseCopyAndMove)
{
    constexpr int COUNT = 10000;
    Value::Map map;
    for (int i = 0; i < COUNT; ++i)
    {
        map.Set("key_" + std::to_string(i), Value(i));
    }
    ASSERT_EQ(map.Size(), static_cast<std::size_t>(COUNT));
    for (int i = 0; i < COUNT; ++i)
    {
        const Value* found = map.Find("key_" + std::to_string(i));
        // ASSERT stops the test here, because the next line dereferences the pointer.
        ASSERT_NE(found, nullptr) << i;
        ASSERT_EQ(found->AsInt(), i);
    }
    EXPECT_EQ(map.Find("key_10000"), nullptr);

    // Erase every third key; the rest keep their order and stay findable.
    for (int i = 0; i < COUNT; i += 3)
    {
        ASSERT_TRUE(map.Erase("key_" + std::to_string(i)));
    }
    // Survivors run 1, 2, 4, 5, 7 and so on: after 1 the step is 1, after 2 (remainder 2) it is 2,
    // which skips the erased 3.
    int expected = 1;
    for (const auto& [key, value] : map)
    {
        ASSERT_EQ(value.AsInt(), expected);
        expected += expected % 3 == 2 ? 2 : 1;
    }
    for (int i = 0; i < COUNT; ++i)
    {
        const bool present = map.Contains("key_" + std::to_string(i));
        ASSERT_EQ(present, i % 3 != 0) << i;
    }

    // key_4 and key_9998 leave remainders 1 and 2 when divided by 3, so both survived the erase
    // and must be found through the copy and the moved map.
    Value::Map copy = map;
    copy.Set("extra", Value(true));
    EXPECT_FALSE(map.Contains("extra"));
    EXPECT_EQ(copy.Find("key_4")->AsInt(), 4);

    Value::Map moved = std::move(copy);
    EXPECT_EQ(moved.Find("key_9998")->AsInt(), 9998);
    EXPECT_TRUE(moved.Contains("extra"));

    // Shrinking back below the small size drops the index; lookups still work.
    Value::Map small;
    for (int i = 0; i < 12; ++i)
    {
        small.Set(std::to_string(i), Value(i));
    }
    // Ten of the twelve go, leaving "10" and "11".
    for (int i = 0; i < 10; ++i)
    {
        small.Erase(std::to_string(i));
    }
    EXPECT_EQ(small.Find("11")->AsInt(), 11);
    EXPECT_EQ(small.Find("3"), nullptr);
}

// A map built from a whole member list must equal the same members Set one by one: same order
// (a repeated key keeps its first place), last value wins, and lookup works on either side of
// the indexed size.
TEST(ValueTest, MapFromMemberListMatchesRepeatedSet)
{
    // Returns key_0 to key_(count-1) followed by the extra keys, which lets a row repeat an early
    // key at the end.
    auto keys = [](int count, std::vector<std::string> extra)
    {
        std::vector<std::string> result;
        for (int i = 0; i < count; ++i)
        {
            result.push_back("key_" + std::to_string(i));
        }
        result.insert(result.end(), extra.begin(), extra.end());
        return result;
    };
    struct Case
    {
        const char* name;
        std::vector<std::string> keys;
    };
    const int large = static_cast<int>(Value::Map::SMALL_MAP_SIZE) + 20;
    // In "small, key three times" the keys are key_0, key_1, key_2, key_1, x, key_1 with values 0
    // to 5. The result has four members in the order key_0, key_1, key_2, x, and key_1 holds 5.
    // The two-letter row would merge distinct keys if only length and last byte were compared.
    const Case cases[] = {
        {"empty", {}},
        {"small distinct", keys(5, {})},
        {"small, same length and last byte", {"ab", "bb", "cb", "ab"}},
        {"small, key three times", keys(3, {"key_1", "x", "key_1"})},
        {"empty key repeated", {"", "a", ""}},
        {"full small map", keys(static_cast<int>(Value::Map::SMALL_MAP_SIZE), {})},
        {"large distinct", keys(large, {})},
        {"large, early key repeated last", keys(large, {"key_0"})},
        {"large, repeats only", keys(large, {"key_7", "key_7", "key_30"})},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<Value::Member> members;
        Value::Map expected;
        for (std::size_t i = 0; i < c.keys.size(); ++i)
        {
            // The value is the position in the list, so it tells which of several repeats won.
            members.emplace_back(c.keys[i], Value(static_cast<int>(i)));
            expected.Set(c.keys[i], Value(static_cast<int>(i)));
        }
        Value::Map built(std::move(members));
        // Equal sizes must hold before the loop below, which advances the second iterator without
        // checking for its end.
        ASSERT_EQ(built.Size(), expected.Size());
        auto theirs = expected.begin();
        for (const auto& [key, value] : built)
        {
            EXPECT_EQ(key, theirs->first);
            EXPECT_EQ(value, theirs->second) << key;
            ++theirs;
        }
        for (const std::string& key : c.keys)
        {
            ASSERT_NE(built.Find(key), nullptr) << key;
            EXPECT_EQ(*built.Find(key), *expected.Find(key)) << key;
        }
        EXPECT_EQ(built.Find("absent"), nullptr);

        // It stays a working map: later changes keep lookup consistent.
        built.Set("added", Value(-1));
        EXPECT_EQ(built.Find("added")->AsInt(), -1);
        if (!c.keys.empty())
        {
            // One Erase must be enough even for a repeated key; a leftover duplicate would still
            // be found on the next line.
            EXPECT_TRUE(built.Erase(c.keys.back()));
            EXPECT_EQ(built.Find(c.keys.back()), nullptr);
        }
        EXPECT_EQ(built.Find("added")->AsInt(), -1);
    }
}

TEST(ValueTest, EraseIfRemovesInOnePassAndKeepsOrderAndLookup)
{
    for (int size : {10, 40})  // below and above the hashed-index threshold
    {
        SCOPED_TRACE(size);
        Value::Map map;
        for (int i = 0; i < size; ++i)
            map.Set("k" + std::to_string(i), Value(i));
        // The character '0' has the even code 48, so the parity of the last character is that of
        // the number: k0, k2 and so on go, 5 of 10 or 20 of 40.
        const std::size_t removed = map.EraseIf([](std::string_view key) { return key.back() % 2 == 0; });
        EXPECT_EQ(removed, static_cast<std::size_t>(size / 2));
        int expected = 1;
        for (const auto& [key, value] : map)
        {
            EXPECT_EQ(key, "k" + std::to_string(expected));
            expected += 2;
        }
        EXPECT_EQ(map.Find("k0"), nullptr);
        // The last key is k9 or k39, both odd, so it survives but now stands at an earlier
        // position that lookup must know.
        ASSERT_NE(map.Find("k" + std::to_string(size - 1)), nullptr);
        EXPECT_EQ(map.Find("k" + std::to_string(size - 1))->AsInt(), size - 1);
        map.Set("k0", Value(100));
        EXPECT_EQ(map.Find("k0")->AsInt(), 100);
        EXPECT_EQ(map.EraseIf([](std::string_view) { return false; }), 0u);
    }
}

TEST(ValueTest, ListAccessAndPush)
{
    Value list;
    list.Push(1);
    list.Push("two");
    // Push returns a reference to the element inside the list, so "inner" is written into the
    // stored map and not into a temporary.
    list.Push(Value::MakeMap())["inner"] = 3;
    ASSERT_TRUE(list.IsList());
    EXPECT_EQ(list.Size(), 3u);
    EXPECT_EQ(list[0].AsInt(), 1);
    EXPECT_EQ(*list[1].AsString(), "two");
    EXPECT_EQ(list[2].Find("inner")->AsInt(), 3);
    EXPECT_EQ(list.At(3), nullptr);
    EXPECT_EQ(Value("x").At(0), nullptr);
    EXPECT_EQ(Value(5).Size(), 0u);
}

TEST(ValueTest, DeepEqualityIsKindStrictAndIgnoresMemberOrder)
{
    EXPECT_EQ(Value(3), Value(3));
    // Equality does not convert between kinds, although AsInt64 would return 3 for both values.
    EXPECT_NE(Value(3), Value(int64_t{3}));
    EXPECT_NE(Value(3), Value(3.0f));
    EXPECT_NE(Value(3.0f), Value(3.0));
    EXPECT_NE(Value(), Value(false));
    EXPECT_EQ(Value("a"), Value(std::string("a")));

    const Value left(Value::Map{{"a", 1}, {"b", Value(Value::List{1, "x"})}});
    const Value reordered(Value::Map{{"b", Value(Value::List{1, "x"})}, {"a", 1}});
    const Value differentElement(Value::Map{{"a", 1}, {"b", Value(Value::List{1, "y"})}});
    // Each member of left is also here with an equal value, so a comparison that walked only
    // left's members would miss the difference.
    const Value extraMember(Value::Map{{"a", 1}, {"b", Value(Value::List{1, "x"})}, {"c", 0}});
    EXPECT_EQ(left, reordered);
    EXPECT_NE(left, differentElement);
    EXPECT_NE(left, extraMember);
    EXPECT_NE(Value(Value::List{1, 2}), Value(Value::List{2, 1}));
}

TEST(ValueTest, CopiesAreDeepAndMovesTransferTheTree)
{
    Value original;
    // The missing key first becomes a null member, which Push then turns into a list.
    original["list"].Push(1);
    original["map"]["x"] = "y";

    Value copy = original;
    // Both edits go one level below the top map; a shallow copy would let them show up in
    // original.
    copy["list"].Push(2);
    (*copy.Find("map"))["x"] = "changed";
    EXPECT_EQ(original.Find("list")->Size(), 1u);
    EXPECT_EQ(*original.Find("map")->Find("x")->AsString(), "y");

    Value moved = std::move(copy);
    EXPECT_EQ(moved.Find("list")->Size(), 2u);
    EXPECT_EQ(*moved.Find("map")->Find("x")->AsString(), "changed");
}

}  // namespace
