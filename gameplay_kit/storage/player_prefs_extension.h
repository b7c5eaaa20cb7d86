// 64-bit integers and booleans on top of the preference storage, which itself keeps only ints,
// floats and strings. A long is stored as its decimal text, a bool as the int 1 or 0. Main
// thread only (the preference storage is).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace VXGameplay
{
class PlayerPrefsExtension
{
public:
    // The long stored under `key`: `defaultValue` when the key is missing or empty, 0 when its
    // text is not a signed 64-bit decimal number.
    static int64_t GetLong(const std::string& key, int64_t defaultValue);
    // Stores the decimal text of `value` under `key`.
    static void SetLong(const std::string& key, int64_t value);
    // True exactly when the int under `key` (default: `defaultValue` as 1 or 0) is 1.
    static bool GetBool(const std::string& key, bool defaultValue);
    // Stores 1 or 0 under `key`.
    static void SetBool(const std::string& key, bool value);

    // The whole of `text` as a signed 64-bit decimal number (an optional sign, then digits).
    static std::optional<int64_t> ParseLong(std::string_view text);
};
}  // namespace VXGameplay
