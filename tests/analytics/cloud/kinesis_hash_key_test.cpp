/*
 * Treats a hash key as an unsigned 128-bit number and checks its way from decimal text to HashKey
 * and back, the comparison of two texts by value, and the key derived from a partition key.
 * Parsing and comparing return an optional, which is empty when a text is not a valid key.
 */
#include "analytics/cloud/kinesis_hash_key.h"

#include <gtest/gtest.h>

namespace
{

using namespace VXAnalytics::Cloud;

constexpr const char* MAX_TEXT = "340282366920938463463374607431768211455";  // 2^128 - 1

TEST(KinesisHashKey, ParsesTheWholeRangeAndRejectsTheRest)
{
    EXPECT_EQ(ParseHashKey("0"), HashKey{0});
    EXPECT_EQ(ParseHashKey("000123"), HashKey{123});
    EXPECT_EQ(ParseHashKey(MAX_TEXT), MAX_HASH_KEY);
    // Half the range, where a two-shard stream splits.
    EXPECT_EQ(ParseHashKey("170141183460469231731687303715884105727"), MAX_HASH_KEY / 2);
    // The last two overflow at different steps: 2^128 exceeds the maximum only when its final 6 is
    // added, while the maximum with a 0 appended is ten times too large.
    for (const char* bad : {"", "-1", "+1", "1.0", "12a", " 1", "340282366920938463463374607431768211456",
                            "3402823669209384634633746074317682114550"})
    {
        EXPECT_FALSE(ParseHashKey(bad).has_value()) << bad;
    }
}

TEST(KinesisHashKey, FormatsAndComparesAsNumbers)
{
    for (HashKey key :
         {HashKey{0}, HashKey{9}, HashKey{10}, MAX_HASH_KEY / 3, MAX_HASH_KEY - 1, MAX_HASH_KEY})
    {
        EXPECT_EQ(ParseHashKey(FormatHashKey(key)), key);
    }
    EXPECT_EQ(FormatHashKey(MAX_HASH_KEY), MAX_TEXT);
    // Numeric, not textual, order.
    EXPECT_EQ(CompareHashKeys("9", "10"), -1);
    EXPECT_EQ(CompareHashKeys("0010", "10"), 0);
    EXPECT_EQ(CompareHashKeys(MAX_TEXT, "1"), 1);
    // One unreadable side leaves no order to report, so the result is empty rather than 0.
    EXPECT_FALSE(CompareHashKeys("x", "1").has_value());
}

TEST(KinesisHashKey, PartitionKeyHashIsTheBigEndianMd5)
{
    // MD5("") = d41d8cd98f00b204e9800998ecf8427e.
    const HashKey expected = (static_cast<HashKey>(0xd41d8cd98f00b204ull) << 64) | 0xe9800998ecf8427eull;
    EXPECT_EQ(PartitionKeyHash(""), expected);
}

}  // namespace
