#pragma once

// Scalar helpers in the shape of the script math API the game code was written against: degrees
// at the API, clamped Lerp, Sign(0) == 1, banker's rounding in Round/RoundToInt.

#include <cmath>
#include <limits>

namespace engine
{

// Static scalar functions and constants; all are pure and safe from any thread.
struct Mathf
{
    // Pi, in float precision.
    static constexpr float PI = 3.14159265358979f;
    // Multiply degrees by this to get radians.
    static constexpr float Deg2Rad = PI * 2.0f / 360.0f;
    // Multiply radians by this to get degrees.
    static constexpr float Rad2Deg = 1.0f / Deg2Rad;
    // The smallest positive float (a denormal), as the script API defines it; not a tolerance.
    static constexpr float Epsilon = std::numeric_limits<float>::denorm_min();
    // Positive infinity; pass as maxSpeed to SmoothDamp for "no speed limit".
    static constexpr float Infinity = std::numeric_limits<float>::infinity();
    // Negative infinity.
    static constexpr float NegativeInfinity = -std::numeric_limits<float>::infinity();

    // Clamps v to [min, max]; min wins when min > max.
    static constexpr float Clamp(float v, float min, float max)
    {
        return v < min ? min : (v > max ? max : v);
    }
    // Integer clamp to [min, max].
    static constexpr int Clamp(int v, int min, int max) { return v < min ? min : (v > max ? max : v); }
    // Clamps to [0, 1].
    static constexpr float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
    // a + (b - a) * t with t clamped to [0, 1].
    static constexpr float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
    // a + (b - a) * t without clamping (extrapolates).
    static constexpr float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
    // Where v lies between a and b, clamped to [0, 1]; 0 when a == b.
    static constexpr float InverseLerp(float a, float b, float v)
    {
        return a != b ? Clamp01((v - a) / (b - a)) : 0.0f;
    }
    // Lerp between two angles in degrees along the shorter way round; t clamped.
    static float LerpAngle(float a, float b, float t)
    {
        float delta = Repeat(b - a, 360.0f);
        if (delta > 180.0f)
        {
            delta -= 360.0f;
        }
        return a + delta * Clamp01(t);
    }
    // Moves current towards target by at most maxDelta; never overshoots. A negative maxDelta
    // moves away.
    static float MoveTowards(float current, float target, float maxDelta)
    {
        if (Abs(target - current) <= maxDelta)
        {
            return target;
        }
        return current + Sign(target - current) * maxDelta;
    }
    // MoveTowards for angles in degrees, taking the shorter way round (wraps at 360).
    static float MoveTowardsAngle(float current, float target, float maxDelta)
    {
        const float delta = DeltaAngle(current, target);
        if (-maxDelta < delta && delta < maxDelta)
        {
            return target;
        }
        return MoveTowards(current, current + delta, maxDelta);
    }
    // Shortest signed difference target - current in degrees, in (-180, 180].
    static float DeltaAngle(float current, float target)
    {
        float delta = Repeat(target - current, 360.0f);
        if (delta > 180.0f)
        {
            delta -= 360.0f;
        }
        return delta;
    }
    // Relative comparison for floats: equal within 1e-6 of the larger magnitude (or a tiny
    // absolute floor), so it works for large and small values alike.
    static bool Approximately(float a, float b)
    {
        return Abs(b - a) < Max(1e-6f * Max(Abs(a), Abs(b)), Epsilon * 8.0f);
    }
    // Wraps t into [0, length) (like fmod but always non-negative).
    static float Repeat(float t, float length)
    {
        return Clamp(t - std::floor(t / length) * length, 0.0f, length);
    }
    // Bounces t back and forth between 0 and length.
    static float PingPong(float t, float length)
    {
        t = Repeat(t, length * 2.0f);
        return length - Abs(t - length);
    }
    // Hermite ease between from and to; t clamped to [0, 1].
    static float SmoothStep(float from, float to, float t)
    {
        t = Clamp01(t);
        t = -2.0f * t * t * t + 3.0f * t * t;
        return to * t + from * (1.0f - t);
    }
    // Critically damped spring towards target (ease-out that never overshoots); updates
    // currentVelocity, which the caller keeps between frames. Pass Infinity for no maxSpeed.
    static float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime,
                            float maxSpeed, float deltaTime);
    // SmoothDamp for angles in degrees (wraps at 360).
    static float SmoothDampAngle(float current, float target, float& currentVelocity, float smoothTime,
                                 float maxSpeed, float deltaTime)
    {
        target = current + DeltaAngle(current, target);
        return SmoothDamp(current, target, currentVelocity, smoothTime, maxSpeed, deltaTime);
    }

    // 1 for v >= 0 (including +0 and -0), -1 otherwise.
    static constexpr float Sign(float v) { return v >= 0.0f ? 1.0f : -1.0f; }
    // Absolute value.
    static constexpr float Abs(float v) { return v < 0.0f ? -v : v; }
    // Absolute value.
    static constexpr int Abs(int v) { return v < 0 ? -v : v; }
    // Smaller of two.
    static constexpr float Min(float a, float b) { return a < b ? a : b; }
    // Smaller of two.
    static constexpr int Min(int a, int b) { return a < b ? a : b; }
    // Larger of two.
    static constexpr float Max(float a, float b) { return a > b ? a : b; }
    // Larger of two.
    static constexpr int Max(int a, int b) { return a > b ? a : b; }
    // Square root (NaN for negative input).
    static float Sqrt(float v) { return std::sqrt(v); }
    // Sine of an angle in radians.
    static float Sin(float radians) { return std::sin(radians); }
    // Cosine of an angle in radians.
    static float Cos(float radians) { return std::cos(radians); }
    // Tangent of an angle in radians.
    static float Tan(float radians) { return std::tan(radians); }
    // Arc-sine, in radians.
    static float Asin(float v) { return std::asin(v); }
    // Arc-cosine, in radians.
    static float Acos(float v) { return std::acos(v); }
    // Arc-tangent, in radians.
    static float Atan(float v) { return std::atan(v); }
    // Angle in radians of the point (x, y); note the argument order (y first).
    static float Atan2(float y, float x) { return std::atan2(y, x); }
    // Largest integer value <= v.
    static float Floor(float v) { return std::floor(v); }
    // Smallest integer value >= v.
    static float Ceil(float v) { return std::ceil(v); }
    // Rounds to the nearest integer; halves go to the even neighbour (2.5 -> 2, 3.5 -> 4).
    static float Round(float v) { return std::nearbyint(v); }
    // Floor as an int.
    static int FloorToInt(float v) { return static_cast<int>(std::floor(v)); }
    // Ceil as an int.
    static int CeilToInt(float v) { return static_cast<int>(std::ceil(v)); }
    // Round as an int (halves to even).
    static int RoundToInt(float v) { return static_cast<int>(std::nearbyint(v)); }
    // v raised to p.
    static float Pow(float v, float p) { return std::pow(v, p); }
    // e raised to p.
    static float Exp(float p) { return std::exp(p); }
    // Natural logarithm.
    static float Log(float v) { return std::log(v); }
    // Logarithm of v in base b.
    static float Log(float v, float b) { return std::log(v) / std::log(b); }
    // Base-10 logarithm.
    static float Log10(float v) { return std::log10(v); }
};

}  // namespace engine
