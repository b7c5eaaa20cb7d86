#pragma once
// Kinesis hash keys: unsigned 128-bit integers written as decimal text (0 to 2^128 - 1). A shard
// owns a closed range of them; a record lands on the shard whose range holds its explicit hash
// key, or else the MD5 of its partition key read as a big-endian integer.

#include <optional>
#include <string>
#include <string_view>

namespace VXAnalytics::Cloud
{

// g++ and clang provide this type; it is all the arithmetic hash keys need.
__extension__ typedef unsigned __int128 HashKey;

// The largest hash key, 2^128 - 1.
inline constexpr HashKey MAX_HASH_KEY = ~static_cast<HashKey>(0);

// The value of decimal text (digits only, leading zeros allowed); nullopt when empty, not all
// digits, or above 2^128 - 1.
std::optional<HashKey> ParseHashKey(std::string_view text);

// Decimal text of `key`, without leading zeros.
std::string FormatHashKey(HashKey key);

// -1, 0 or 1 as `a` is below, equal to or above `b`; nullopt when either does not parse.
std::optional<int> CompareHashKeys(std::string_view a, std::string_view b);

// The hash key the service derives from a partition key (MD5, big-endian).
HashKey PartitionKeyHash(std::string_view partitionKey);

}  // namespace VXAnalytics::Cloud
