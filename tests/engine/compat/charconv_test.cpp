// The portable floating-point conversions against the standard library's (where it has them):
// the same text and the same parse results, so the JSON writer and reader behave the same on
// targets that need the stand-ins.
#include "engine/compat/charconv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <system_error>

namespace
{
using engine::compat::FloatFromChars;
using engine::compat::FloatToChars;

// Reinterprets raw random bits as a float or double. A 4-byte T uses only the low 32 bits, so
// 0x3F800000 gives 1.0f; any other T is filled straight from the 64-bit word, so it must be 8
// bytes wide. memcpy copies the representation without breaking the aliasing rules.
template <class T>
T FromBits(uint64_t bits)
{
    T value;
    if constexpr (sizeof(T) == 4)
    {
        const auto narrow = static_cast<uint32_t>(bits);
        std::memcpy(&value, &narrow, sizeof(value));
    }
    else
    {
        std::memcpy(&value, &bits, sizeof(value));
    }
    return value;
}

// Finite values over the whole range (random bit patterns, subnormals included) and a few chosen ones.
template <class T>
std::vector<T> Samples()
{
    std::vector<T> values = {T(1),
                             T(-1),
                             T(0.1),
                             T(1e-5),
                             T(123456789),
                             T(0.3),
                             T(2.5e-38),
                             std::numeric_limits<T>::max(),
                             std::numeric_limits<T>::min(),
                             std::numeric_limits<T>::denorm_min(),
                             std::numeric_limits<T>::lowest()};
    // The fixed seed gives every run the same values, so a mismatch can be reproduced.
    std::mt19937_64 random(20261224);
    while (values.size() < 20000)
    {
        const T value = FromBits<T>(random());
        // Patterns with an all-ones exponent are infinities or NaNs and are drawn again. A NaN
        // would also fail the equality check in the round-trip test.
        if (std::isfinite(value))
            values.push_back(value);
    }
    return values;
}

// The reference text. A negative precision selects the overload without a precision, which writes
// the shortest text that reads back to the same value.
template <class T>
std::string Standard(T value, std::chars_format format, int precision)
{
    char text[512];
    const auto result = precision < 0
                            ? engine::compat::to_chars(text, text + sizeof(text), value, format)
                            : engine::compat::to_chars(text, text + sizeof(text), value, format, precision);
    // to_chars writes no terminating zero, so the string is cut at the returned end pointer.
    return std::string(text, result.ptr);
}

template <class T>
std::string Portable(T value, std::chars_format format, int precision)
{
    char text[512];
    // Unlike the reference, the negative precision goes straight through: FloatToChars takes it as
    // the request for the shortest text.
    const auto result = FloatToChars(text, text + sizeof(text), value, format, precision);
    EXPECT_EQ(result.ec, std::errc());
    return std::string(text, result.ptr);
}

template <class T>
void ExpectSameText(std::chars_format format, int precision)
{
    int mismatches = 0;
    for (const T value : Samples<T>())
    {
        const std::string expected = Standard(value, format, precision);
        const std::string actual = Portable(value, format, precision);
        // The counter moves only when the texts differ, and it keeps counting after the fifth
        // report. With 7 mismatches, 5 are printed and the final check still shows 7.
        if (expected != actual && ++mismatches <= 5)
            ADD_FAILURE() << "value " << expected << ": portable text " << actual;
    }
    EXPECT_EQ(mismatches, 0);
}

// Float and double run separately because the shortest text depends on the type: 0.1f is 1e-01,
// but widened to double it would need 1.0000000149011612e-01.
TEST(CompatCharconvTest, ShortestScientificMatchesTheStandardForFloatsAndDoubles)
{
    ExpectSameText<float>(std::chars_format::scientific, -1);
    ExpectSameText<double>(std::chars_format::scientific, -1);
}

TEST(CompatCharconvTest, ShortestGeneralMatchesTheStandard)
{
    ExpectSameText<float>(std::chars_format::general, -1);
    ExpectSameText<double>(std::chars_format::general, -1);
}

// Here the digits after the point are fixed, so rounding is tested instead of the shortest search:
// 123456789 at precision 3 becomes 1.235e+08.
TEST(CompatCharconvTest, ScientificWithPrecisionMatchesTheStandard)
{
    ExpectSameText<double>(std::chars_format::scientific, 14);
    ExpectSameText<float>(std::chars_format::scientific, 3);
}

TEST(CompatCharconvTest, ParsingReadsBackEveryShortestText)
{
    for (const float value : Samples<float>())
    {
        const std::string text = Portable(value, std::chars_format::general, -1);
        float parsed = 0;
        const auto result =
            FloatFromChars(text.data(), text.data() + text.size(), parsed, std::chars_format::general);
        ASSERT_EQ(result.ec, std::errc()) << text;
        // The end pointer proves that the whole text was consumed, since a parser may succeed on a
        // mere prefix.
        ASSERT_EQ(result.ptr, text.data() + text.size()) << text;
        ASSERT_EQ(parsed, value) << text;
    }
}

// Texts the JSON reader and the save store meet at the edges: the same verdict, end and value.
TEST(CompatCharconvTest, ParsingAgreesWithTheStandardOnEdgeTexts)
{
    // Several texts sit right at float limits: 7e-46 is just under half the smallest subnormal,
    // and 3.4028236e38 is just past the point where rounding still gives the maximum. Others stop
    // early, as 1e+ does after the 1, or are refused, as +1 is.
    const char* texts[] = {
        "1e-50",       "1e50",     "-1e-50", "1e400", "0",    "-0",    "+1",    "1e",    "1e+",
        ".5",          "5.",       "-.5",    "abc",   "",     "1x",    "  1",   "inf",   "-INF",
        "nan",         "infinity", "1.5e3",  "1E-3",  "0x10", "00012", "1.2.3", "7e-46", "1.17549435e-38",
        "3.4028236e38"};
    for (const char* text : texts)
    {
        const char* end = text + std::strlen(text);
        // No text spells 42, so a parser that reports success without storing a result shows up in
        // the comparison.
        float expected = 42.0f, actual = 42.0f;
        const auto a = engine::compat::from_chars(text, end, expected, std::chars_format::general);
        const auto b = FloatFromChars(text, end, actual, std::chars_format::general);
        EXPECT_EQ(a.ec, b.ec) << "'" << text << "'";
        EXPECT_EQ(a.ptr - text, b.ptr - text) << "'" << text << "'";
        // Values are compared only after a successful parse, and NaN is left out because it never
        // equals itself.
        if (a.ec == std::errc() && !std::isnan(expected))
        {
            EXPECT_EQ(expected, actual) << "'" << text << "'";
        }
        // The same texts can get another verdict as double: 1e-50 is out of range for float but
        // fits here, while 1e400 is too large for both.
        double wide = 0, wideActual = 0;
        const auto c = engine::compat::from_chars(text, end, wide, std::chars_format::general);
        const auto d = FloatFromChars(text, end, wideActual, std::chars_format::general);
        EXPECT_EQ(c.ec, d.ec) << "double '" << text << "'";
        EXPECT_EQ(c.ptr - text, d.ptr - text) << "double '" << text << "'";
    }
}

TEST(CompatCharconvTest, ATooSmallBufferIsReported)
{
    char text[3];
    const auto result = FloatToChars(text, text + sizeof(text), 1.0 / 3.0, std::chars_format::scientific, -1);
    EXPECT_EQ(result.ec, std::errc::value_too_large);
    // On overflow the returned pointer is the end of the buffer, as with std::to_chars, and the
    // buffer's contents are not to be relied on.
    EXPECT_EQ(result.ptr, text + sizeof(text));
}

}  // namespace
