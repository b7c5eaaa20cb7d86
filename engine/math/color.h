#pragma once

// Linear RGBA colours in floats (Color) and 8-bit (Color32). Colour values are not clamped by
// arithmetic; conversion to Color32 clamps to [0, 1] and rounds.

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "engine/math/mathf.h"
#include "engine/math/vector4.h"

namespace engine
{

struct Color;

// An 8-bit RGBA colour (0..255 per channel); plain value type, transparent black by default.
struct Color32
{
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 0;

    constexpr Color32() = default;
    // Channel constructor.
    constexpr Color32(uint8_t inR, uint8_t inG, uint8_t inB, uint8_t inA) : r(inR), g(inG), b(inB), a(inA) {}
    // From a float colour: each channel clamped to [0, 1], times 255, rounded (halves to even).
    explicit Color32(const Color& c);

    // Channel-wise interpolation with t clamped to [0, 1].
    static Color32 Lerp(Color32 a, Color32 b, float t);
    // Lerp without clamping t (the result still saturates at the byte range).
    static Color32 LerpUnclamped(Color32 a, Color32 b, float t);
};

// Exact comparison of the four bytes.
constexpr bool operator==(Color32 a, Color32 b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}
constexpr bool operator!=(Color32 a, Color32 b)
{
    return !(a == b);
}

// A floating-point RGBA colour, nominally in [0, 1]; opaque black by default.
struct Color
{
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 1.0f;

    constexpr Color() = default;
    // Channel constructor; alpha defaults to opaque.
    constexpr Color(float inR, float inG, float inB, float inA = 1.0f) : r(inR), g(inG), b(inB), a(inA) {}
    // From an 8-bit colour (exact: channel / 255). Implicit because it is lossless; the other
    // direction rounds and is explicit.
    constexpr Color(Color32 c)  // NOLINT(google-explicit-constructor)
        : r(static_cast<float>(c.r) / 255.0f),
          g(static_cast<float>(c.g) / 255.0f),
          b(static_cast<float>(c.b) / 255.0f),
          a(static_cast<float>(c.a) / 255.0f)
    {
    }
    // From (r, g, b, a) = (x, y, z, w).
    explicit constexpr Color(Vector4 v) : r(v.x), g(v.y), b(v.z), a(v.w) {}
    // As (x, y, z, w) = (r, g, b, a).
    explicit constexpr operator Vector4() const { return {r, g, b, a}; }

    // Opaque named colours; yellow is (1, 0.92, 0.016) as in the script API, gray/grey are 0.5.
    static const Color white, black, red, green, blue, yellow, cyan, magenta, gray, grey;
    // Transparent black (0, 0, 0, 0).
    static const Color clear;

    // Channel by index: 0 r, 1 g, 2 b, 3 a.
    constexpr float& operator[](int i) { return i == 0 ? r : (i == 1 ? g : (i == 2 ? b : a)); }
    // Channel by index: 0 r, 1 g, 2 b, 3 a.
    constexpr float operator[](int i) const { return i == 0 ? r : (i == 1 ? g : (i == 2 ? b : a)); }

    // Perceived brightness (0.299 r + 0.587 g + 0.114 b).
    constexpr float grayscale() const { return 0.299f * r + 0.587f * g + 0.114f * b; }
    // Largest of r, g, b.
    constexpr float maxColorComponent() const { return Mathf::Max(Mathf::Max(r, g), b); }
    // The same colour with another alpha.
    constexpr Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }

    // Interpolates all four channels with t clamped to [0, 1].
    static constexpr Color Lerp(Color a, Color b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }
    // Lerp without clamping t.
    static constexpr Color LerpUnclamped(Color a, Color b, float t)
    {
        return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
    }

    // Parses "#RRGGBB", "#RRGGBBAA", "#RGB" or "#RGBA" (hex digits in either case; the '#' may be
    // left out). Alpha is 1 when not given. nullopt for anything else.
    static std::optional<Color> FromHex(std::string_view text);
    // "RRGGBB" in upper-case hex, without '#', from the Color32 conversion.
    std::string ToHexRGB() const;
    // "RRGGBBAA" in upper-case hex, without '#'.
    std::string ToHexRGBA() const;

    // Hue, saturation and value, each in [0, 1].
    struct HSV
    {
        float h = 0.0f;
        float s = 0.0f;
        float v = 0.0f;
    };
    // Converts r, g, b (alpha ignored) to hue, saturation and value.
    static HSV RGBToHSV(Color c);
    // Opaque colour from hue, saturation and value in [0, 1] (hue wraps).
    static Color HSVToRGB(float h, float s, float v);
};

inline constexpr Color Color::white{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Color Color::black{0.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color Color::red{1.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color Color::green{0.0f, 1.0f, 0.0f, 1.0f};
inline constexpr Color Color::blue{0.0f, 0.0f, 1.0f, 1.0f};
inline constexpr Color Color::yellow{1.0f, 0.92156863f, 0.015686275f, 1.0f};
inline constexpr Color Color::cyan{0.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Color Color::magenta{1.0f, 0.0f, 1.0f, 1.0f};
inline constexpr Color Color::gray{0.5f, 0.5f, 0.5f, 1.0f};
inline constexpr Color Color::grey{0.5f, 0.5f, 0.5f, 1.0f};
inline constexpr Color Color::clear{0.0f, 0.0f, 0.0f, 0.0f};

// Channel-wise arithmetic on all four channels, alpha included, without clamping.
constexpr Color operator+(Color a, Color b)
{
    return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a};
}
constexpr Color operator-(Color a, Color b)
{
    return {a.r - b.r, a.g - b.g, a.b - b.b, a.a - b.a};
}
constexpr Color operator*(Color a, Color b)
{
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}
constexpr Color operator*(Color c, float s)
{
    return {c.r * s, c.g * s, c.b * s, c.a * s};
}
constexpr Color operator*(float s, Color c)
{
    return {c.r * s, c.g * s, c.b * s, c.a * s};
}
constexpr Color operator/(Color c, float s)
{
    return {c.r / s, c.g / s, c.b / s, c.a / s};
}
constexpr Color& operator+=(Color& a, Color b)
{
    return a = a + b;
}
constexpr Color& operator-=(Color& a, Color b)
{
    return a = a - b;
}
constexpr Color& operator*=(Color& a, Color b)
{
    return a = a * b;
}
constexpr Color& operator*=(Color& a, float s)
{
    return a = a * s;
}
constexpr Color& operator/=(Color& a, float s)
{
    return a = a / s;
}
// Approximate, like Vector4: squared distance of (r, g, b, a) below 1e-10.
constexpr bool operator==(Color a, Color b)
{
    return Vector4(a) == Vector4(b);
}
constexpr bool operator!=(Color a, Color b)
{
    return !(a == b);
}

// Writes "RGBA(r, g, b, a)" for logs and test failure messages.
std::ostream& operator<<(std::ostream& os, Color c);
// Writes "RGBA(r, g, b, a)" with byte channels.
std::ostream& operator<<(std::ostream& os, Color32 c);

}  // namespace engine
