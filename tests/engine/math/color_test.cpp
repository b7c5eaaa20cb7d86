/*
 * Checks Color, which holds float components that may leave the range 0 to 1, and Color32, which
 * holds bytes. The tests cover arithmetic, blending, conversion between the two types, hex text,
 * HSV and printing. Several compare through Color32 or hex text, so that the expected values are
 * whole bytes.
 */
#include "engine/math/color.h"

#include <gtest/gtest.h>

#include <sstream>

namespace engine
{
namespace
{

TEST(ColorTest, ConstantsAndDefaults)
{
    EXPECT_EQ(Color(0.2f, 0.4f, 0.6f).a, 1.0f);
    EXPECT_EQ(Color().a, 1.0f);
    EXPECT_EQ(Color::clear.a, 0.0f);
    EXPECT_EQ(Color::gray, Color::grey);
    EXPECT_EQ(Color::yellow, Color(1.0f, 0.92156863f, 0.015686275f));  // not pure (1, 1, 0)
    EXPECT_EQ(Color::magenta, Color(1.0f, 0.0f, 1.0f));
    EXPECT_EQ(Color::cyan, Color(0.0f, 1.0f, 1.0f));
}

TEST(ColorTest, ArithmeticIncludesAlphaWithoutClamping)
{
    const Color half{0.5f, 0.5f, 0.5f, 0.5f};
    EXPECT_EQ(half + half, Color(1.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_EQ(half * 4.0f, Color(2.0f, 2.0f, 2.0f, 2.0f));
    // Alpha is multiplied like the other components: 1 * 0.5 = 0.5.
    EXPECT_EQ(Color::red * half, Color(0.5f, 0.0f, 0.0f, 0.5f));
    EXPECT_EQ(Color::white - half, half);
    EXPECT_EQ(half / 0.5f, Color::white);
    Color c = Color::black;
    // The added alpha is 0, so black keeps its alpha of 1.
    c += Color(0.1f, 0.2f, 0.3f, 0.0f);
    EXPECT_EQ(c, Color(0.1f, 0.2f, 0.3f, 1.0f));
}

TEST(ColorTest, LerpClampsAndBlendsAlpha)
{
    EXPECT_EQ(Color::Lerp(Color::black, Color::white, 0.25f), Color(0.25f, 0.25f, 0.25f, 1.0f));
    EXPECT_EQ(Color::Lerp(Color::clear, Color::red, 0.5f), Color(0.5f, 0.0f, 0.0f, 0.5f));
    EXPECT_EQ(Color::Lerp(Color::black, Color::white, 2.0f), Color::white);
    // Alpha is extrapolated as well, but it is 1 at both ends and so stays 1 while the others
    // reach 2.
    EXPECT_EQ(Color::LerpUnclamped(Color::black, Color::white, 2.0f), Color(2.0f, 2.0f, 2.0f, 1.0f));
}

TEST(ColorTest, Color32Conversions)
{
    // Clamped, scaled by 255 and rounded to nearest (127.5 -> 128, the even neighbour).
    const Color32 c{Color(1.5f, -0.2f, 0.5f, 0.25f)};
    // 1.5 is clamped to 255 and -0.2 to 0, while 0.25 * 255 = 63.75 rounds up to 64.
    EXPECT_EQ(c, Color32(255, 0, 128, 64));
    // NaN passes through clamps built on plain comparisons, and converting it to an integer is
    // undefined in C++, so it needs a defined result, here 0.
    EXPECT_EQ(Color32(Color(0.0f, 0.0f, 0.0f, std::nanf(""))).a, 0);
    // Bytes to floats and back is exact.
    for (int v = 0; v < 256; ++v)
    {
        // The loop counter is an int because a uint8_t would wrap from 255 to 0 and the loop would
        // not end.
        const auto b = static_cast<uint8_t>(v);
        const Color f = Color32{b, b, b, b};
        ASSERT_EQ(Color32(f), Color32(b, b, b, b)) << v;
    }
    // Blending bytes drops the fraction: 127.5 becomes 127 here, whereas the conversion from Color
    // gives 128.
    EXPECT_EQ(Color32::Lerp(Color32(0, 0, 0, 0), Color32(255, 100, 10, 255), 0.5f), Color32(127, 50, 5, 127));
    EXPECT_EQ(Color32::Lerp(Color32(0, 0, 0, 0), Color32(255, 100, 10, 255), 4.0f),
              Color32(255, 100, 10, 255));
}

TEST(ColorTest, FromHexAcceptsTheUsualFormsOnly)
{
    struct Case
    {
        const char* text;
        Color32 expected;
    };
    // The leading # is optional. Three or four digits are doubled, so F80 reads as FF, 88, 00,
    // which is 255, 136, 0. Without alpha digits the alpha is 255.
    const Case good[] = {
        {"#FF8000", {255, 128, 0, 255}}, {"#ff800080", {255, 128, 0, 128}}, {"#F80", {255, 136, 0, 255}},
        {"#F808", {255, 136, 0, 136}},   {"00ff7f", {0, 255, 127, 255}},    {"#000000", {0, 0, 0, 255}},
    };
    for (const Case& c : good)
    {
        const std::optional<Color> parsed = Color::FromHex(c.text);
        ASSERT_TRUE(parsed.has_value()) << c.text;
        EXPECT_EQ(Color32(*parsed), c.expected) << c.text;
    }
    // Rejected are wrong digit counts, characters that are not hex digits, a space among the
    // digits and a second #.
    for (const char* bad : {"", "#", "#12345", "#1234567", "#GG0000", "#12 456", "##FF0000", "red"})
    {
        EXPECT_FALSE(Color::FromHex(bad).has_value()) << bad;
    }
    EXPECT_EQ(Color(Color32(255, 128, 0, 64)).ToHexRGB(), "FF8000");
    EXPECT_EQ(Color(Color32(255, 128, 0, 64)).ToHexRGBA(), "FF800040");
    // The hex text carries no #, so one is added. Comparing text avoids the loss from rounding
    // yellow's fractional components to bytes.
    EXPECT_EQ(Color::FromHex("#" + Color::yellow.ToHexRGBA())->ToHexRGBA(), Color::yellow.ToHexRGBA());
}

TEST(ColorTest, HsvRoundTrip)
{
    const Color::HSV red = Color::RGBToHSV(Color::red);
    EXPECT_FLOAT_EQ(red.h, 0.0f);
    EXPECT_FLOAT_EQ(red.s, 1.0f);
    EXPECT_FLOAT_EQ(red.v, 1.0f);
    // Hue is a fraction of a full turn: blue lies at 240 of 360 degrees.
    EXPECT_NEAR(Color::RGBToHSV(Color::blue).h, 2.0f / 3.0f, 1e-6f);
    // A grey has no defined hue, so only the saturation is checked.
    EXPECT_EQ(Color::RGBToHSV(Color::gray).s, 0.0f);
    // The largest component is green, red and blue in turn, so each case of the usual hue formula
    // is used. In the second colour green is below blue, which makes the raw hue negative until it
    // is wrapped.
    for (const Color c : {Color(0.2f, 0.7f, 0.4f), Color(0.9f, 0.1f, 0.6f), Color(0.3f, 0.3f, 0.8f)})
    {
        const Color::HSV hsv = Color::RGBToHSV(c);
        EXPECT_EQ(Color::HSVToRGB(hsv.h, hsv.s, hsv.v), c);
    }
    EXPECT_EQ(Color::HSVToRGB(1.0f / 3.0f, 1.0f, 1.0f), Color::green);
}

TEST(ColorTest, Printing)
{
    std::ostringstream os;
    // A plain uint8_t is streamed as a character, so the expected text also shows that the bytes
    // are printed as numbers.
    os << Color(1.0f, 0.5f, 0.0f, 1.0f) << ' ' << Color32(1, 2, 3, 4);
    EXPECT_EQ(os.str(), "RGBA(1, 0.5, 0, 1) RGBA(1, 2, 3, 4)");
}

}  // namespace
}  // namespace engine
