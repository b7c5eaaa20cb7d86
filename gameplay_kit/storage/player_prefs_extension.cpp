/*
 * Maps longs onto string preferences and booleans onto int ones; GetLong reads back through
 * ParseLong the text that SetLong wrote.
 */
#include "gameplay_kit/storage/player_prefs_extension.h"

#include <charconv>

#include "engine/platform/player_prefs.h"

namespace VXGameplay
{
std::optional<int64_t> PlayerPrefsExtension::ParseLong(std::string_view text)
{
    const char* first = text.data();
    const char* last = text.data() + text.size();
    // from_chars takes a leading minus but not a plus; the stored text may come from elsewhere.
    if (first != last && *first == '+' && last - first > 1 && first[1] != '-')
        ++first;
    int64_t value = 0;
    auto [end, error] = std::from_chars(first, last, value);
    // The whole text must be consumed, so "12a" and " 12" fail, as does a number beyond 64 bits.
    // "+5" gives 5, while "+" and "+-5" keep their plus and are refused by from_chars.
    if (error != std::errc() || end != last || first == last)
        return std::nullopt;
    return value;
}

int64_t PlayerPrefsExtension::GetLong(const std::string& key, int64_t defaultValue)
{
    const std::string text = engine::PlayerPrefs::GetString(key, "");
    if (text.empty())
        return defaultValue;
    return ParseLong(text).value_or(0);
}

void PlayerPrefsExtension::SetLong(const std::string& key, int64_t value)
{
    engine::PlayerPrefs::SetString(key, std::to_string(value));
}

bool PlayerPrefsExtension::GetBool(const std::string& key, bool defaultValue)
{
    // A stored int other than 1, such as 2, reads as false.
    return engine::PlayerPrefs::GetInt(key, defaultValue ? 1 : 0) == 1;
}

void PlayerPrefsExtension::SetBool(const std::string& key, bool value)
{
    engine::PlayerPrefs::SetInt(key, value ? 1 : 0);
}
}  // namespace VXGameplay
