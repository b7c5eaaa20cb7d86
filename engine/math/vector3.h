#pragma once

// 3D vector. The engine is left-handed: x right, y up, z forward; Cross follows the usual
// component formula, so Cross(up, forward) == right. Equality is approximate: squared distance
// below 1e-10.

#include <cmath>
#include <iosfwd>

#include "engine/debug/assert.h"
#include "engine/math/mathf.h"
#include "engine/math/vector2.h"

namespace engine
{

// A 3D vector of floats; plain value type, zero by default.
struct Vector3
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    // Below this length Normalize gives zero.
    static constexpr float EPSILON = 1e-5f;
    // Below this product of squared lengths Angle gives 0.
    static constexpr float EPSILON_NORMAL_SQRT = 1e-15f;

    constexpr Vector3() = default;
    // Component constructor.
    constexpr Vector3(float inX, float inY, float inZ) : x(inX), y(inY), z(inZ) {}
    // From a 2D vector with the given z (0 by default).
    explicit constexpr Vector3(Vector2 v, float inZ = 0.0f) : x(v.x), y(v.y), z(inZ) {}
    // Drops z.
    explicit constexpr operator Vector2() const { return {x, y}; }

    // (0,0,0), (1,1,1) and the six axis directions: up +y, right +x, forward +z.
    static const Vector3 zero, one, up, down, left, right, forward, back;
    // All components +infinity / -infinity (initial values for bounds searches).
    static const Vector3 positiveInfinity, negativeInfinity;

    // Component by index: 0 x, 1 y, 2 z.
    constexpr float& operator[](int i)
    {
        ENGINE_ASSERT(i >= 0 && i < 3, "Vector3 index out of range");
        return i == 0 ? x : (i == 1 ? y : z);
    }
    // Component by index: 0 x, 1 y, 2 z.
    constexpr float operator[](int i) const
    {
        ENGINE_ASSERT(i >= 0 && i < 3, "Vector3 index out of range");
        return i == 0 ? x : (i == 1 ? y : z);
    }

    // Length.
    float magnitude() const { return std::sqrt(x * x + y * y + z * z); }
    // Squared length; cheaper than magnitude for comparisons.
    constexpr float sqrMagnitude() const { return x * x + y * y + z * z; }
    // Unit-length copy, or zero when shorter than EPSILON.
    Vector3 normalized() const { return Normalize(*this); }
    // Makes this vector unit length, or zero when shorter than EPSILON.
    void Normalize() { *this = Normalize(*this); }
    // Sets all components.
    constexpr void Set(float inX, float inY, float inZ)
    {
        x = inX;
        y = inY;
        z = inZ;
    }

    // Unit-length copy of v, or zero when shorter than EPSILON.
    static Vector3 Normalize(Vector3 v);
    // Dot product.
    static constexpr float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // Cross product (component formula; in this left-handed space Cross(up, forward) == right).
    static constexpr Vector3 Cross(Vector3 a, Vector3 b)
    {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    // Distance between two points.
    static float Distance(Vector3 a, Vector3 b)
    {
        const float dx = a.x - b.x;
        const float dy = a.y - b.y;
        const float dz = a.z - b.z;
        return std::sqrt(dx * dx + dy * dy + dz * dz);
    }
    // Linear interpolation with t clamped to [0, 1].
    static constexpr Vector3 Lerp(Vector3 a, Vector3 b, float t)
    {
        return LerpUnclamped(a, b, Mathf::Clamp01(t));
    }
    // Linear interpolation without clamping t.
    static constexpr Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t)
    {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
    }
    // Spherical interpolation of directions, lerping the lengths; t clamped to [0, 1].
    static Vector3 Slerp(Vector3 a, Vector3 b, float t);
    // Slerp without clamping t.
    static Vector3 SlerpUnclamped(Vector3 a, Vector3 b, float t);
    // Moves current towards target by at most maxDistanceDelta; never overshoots.
    static Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDistanceDelta);
    // Unsigned angle in degrees, in [0, 180]; 0 if either vector is (nearly) zero.
    static float Angle(Vector3 from, Vector3 to);
    // Angle in degrees from from to to, in [-180, 180]; positive when Cross(from, to) points along
    // axis, i.e. the sense of Quaternion::AngleAxis (forward to right about up is +90).
    static float SignedAngle(Vector3 from, Vector3 to, Vector3 axis);
    // Projection of v onto the line along onNormal (need not be unit); zero if onNormal is zero.
    static Vector3 Project(Vector3 v, Vector3 onNormal);
    // v minus its component along planeNormal (need not be unit); v if planeNormal is zero.
    static Vector3 ProjectOnPlane(Vector3 v, Vector3 planeNormal);
    // Reflects a direction off the plane with the given (unit) normal.
    static constexpr Vector3 Reflect(Vector3 inDirection, Vector3 inNormal)
    {
        const float factor = -2.0f * Dot(inNormal, inDirection);
        return {factor * inNormal.x + inDirection.x, factor * inNormal.y + inDirection.y,
                factor * inNormal.z + inDirection.z};
    }
    // Component-wise product.
    static constexpr Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    // Component-wise minimum.
    static constexpr Vector3 Min(Vector3 a, Vector3 b)
    {
        return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y), Mathf::Min(a.z, b.z)};
    }
    // Component-wise maximum.
    static constexpr Vector3 Max(Vector3 a, Vector3 b)
    {
        return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y), Mathf::Max(a.z, b.z)};
    }
    // Copy of v with its length limited to maxLength.
    static Vector3 ClampMagnitude(Vector3 v, float maxLength);
    // Critically damped spring towards target; see Mathf::SmoothDamp. The speed limit applies to
    // the vector's length, not per component. Pass Mathf::Infinity for no limit.
    static Vector3 SmoothDamp(Vector3 current, Vector3 target, Vector3& currentVelocity, float smoothTime,
                              float maxSpeed, float deltaTime);

    // Compound arithmetic, component by component.
    constexpr Vector3& operator+=(Vector3 o)
    {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    constexpr Vector3& operator-=(Vector3 o)
    {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    constexpr Vector3& operator*=(float s)
    {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    constexpr Vector3& operator/=(float s)
    {
        x /= s;
        y /= s;
        z /= s;
        return *this;
    }
};

inline constexpr Vector3 Vector3::zero{0.0f, 0.0f, 0.0f};
inline constexpr Vector3 Vector3::one{1.0f, 1.0f, 1.0f};
inline constexpr Vector3 Vector3::up{0.0f, 1.0f, 0.0f};
inline constexpr Vector3 Vector3::down{0.0f, -1.0f, 0.0f};
inline constexpr Vector3 Vector3::left{-1.0f, 0.0f, 0.0f};
inline constexpr Vector3 Vector3::right{1.0f, 0.0f, 0.0f};
inline constexpr Vector3 Vector3::forward{0.0f, 0.0f, 1.0f};
inline constexpr Vector3 Vector3::back{0.0f, 0.0f, -1.0f};
inline constexpr Vector3 Vector3::positiveInfinity{Mathf::Infinity, Mathf::Infinity, Mathf::Infinity};
inline constexpr Vector3 Vector3::negativeInfinity{Mathf::NegativeInfinity, Mathf::NegativeInfinity,
                                                   Mathf::NegativeInfinity};

// Component-wise arithmetic; scalars scale every component.
constexpr Vector3 operator+(Vector3 a, Vector3 b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
constexpr Vector3 operator-(Vector3 a, Vector3 b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
constexpr Vector3 operator-(Vector3 v)
{
    return {-v.x, -v.y, -v.z};
}
constexpr Vector3 operator*(Vector3 v, float s)
{
    return {v.x * s, v.y * s, v.z * s};
}
constexpr Vector3 operator*(float s, Vector3 v)
{
    return {v.x * s, v.y * s, v.z * s};
}
constexpr Vector3 operator/(Vector3 v, float s)
{
    return {v.x / s, v.y / s, v.z / s};
}
// Component-wise s / v.
constexpr Vector3 operator/(float s, Vector3 v)
{
    return {s / v.x, s / v.y, s / v.z};
}
// Approximate: squared distance below 1e-10.
constexpr bool operator==(Vector3 a, Vector3 b)
{
    return (a - b).sqrMagnitude() < 1e-10f;
}
constexpr bool operator!=(Vector3 a, Vector3 b)
{
    return !(a == b);
}

// Writes "(x, y, z)" for logs and test failure messages.
std::ostream& operator<<(std::ostream& os, Vector3 v);

inline Vector3 Vector3::Normalize(Vector3 v)
{
    const float mag = v.magnitude();
    return mag > EPSILON ? v / mag : zero;
}

}  // namespace engine
