// Number captions in the invariant culture (group separator ",", decimal point "."):
// the numeric format patterns the kit's content uses ("#,##0", "0.00", "N0"), the general
// float form, and "{0}" placeholders of caption formats ("${0}", "{0}s").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace VXGameplay
{
class NumberFormat
{
public:
    // `value` with a pattern: "#,##0" groups thousands, "0.00" fixes two decimals, "N0" / "n2"
    // are grouped with that many decimals, "" and "G" give the general form. Rounds half away
    // from zero. Unknown letters are kept as literal text around the number.
    static std::string Format(double value, std::string_view pattern);
    // Exact for every 64-bit integer (no detour through double) when the pattern has no decimals.
    static std::string Format(int64_t value, std::string_view pattern);
    // Up to 7 significant digits, no trailing zeros, exponent form ("1E-07") only when needed.
    static std::string General(float value);
    // `format` with every "{0}" replaced by `text`.
    static std::string Substitute(std::string_view format, std::string_view text);
    // True when `format` holds a "{0}" placeholder.
    static bool HasPlaceholder(std::string_view format)
    {
        return format.find("{0}") != std::string_view::npos;
    }
};
}  // namespace VXGameplay
