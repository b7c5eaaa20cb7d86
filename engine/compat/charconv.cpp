/*
 * Converts floats and doubles to and from text on top of printf and strtod. Writing splits on
 * precision: a negative one goes to Shortest, which tries growing digit counts until the text
 * parses back to the same value, any other to WithPrecision, a single formatted print. Both copy
 * their text out through Put, which checks the caller's range. Reading measures the number with
 * MatchNumber, then Parse passes just that stretch to the C library.
 */
#include "engine/compat/charconv.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
// Copies printf output into [first, last); value_too_large when it does not fit.
std::to_chars_result Put(char* first, char* last, const char* text, int length)
{
    // A negative length is a failed snprintf. No terminating zero is written, as with the standard
    // to_chars.
    if (length < 0 || length > last - first)
        return {last, std::errc::value_too_large};
    std::memcpy(first, text, static_cast<std::size_t>(length));
    return {first + length, std::errc()};
}

// Parses in the type's own width. A float read through strtod and then narrowed would be rounded
// twice and could come out as a neighbour of the value being tested.
template <class T>
T ReadBack(const char* text)
{
    if constexpr (sizeof(T) == sizeof(float))
        return std::strtof(text, nullptr);
    else
        return std::strtod(text, nullptr);
}

// The fewest significant digits that read back as `value`; printf rounds correctly, so the
// first precision that round-trips gives the nearest such text, as the standard requires.
template <class T>
int ShortestPrecision(T value, char conversion, char* text, std::size_t room)
{
    // 9 digits bring back any float and 17 any double, so the loop stops one short and the last
    // count is returned untested. The value must be finite: a NaN is unequal to itself and would
    // never match.
    const int maxDigits = sizeof(T) == sizeof(float) ? 9 : 17;
    for (int digits = 1; digits < maxDigits; ++digits)
    {
        // With %e the precision counts digits after the point, one fewer than the significant
        // digits. For 1.25 the tries are 1e+00, 1.2e+00 and 1.25e+00; the third reads back, so the
        // result is 2.
        const int precision = conversion == 'e' ? digits - 1 : digits;
        const char format[] = {'%', '.', '*', conversion, '\0'};
        std::snprintf(text, room, format, precision, static_cast<double>(value));
        if (ReadBack<T>(text) == value)
            return precision;
    }
    return conversion == 'e' ? maxDigits - 1 : maxDigits;
}

std::to_chars_result Special(char* first, char* last, double value)
{
    const char* text =
        std::isnan(value) ? (std::signbit(value) ? "-nan" : "nan") : (std::signbit(value) ? "-inf" : "inf");
    return Put(first, last, text, static_cast<int>(std::strlen(text)));
}

template <class T>
std::to_chars_result Shortest(char* first, char* last, T value, std::chars_format format)
{
    if (!std::isfinite(value))
        return Special(first, last, value);
    char text[64];
    if (format == std::chars_format::scientific)
    {
        const int precision = ShortestPrecision(value, 'e', text, sizeof(text));
        return Put(first, last, text,
                   std::snprintf(text, sizeof(text), "%.*e", precision, static_cast<double>(value)));
    }
    if (format == std::chars_format::fixed)
    {
        // Fixed: the fewest decimals that read back.
        for (int decimals = 0; decimals < 400; ++decimals)
        {
            // Whole numbers end at 0 decimals, however long. 1e-300 prints as zero until decimals
            // reaches 300, and the smallest double needs 324, which the bound of 400 covers.
            const int length =
                std::snprintf(text, sizeof(text), "%.*f", decimals, static_cast<double>(value));
            if (length < static_cast<int>(sizeof(text)) && ReadBack<T>(text) == value)
                return Put(first, last, text, length);
            if (length >= static_cast<int>(sizeof(text)))
            {
                std::string big(static_cast<std::size_t>(length) + 1, '\0');
                std::snprintf(big.data(), big.size(), "%.*f", decimals, static_cast<double>(value));
                if (ReadBack<T>(big.c_str()) == value)
                    return Put(first, last, big.c_str(), length);
            }
        }
        return {last, std::errc::value_too_large};
    }
    const int precision = ShortestPrecision(value, 'e', text, sizeof(text));
    const int scientificLength =
        std::snprintf(text, sizeof(text), "%.*e", precision, static_cast<double>(value));
    const std::string scientific(text, static_cast<std::size_t>(scientificLength));
    char fixedText[400];
    std::to_chars_result fixed =
        Shortest(fixedText, fixedText + sizeof(fixedText), value, std::chars_format::fixed);
    if (format == std::chars_format::general)
    {
        // General: fixed for decimal exponents from -4 to 5 (printf's %g with its default
        // precision), else scientific; the shortest digits either way.
        const int exponent = std::atoi(std::strchr(scientific.c_str(), 'e') + 1);
        // The exponent comes from the rounded text. 123456 has exponent 5 and stays fixed, 1000000
        // has 6 and becomes 1e+06, 0.0001 has -4 and stays fixed.
        if (exponent >= -4 && exponent < 6 && fixed.ec == std::errc())
            return Put(first, last, fixedText, static_cast<int>(fixed.ptr - fixedText));
        return Put(first, last, scientific.data(), scientificLength);
    }
    // Plain: the shorter of the fixed and scientific spellings, fixed on a tie.
    if (fixed.ec == std::errc() && fixed.ptr - fixedText <= scientificLength)
        return Put(first, last, fixedText, static_cast<int>(fixed.ptr - fixedText));
    return Put(first, last, scientific.data(), scientificLength);
}

std::to_chars_result WithPrecision(char* first, char* last, double value, std::chars_format format,
                                   int precision)
{
    if (!std::isfinite(value))
        return Special(first, last, value);
    const char* spec = format == std::chars_format::scientific ? "%.*e"
                       : format == std::chars_format::fixed    ? "%.*f"
                       : format == std::chars_format::hex      ? "%.*a"
                                                               : "%.*g";
    char text[512];
    const int length = std::snprintf(text, sizeof(text), spec, precision < 0 ? 6 : precision, value);
    if (length >= static_cast<int>(sizeof(text)))
        return {last, std::errc::value_too_large};
    const char* start = text;
    int size = length;
    if (format == std::chars_format::hex && size > 2)
    {
        // to_chars writes hex without the "0x" printf puts in front.
        const bool negative = text[0] == '-';
        // The sign stays and the rest slides over the prefix: -0x1.8p+1 becomes -1.8p+1, 9
        // characters to 7. The ranges overlap, hence memmove. The terminator is not moved, so the
        // text must be taken by size.
        std::memmove(text + (negative ? 1 : 0), text + (negative ? 3 : 2),
                     static_cast<std::size_t>(size - (negative ? 3 : 2)));
        size -= 2;
    }
    return Put(first, last, start, size);
}

// The general-format number grammar of from_chars: [-] digits [. digits] [(e|E) [+|-] digits],
// with "inf", "infinity" and "nan" (any case). Returns the length of the longest match, 0 if none.
std::size_t MatchNumber(const char* first, const char* last, std::chars_format format)
{
    const char* p = first;
    if (p < last && *p == '-')
        ++p;
    auto matchWord = [&](const char* word)
    {
        const std::size_t n = std::strlen(word);
        if (static_cast<std::size_t>(last - p) < n)
            return false;
        for (std::size_t i = 0; i < n; ++i)
            if ((p[i] | 0x20) != word[i])
                return false;
        return true;
    };
    // The longer word is tried first, or "infinity" would match as "inf" and leave five characters
    // unread. "infinite" still matches by its first three.
    if (matchWord("infinity"))
        return static_cast<std::size_t>(p + 8 - first);
    if (matchWord("inf") || matchWord("nan"))
        return static_cast<std::size_t>(p + 3 - first);
    std::size_t digits = 0;
    while (p < last && *p >= '0' && *p <= '9')
        ++p, ++digits;
    if (p < last && *p == '.')
    {
        ++p;
        while (p < last && *p >= '0' && *p <= '9')
            ++p, ++digits;
    }
    if (digits == 0)
        return 0;
    if (format != std::chars_format::fixed && p < last && (*p == 'e' || *p == 'E'))
    {
        // q looks ahead, and p follows when at least one exponent digit is found: "1e+" matches
        // just "1", while "1e+5" matches whole. The scientific format needs an exponent, so there
        // both "1e+" and "1" give 0.
        const char* q = p + 1;
        if (q < last && (*q == '+' || *q == '-'))
            ++q;
        const char* exponentStart = q;
        while (q < last && *q >= '0' && *q <= '9')
            ++q;
        if (q > exponentStart)
            p = q;
        else if (format == std::chars_format::scientific)
            return 0;
    }
    else if (format == std::chars_format::scientific)
    {
        return 0;
    }
    return static_cast<std::size_t>(p - first);
}

template <class T>
std::from_chars_result Parse(const char* first, const char* last, T& value, std::chars_format format)
{
    const std::size_t length = MatchNumber(first, last, format);
    if (length == 0)
        return {first, std::errc::invalid_argument};
    // The input range need not end in a zero, which the C functions require. The copy also holds
    // them to the matched grammar: of "0x10" they see just "0", where strtod on the whole text
    // would read 16.
    const std::string text(first, length);
    errno = 0;
    char* end = nullptr;
    T parsed;
    if constexpr (sizeof(T) == sizeof(float))
        parsed = std::strtof(text.c_str(), &end);
    else
        parsed = std::strtod(text.c_str(), &end);
    // A range error counts when the result collapsed to zero or infinity: 1e400 fails and leaves
    // value as it was. A subnormal such as 1e-310 may also set ERANGE, yet it is a usable result
    // and is stored.
    if (errno == ERANGE && (parsed == 0 || std::isinf(parsed)))
        return {first + length, std::errc::result_out_of_range};
    value = parsed;
    return {first + length, std::errc()};
}
}  // namespace

namespace engine::compat
{
// The search runs in float precision, so 0.1f gives 0.1; widened to double first, it would take
// 0.10000000149011612 to read back.
std::to_chars_result FloatToChars(char* first, char* last, float value, std::chars_format format,
                                  int precision)
{
    return precision < 0 ? Shortest(first, last, value, format)
                         : WithPrecision(first, last, value, format, precision);
}
std::to_chars_result FloatToChars(char* first, char* last, double value, std::chars_format format,
                                  int precision)
{
    return precision < 0 ? Shortest(first, last, value, format)
                         : WithPrecision(first, last, value, format, precision);
}
// The type of value picks strtof or strtod, so "1e39" is out of range here but an ordinary number
// for the double overload.
std::from_chars_result FloatFromChars(const char* first, const char* last, float& value,
                                      std::chars_format format)
{
    return Parse(first, last, value, format);
}
std::from_chars_result FloatFromChars(const char* first, const char* last, double& value,
                                      std::chars_format format)
{
    return Parse(first, last, value, format);
}

#if defined(ENGINE_COMPAT_FLOAT_CHARCONV)
std::to_chars_result to_chars(char* first, char* last, float value)
{
    return FloatToChars(first, last, value, std::chars_format::general, -1);
}
std::to_chars_result to_chars(char* first, char* last, double value)
{
    return FloatToChars(first, last, value, std::chars_format::general, -1);
}
std::to_chars_result to_chars(char* first, char* last, float value, std::chars_format format)
{
    return FloatToChars(first, last, value, format, -1);
}
std::to_chars_result to_chars(char* first, char* last, double value, std::chars_format format)
{
    return FloatToChars(first, last, value, format, -1);
}
// A negative precision means 6 here, as in printf.
std::to_chars_result to_chars(char* first, char* last, float value, std::chars_format format, int precision)
{
    // FloatToChars takes a negative precision as a request for the shortest text, so it is
    // replaced before the call.
    return FloatToChars(first, last, value, format, precision < 0 ? 6 : precision);
}
std::to_chars_result to_chars(char* first, char* last, double value, std::chars_format format, int precision)
{
    return FloatToChars(first, last, value, format, precision < 0 ? 6 : precision);
}
std::from_chars_result from_chars(const char* first, const char* last, float& value, std::chars_format format)
{
    return FloatFromChars(first, last, value, format);
}
std::from_chars_result from_chars(const char* first, const char* last, double& value,
                                  std::chars_format format)
{
    return FloatFromChars(first, last, value, format);
}
#endif
}  // namespace engine::compat
