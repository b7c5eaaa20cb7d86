/*
 * Turns numbers into caption text by a small pattern language: a plain form, "N" with a digit
 * count, or a mask with text around it. Parse reduces the pattern to flags, a decimal count and
 * the surrounding text. Outside the plain form, both Format overloads prepare unsigned digits,
 * group them if asked, and add sign, prefix and suffix last. Substitute works separately and puts
 * finished text into a template.
 */
#include "gameplay_kit/upgrades/number_format.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace VXGameplay
{
namespace
{
struct Pattern
{
    bool general = false;
    bool grouped = false;
    int decimals = 0;
    std::string prefix, suffix;
};

Pattern Parse(std::string_view pattern)
{
    Pattern p;
    if (pattern.empty() || pattern == "G" || pattern == "g")
    {
        p.general = true;
        return p;
    }
    if ((pattern[0] == 'N' || pattern[0] == 'n') && pattern.size() <= 3)
    {
        p.grouped = true;
        // "N" alone means two decimals, "N0" none.
        p.decimals = pattern.size() > 1 ? std::atoi(std::string(pattern.substr(1)).c_str()) : 2;
        return p;
    }
    const size_t first = pattern.find_first_of("#0,.");
    // Without a mask character the number is written plainly and the pattern's own text is
    // dropped.
    if (first == std::string_view::npos)
    {
        p.general = true;
        return p;
    }
    const size_t last = pattern.find_last_of("#0,.");
    // "$#,##0.00k" splits into prefix "$", body "#,##0.00" and suffix "k"; the comma before the
    // point turns on grouping, and the two zeros after it give two decimals.
    p.prefix = std::string(pattern.substr(0, first));
    p.suffix = std::string(pattern.substr(last + 1));
    const std::string_view body = pattern.substr(first, last - first + 1);
    const size_t point = body.find('.');
    p.grouped = body.substr(0, point).find(',') != std::string_view::npos;
    if (point != std::string_view::npos)
        for (char c : body.substr(point + 1))
            if (c == '0')
                ++p.decimals;
    return p;
}

// Expects bare digits: "1234567" becomes "1,234,567", but a sign would count as a digit and "-123"
// would become "-,123".
std::string Group(std::string digits)
{
    std::string out;
    const size_t n = digits.size();
    for (size_t i = 0; i < n; ++i)
    {
        out += digits[i];
        const size_t remaining = n - 1 - i;
        if (remaining > 0 && remaining % 3 == 0)
            out += ',';
    }
    return out;
}
}  // namespace

std::string NumberFormat::General(float value)
{
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "Infinity" : "-Infinity";
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%.7G", static_cast<double>(value));
    std::string text = buffer;
    // %G writes at least two exponent digits with a sign already ("1E-07", "1.5E+08").
    if (text == "-0")
        text = "0";
    return text;
}

std::string NumberFormat::Format(double value, std::string_view pattern)
{
    const Pattern p = Parse(pattern);
    if (p.general)
        return General(static_cast<float>(value));
    const double scale = std::pow(10.0, p.decimals);
    // Half away from zero, as number captions round.
    const double rounded = std::round(std::fabs(value) * scale);
    // A value that rounds to zero loses its sign: -0.004 with two decimals gives "0.00".
    const bool negative = value < 0 && rounded != 0.0;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.0f", rounded);
    std::string digits = buffer;
    std::string fraction;
    if (p.decimals > 0)
    {
        // Pads so that one digit is left before the point: 0.05 with two decimals is "5" here,
        // grows to "005" and splits into "0" and "05".
        while (static_cast<int>(digits.size()) <= p.decimals)
            digits.insert(digits.begin(), '0');
        fraction = digits.substr(digits.size() - static_cast<size_t>(p.decimals));
        digits.erase(digits.size() - static_cast<size_t>(p.decimals));
    }
    std::string text = p.grouped ? Group(digits) : digits;
    if (!fraction.empty())
        text += "." + fraction;
    return p.prefix + (negative ? "-" : "") + text + p.suffix;
}

std::string NumberFormat::Format(int64_t value, std::string_view pattern)
{
    const Pattern p = Parse(pattern);
    if (p.general || p.decimals > 0)
        return p.general ? std::to_string(value) : Format(static_cast<double>(value), pattern);
    // Working on the text keeps large values exact, where a double would lose digits above 2^53,
    // and avoids negating the smallest int64_t, which would overflow.
    std::string digits = std::to_string(value);
    const bool negative = !digits.empty() && digits[0] == '-';
    if (negative)
        digits.erase(0, 1);
    return p.prefix + (negative ? "-" : "") + (p.grouped ? Group(digits) : digits) + p.suffix;
}

std::string NumberFormat::Substitute(std::string_view format, std::string_view text)
{
    std::string out;
    size_t start = 0;
    while (true)
    {
        const size_t at = format.find("{0}", start);
        if (at == std::string_view::npos)
            break;
        out.append(format.substr(start, at - start));
        out.append(text);
        // Continues behind the placeholder in the template, so a "{0}" inside the inserted text is
        // not replaced again.
        start = at + 3;
    }
    out.append(format.substr(start));
    return out;
}
}  // namespace VXGameplay
