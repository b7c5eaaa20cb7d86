/*
 * Converts colours between floats, bytes, hex text and hue/saturation/value, and prints them.
 * Color32 is the meeting point for hex: parsing builds bytes and widens them to floats, while
 * formatting first narrows floats to bytes, so values outside [0, 1] are clamped in the text. Two
 * helpers narrow floats differently: ToByte scales and rounds, SaturateByte truncates a value
 * already on the byte scale.
 */
#include "engine/math/color.h"

#include <cmath>
#include <cstdio>
#include <ostream>

#include "engine/math/hex.h"

namespace engine
{

namespace
{

uint8_t ToByte(float v)
{
    if (!(v > 0.0f))
    {  // also catches NaN
        return 0;
    }
    if (v >= 1.0f)
    {
        return 255;
    }
    return static_cast<uint8_t>(Mathf::Round(v * 255.0f));
}

// Blending 0 and 255 halfway gives 127.5, which becomes 127 here, whereas ToByte turns 0.5 into
// 128. The range checks come first because casting an out-of-range float or NaN to a byte is
// undefined.
uint8_t SaturateByte(float v)
{
    if (!(v > 0.0f))
    {
        return 0;
    }
    if (v >= 255.0f)
    {
        return 255;
    }
    return static_cast<uint8_t>(v);  // truncates, as the script API's byte cast does
}

}  // namespace

Color32::Color32(const Color& c) : r(ToByte(c.r)), g(ToByte(c.g)), b(ToByte(c.b)), a(ToByte(c.a)) {}

Color32 Color32::LerpUnclamped(Color32 from, Color32 to, float t)
{
    const auto mix = [t](uint8_t x, uint8_t y)
    {
        // An overshooting t saturates: from 200 to 100 with t = 3 gives -100, stored as 0.
        const float fx = static_cast<float>(x);
        return SaturateByte(fx + (static_cast<float>(y) - fx) * t);
    };
    return {mix(from.r, to.r), mix(from.g, to.g), mix(from.b, to.b), mix(from.a, to.a)};
}

Color32 Color32::Lerp(Color32 from, Color32 to, float t)
{
    return LerpUnclamped(from, to, Mathf::Clamp01(t));
}

std::optional<Color> Color::FromHex(std::string_view text)
{
    // Removes one '#' only; a second one fails as a digit below.
    if (!text.empty() && text.front() == '#')
    {
        text.remove_prefix(1);
    }
    const size_t n = text.size();
    if (n != 3 && n != 4 && n != 6 && n != 8)
    {
        return std::nullopt;
    }
    int digits[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    for (size_t i = 0; i < n; ++i)
    {
        digits[i] = HexDigitValue(text[i]);
        if (digits[i] < 0)
        {
            return std::nullopt;
        }
    }
    // Alpha starts opaque and is overwritten only when the text has 4 or 8 digits.
    uint8_t channels[4] = {0, 0, 0, 255};
    const bool shortForm = n <= 4;
    const size_t count = shortForm ? n : n / 2;
    for (size_t c = 0; c < count; ++c)
    {
        // Short form doubles each digit: "F80" is "FF8800".
        const int value = shortForm ? digits[c] * 17 : digits[2 * c] * 16 + digits[2 * c + 1];
        channels[c] = static_cast<uint8_t>(value);
    }
    return Color{Color32{channels[0], channels[1], channels[2], channels[3]}};
}

std::string Color::ToHexRGB() const
{
    const Color32 c{*this};
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02X%02X%02X", c.r, c.g, c.b);
    return buf;
}

std::string Color::ToHexRGBA() const
{
    const Color32 c{*this};
    char buf[12];
    std::snprintf(buf, sizeof buf, "%02X%02X%02X%02X", c.r, c.g, c.b, c.a);
    return buf;
}

Color::HSV Color::RGBToHSV(Color c)
{
    const float maxC = c.maxColorComponent();
    const float minC = Mathf::Min(Mathf::Min(c.r, c.g), c.b);
    const float delta = maxC - minC;
    HSV out;
    out.v = maxC;
    // Also keeps the divisions by maxC and delta below away from zero.
    if (maxC <= 0.0f || delta <= 0.0f)
    {
        return out;  // grey: hue and saturation are 0 by convention
    }
    out.s = delta / maxC;
    float h = 0.0f;
    if (c.r >= maxC)
    {
        h = (c.g - c.b) / delta;
    }
    else if (c.g >= maxC)
    {
        h = 2.0f + (c.b - c.r) / delta;
    }
    else
    {
        h = 4.0f + (c.r - c.g) / delta;
    }
    // The sum counts sixths of the colour circle and can be negative next to red: (1, 0, 0.5)
    // gives -0.5, then -0.083, and wraps to 0.917.
    h /= 6.0f;
    if (h < 0.0f)
    {
        h += 1.0f;
    }
    out.h = h;
    return out;
}

Color Color::HSVToRGB(float h, float s, float v)
{
    if (s <= 0.0f)
    {
        return {v, v, v, 1.0f};
    }
    const float h6 = Mathf::Repeat(h, 1.0f) * 6.0f;
    const float sector = std::floor(h6);
    const float f = h6 - sector;
    const float p = v * (1.0f - s);
    const float q = v * (1.0f - s * f);
    const float t = v * (1.0f - s * (1.0f - f));
    // The sector picks which channel holds v, the low p and the ramp q or t. For h = 0.5, s = v =
    // 1, h6 is 3 and f is 0, so case 3 gives (0, 1, 1), cyan. The modulo folds a sector of 6 back
    // to 0.
    switch (static_cast<int>(sector) % 6)
    {
        case 0:
            return {v, t, p, 1.0f};
        case 1:
            return {q, v, p, 1.0f};
        case 2:
            return {p, v, t, 1.0f};
        case 3:
            return {p, q, v, 1.0f};
        case 4:
            return {t, p, v, 1.0f};
        default:
            return {v, p, q, 1.0f};
    }
}

std::ostream& operator<<(std::ostream& os, Color c)
{
    return os << "RGBA(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ')';
}

std::ostream& operator<<(std::ostream& os, Color32 c)
{
    // Widened to int because a stream would print uint8_t as a character.
    return os << "RGBA(" << int{c.r} << ", " << int{c.g} << ", " << int{c.b} << ", " << int{c.a} << ')';
}

}  // namespace engine
