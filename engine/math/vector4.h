#pragma once

// 4D vector (homogeneous points, matrix columns and rows). Equality is approximate: squared
// distance below 1e-10.

#include <cmath>
#include <iosfwd>

#include "engine/debug/assert.h"
#include "engine/math/mathf.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"

namespace engine
{

// A 4D vector of floats; plain value type, zero by default.
struct Vector4
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    // Below this length Normalize gives zero.
    static constexpr float EPSILON = 1e-5f;

    constexpr Vector4() = default;
    // Component constructor.
    constexpr Vector4(float inX, float inY, float inZ, float inW) : x(inX), y(inY), z(inZ), w(inW) {}
    // From a 3D vector with the given w (0 by default; pass 1 for a point).
    explicit constexpr Vector4(Vector3 v, float inW = 0.0f) : x(v.x), y(v.y), z(v.z), w(inW) {}
    // From a 2D vector with z and w given (0 by default).
    explicit constexpr Vector4(Vector2 v, float inZ = 0.0f, float inW = 0.0f) : x(v.x), y(v.y), z(inZ), w(inW)
    {
    }
    // Drops w (no projective divide).
    explicit constexpr operator Vector3() const { return {x, y, z}; }
    // Drops z and w.
    explicit constexpr operator Vector2() const { return {x, y}; }

    // (0,0,0,0) and (1,1,1,1).
    static const Vector4 zero, one;

    // Component by index: 0 x, 1 y, 2 z, 3 w.
    constexpr float& operator[](int i)
    {
        ENGINE_ASSERT(i >= 0 && i < 4, "Vector4 index out of range");
        return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w));
    }
    // Component by index: 0 x, 1 y, 2 z, 3 w.
    constexpr float operator[](int i) const
    {
        ENGINE_ASSERT(i >= 0 && i < 4, "Vector4 index out of range");
        return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w));
    }

    // Length.
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    // Squared length.
    constexpr float sqrMagnitude() const { return x * x + y * y + z * z + w * w; }
    // Unit-length copy, or zero when shorter than EPSILON.
    Vector4 normalized() const { return Normalize(*this); }
    // Makes this vector unit length, or zero when shorter than EPSILON.
    void Normalize() { *this = Normalize(*this); }
    // Sets all components.
    constexpr void Set(float inX, float inY, float inZ, float inW)
    {
        x = inX;
        y = inY;
        z = inZ;
        w = inW;
    }

    // Unit-length copy of v, or zero when shorter than EPSILON.
    static Vector4 Normalize(Vector4 v)
    {
        const float mag = v.magnitude();
        return mag > EPSILON ? Vector4{v.x / mag, v.y / mag, v.z / mag, v.w / mag} : zero;
    }
    // Dot product.
    static constexpr float Dot(Vector4 a, Vector4 b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    // Distance between two points.
    static float Distance(Vector4 a, Vector4 b)
    {
        return Vector4{a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}.magnitude();
    }
    // Linear interpolation with t clamped to [0, 1].
    static constexpr Vector4 Lerp(Vector4 a, Vector4 b, float t)
    {
        return LerpUnclamped(a, b, Mathf::Clamp01(t));
    }
    // Linear interpolation without clamping t.
    static constexpr Vector4 LerpUnclamped(Vector4 a, Vector4 b, float t)
    {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
    }
    // Moves current towards target by at most maxDistanceDelta; never overshoots.
    static Vector4 MoveTowards(Vector4 current, Vector4 target, float maxDistanceDelta)
    {
        const Vector4 d{target.x - current.x, target.y - current.y, target.z - current.z,
                        target.w - current.w};
        const float sqDist = d.sqrMagnitude();
        if (sqDist == 0.0f || (maxDistanceDelta >= 0.0f && sqDist <= maxDistanceDelta * maxDistanceDelta))
        {
            return target;
        }
        const float k = maxDistanceDelta / std::sqrt(sqDist);
        return {current.x + d.x * k, current.y + d.y * k, current.z + d.z * k, current.w + d.w * k};
    }
    // Projection of a onto b; zero if b is zero.
    static Vector4 Project(Vector4 a, Vector4 b)
    {
        const float sq = Dot(b, b);
        if (sq < Mathf::Epsilon)
        {
            return zero;
        }
        const float k = Dot(a, b) / sq;
        return {b.x * k, b.y * k, b.z * k, b.w * k};
    }
    // Component-wise product.
    static constexpr Vector4 Scale(Vector4 a, Vector4 b)
    {
        return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w};
    }
    // Component-wise minimum.
    static constexpr Vector4 Min(Vector4 a, Vector4 b)
    {
        return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y), Mathf::Min(a.z, b.z), Mathf::Min(a.w, b.w)};
    }
    // Component-wise maximum.
    static constexpr Vector4 Max(Vector4 a, Vector4 b)
    {
        return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y), Mathf::Max(a.z, b.z), Mathf::Max(a.w, b.w)};
    }

    // Compound arithmetic, component by component.
    constexpr Vector4& operator+=(Vector4 o)
    {
        x += o.x;
        y += o.y;
        z += o.z;
        w += o.w;
        return *this;
    }
    constexpr Vector4& operator-=(Vector4 o)
    {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        w -= o.w;
        return *this;
    }
    constexpr Vector4& operator*=(float s)
    {
        x *= s;
        y *= s;
        z *= s;
        w *= s;
        return *this;
    }
    constexpr Vector4& operator/=(float s)
    {
        x /= s;
        y /= s;
        z /= s;
        w /= s;
        return *this;
    }
};

inline constexpr Vector4 Vector4::zero{0.0f, 0.0f, 0.0f, 0.0f};
inline constexpr Vector4 Vector4::one{1.0f, 1.0f, 1.0f, 1.0f};

// Component-wise arithmetic; scalars scale every component.
constexpr Vector4 operator+(Vector4 a, Vector4 b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}
constexpr Vector4 operator-(Vector4 a, Vector4 b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
}
constexpr Vector4 operator-(Vector4 v)
{
    return {-v.x, -v.y, -v.z, -v.w};
}
constexpr Vector4 operator*(Vector4 v, float s)
{
    return {v.x * s, v.y * s, v.z * s, v.w * s};
}
constexpr Vector4 operator*(float s, Vector4 v)
{
    return {v.x * s, v.y * s, v.z * s, v.w * s};
}
constexpr Vector4 operator/(Vector4 v, float s)
{
    return {v.x / s, v.y / s, v.z / s, v.w / s};
}
// Component-wise s / v.
constexpr Vector4 operator/(float s, Vector4 v)
{
    return {s / v.x, s / v.y, s / v.z, s / v.w};
}
// Approximate: squared distance below 1e-10.
constexpr bool operator==(Vector4 a, Vector4 b)
{
    return (a - b).sqrMagnitude() < 1e-10f;
}
constexpr bool operator!=(Vector4 a, Vector4 b)
{
    return !(a == b);
}

// Writes "(x, y, z, w)" for logs and test failure messages.
std::ostream& operator<<(std::ostream& os, Vector4 v);

}  // namespace engine
