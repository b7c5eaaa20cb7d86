// Decimal text <-> 128-bit hash keys.

#include "analytics/cloud/kinesis_hash_key.h"

#include <algorithm>

#include "engine/net/crypto.h"

namespace VXAnalytics::Cloud
{

std::optional<HashKey> ParseHashKey(std::string_view text)
{
    if (text.empty())
    {
        return std::nullopt;
    }
    HashKey value = 0;
    for (char c : text)
    {
        if (c < '0' || c > '9')
        {
            return std::nullopt;
        }
        // The limit is tested before multiplying, because unsigned overflow would wrap silently.
        // After 34028236692093846346337460743176821145, a 5 gives exactly the maximum and passes;
        // a 6 lowers the bound by one and is refused.
        const auto digit = static_cast<unsigned>(c - '0');
        // value * 10 + digit must stay within 2^128 - 1.
        if (value > (MAX_HASH_KEY - digit) / 10)
        {
            return std::nullopt;
        }
        value = value * 10 + digit;
    }
    return value;
}

std::string FormatHashKey(HashKey key)
{
    if (key == 0)
    {
        return "0";
    }
    std::string text;
    while (key != 0)
    {
        // Digits come out lowest first: 120 builds "021", which the reverse below turns round.
        text.push_back(static_cast<char>('0' + static_cast<int>(key % 10)));
        key /= 10;
    }
    std::reverse(text.begin(), text.end());
    return text;
}

std::optional<int> CompareHashKeys(std::string_view a, std::string_view b)
{
    // Compared as numbers, since text order would put "10" before "9"; "007" equals "7".
    const std::optional<HashKey> left = ParseHashKey(a);
    const std::optional<HashKey> right = ParseHashKey(b);
    if (!left || !right)
    {
        return std::nullopt;
    }
    return *left < *right ? -1 : (*left > *right ? 1 : 0);
}

HashKey PartitionKeyHash(std::string_view partitionKey)
{
    const std::string hex = engine::Md5Hex(partitionKey);
    HashKey value = 0;
    for (char c : hex)
    {
        // Expects lower-case hex digits. The 32 digits of an MD5 fill the 128 bits exactly, the
        // first ending up highest.
        const unsigned nibble =
            c <= '9' ? static_cast<unsigned>(c - '0') : static_cast<unsigned>(c - 'a' + 10);
        value = (value << 4) | nibble;
    }
    return value;
}

}  // namespace VXAnalytics::Cloud
