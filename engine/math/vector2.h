#pragma once

// 2D vector (UI positions, screen points, planar gameplay). Equality is approximate: two vectors
// are equal when the squared distance between them is below 1e-10.

#include <cmath>
#include <iosfwd>

#include "engine/debug/assert.h"
#include "engine/math/mathf.h"

namespace engine
{

// A 2D vector of floats; plain value type, zero by default.
struct Vector2
{
    float x = 0.0f;
    float y = 0.0f;

    // Below this length Normalize gives zero.
    static constexpr float EPSILON = 1e-5f;
    // Below this product of squared lengths Angle gives 0.
    static constexpr float EPSILON_NORMAL_SQRT = 1e-15f;

    constexpr Vector2() = default;
    // Component constructor.
    constexpr Vector2(float inX, float inY) : x(inX), y(inY) {}

    // (0, 0), (1, 1) and the four axis directions (y up).
    static const Vector2 zero, one, up, down, left, right;

    // Component by index: 0 is x, 1 is y.
    constexpr float& operator[](int i)
    {
        ENGINE_ASSERT(i >= 0 && i < 2, "Vector2 index out of range");
        return i == 0 ? x : y;
    }
    // Component by index: 0 is x, 1 is y.
    constexpr float operator[](int i) const
    {
        ENGINE_ASSERT(i >= 0 && i < 2, "Vector2 index out of range");
        return i == 0 ? x : y;
    }

    // Length.
    float magnitude() const { return std::sqrt(x * x + y * y); }
    // Squared length; cheaper than magnitude for comparisons.
    constexpr float sqrMagnitude() const { return x * x + y * y; }
    // Unit-length copy, or zero when shorter than EPSILON.
    Vector2 normalized() const { return Normalize(*this); }
    // Makes this vector unit length, or zero when shorter than EPSILON.
    void Normalize() { *this = Normalize(*this); }
    // Sets both components.
    constexpr void Set(float inX, float inY)
    {
        x = inX;
        y = inY;
    }

    // Unit-length copy of v, or zero when shorter than EPSILON.
    static Vector2 Normalize(Vector2 v);
    // Dot product.
    static constexpr float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
    // Distance between two points.
    static float Distance(Vector2 a, Vector2 b)
    {
        const float dx = a.x - b.x;
        const float dy = a.y - b.y;
        return std::sqrt(dx * dx + dy * dy);
    }
    // Linear interpolation with t clamped to [0, 1].
    static constexpr Vector2 Lerp(Vector2 a, Vector2 b, float t)
    {
        return LerpUnclamped(a, b, Mathf::Clamp01(t));
    }
    // Linear interpolation without clamping t.
    static constexpr Vector2 LerpUnclamped(Vector2 a, Vector2 b, float t)
    {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
    }
    // Moves current towards target by at most maxDistanceDelta; never overshoots.
    static Vector2 MoveTowards(Vector2 current, Vector2 target, float maxDistanceDelta);
    // Unsigned angle in degrees, in [0, 180]; 0 if either vector is (nearly) zero.
    static float Angle(Vector2 from, Vector2 to);
    // Angle in degrees, positive when to is counter-clockwise from from; in [-180, 180].
    static float SignedAngle(Vector2 from, Vector2 to);
    // Reflects a direction off the line with the given (unit) normal.
    static constexpr Vector2 Reflect(Vector2 inDirection, Vector2 inNormal)
    {
        const float factor = -2.0f * Dot(inNormal, inDirection);
        return {factor * inNormal.x + inDirection.x, factor * inNormal.y + inDirection.y};
    }
    // The vector rotated 90 degrees counter-clockwise.
    static constexpr Vector2 Perpendicular(Vector2 v) { return {-v.y, v.x}; }
    // Component-wise product.
    static constexpr Vector2 Scale(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
    // Component-wise minimum.
    static constexpr Vector2 Min(Vector2 a, Vector2 b)
    {
        return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y)};
    }
    // Component-wise maximum.
    static constexpr Vector2 Max(Vector2 a, Vector2 b)
    {
        return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y)};
    }
    // Copy of v with its length limited to maxLength.
    static Vector2 ClampMagnitude(Vector2 v, float maxLength);
    // Critically damped spring towards target; see Mathf::SmoothDamp. The speed limit applies to
    // the vector's length, not per component.
    static Vector2 SmoothDamp(Vector2 current, Vector2 target, Vector2& currentVelocity, float smoothTime,
                              float maxSpeed, float deltaTime);

    // Compound arithmetic, component by component.
    constexpr Vector2& operator+=(Vector2 o)
    {
        x += o.x;
        y += o.y;
        return *this;
    }
    constexpr Vector2& operator-=(Vector2 o)
    {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    // Component-wise, as the script API's Vector2 allows.
    constexpr Vector2& operator*=(Vector2 o)
    {
        x *= o.x;
        y *= o.y;
        return *this;
    }
    constexpr Vector2& operator*=(float s)
    {
        x *= s;
        y *= s;
        return *this;
    }
    constexpr Vector2& operator/=(float s)
    {
        x /= s;
        y /= s;
        return *this;
    }
};

inline constexpr Vector2 Vector2::zero{0.0f, 0.0f};
inline constexpr Vector2 Vector2::one{1.0f, 1.0f};
inline constexpr Vector2 Vector2::up{0.0f, 1.0f};
inline constexpr Vector2 Vector2::down{0.0f, -1.0f};
inline constexpr Vector2 Vector2::left{-1.0f, 0.0f};
inline constexpr Vector2 Vector2::right{1.0f, 0.0f};

// Component-wise arithmetic; scalars scale every component.
constexpr Vector2 operator+(Vector2 a, Vector2 b)
{
    return {a.x + b.x, a.y + b.y};
}
constexpr Vector2 operator-(Vector2 a, Vector2 b)
{
    return {a.x - b.x, a.y - b.y};
}
constexpr Vector2 operator-(Vector2 v)
{
    return {-v.x, -v.y};
}
// Component-wise product and quotient (the script API's Vector2 has these; Vector3 does not).
constexpr Vector2 operator*(Vector2 a, Vector2 b)
{
    return {a.x * b.x, a.y * b.y};
}
constexpr Vector2 operator/(Vector2 a, Vector2 b)
{
    return {a.x / b.x, a.y / b.y};
}
constexpr Vector2 operator*(Vector2 v, float s)
{
    return {v.x * s, v.y * s};
}
constexpr Vector2 operator*(float s, Vector2 v)
{
    return {v.x * s, v.y * s};
}
constexpr Vector2 operator/(Vector2 v, float s)
{
    return {v.x / s, v.y / s};
}
constexpr Vector2 operator/(float s, Vector2 v)
{
    return {s / v.x, s / v.y};
}
// Approximate: squared distance below 1e-10.
constexpr bool operator==(Vector2 a, Vector2 b)
{
    return (a - b).sqrMagnitude() < 1e-10f;
}
constexpr bool operator!=(Vector2 a, Vector2 b)
{
    return !(a == b);
}

// Writes "(x, y)" for logs and test failure messages.
std::ostream& operator<<(std::ostream& os, Vector2 v);

inline Vector2 Vector2::Normalize(Vector2 v)
{
    const float mag = v.magnitude();
    return mag > EPSILON ? v / mag : zero;
}

}  // namespace engine
