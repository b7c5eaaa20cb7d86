#pragma once

// Unit quaternions for rotations. Conventions: degrees at the API; Euler(x, y, z) rotates about
// z, then x, then y (each about the fixed world axes, so q = AngleAxis(y, up) * AngleAxis(x,
// right) * AngleAxis(z, forward)); a positive angle turns clockwise when seen from the tip of
// the axis looking back at the origin (left-handed): Euler(0, 90, 0) * forward == right and
// Euler(90, 0, 0) * forward == down. a * b applies b first, then a.
//
// Unlike the script API this mirrors, a default-constructed Quaternion is the identity, not
// (0, 0, 0, 0), so that value-initialised members and containers hold valid rotations.

#include <iosfwd>

#include "engine/math/vector3.h"

namespace engine
{

// A rotation as (x, y, z, w) with w the scalar part; plain value type, identity by default.
struct Quaternion
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    // Tolerance of == and Angle: rotations whose dot product exceeds 1 - EPSILON are equal.
    static constexpr float EPSILON = 1e-6f;

    constexpr Quaternion() = default;
    // Raw component constructor; the caller is responsible for unit length.
    constexpr Quaternion(float inX, float inY, float inZ, float inW) : x(inX), y(inY), z(inZ), w(inW) {}

    // The rotation that does nothing.
    static const Quaternion identity;

    // Rotation from Euler angles in degrees: about z, then x, then y.
    static Quaternion Euler(float xDegrees, float yDegrees, float zDegrees);
    // Euler(angles.x, angles.y, angles.z).
    static Quaternion Euler(Vector3 anglesDegrees)
    {
        return Euler(anglesDegrees.x, anglesDegrees.y, anglesDegrees.z);
    }
    // Rotation of angle degrees about axis (normalised here); identity for a zero axis.
    static Quaternion AngleAxis(float angleDegrees, Vector3 axis);
    // Rotation whose forward (+z) points along forward and whose up is as close to up as
    // possible. Identity for a zero forward; when up is parallel to forward, the shortest
    // rotation from +z to forward.
    static Quaternion LookRotation(Vector3 forward, Vector3 up = Vector3::up);
    // Shortest rotation that turns direction from onto direction to.
    static Quaternion FromToRotation(Vector3 from, Vector3 to);
    // The opposite rotation (conjugate over squared norm).
    static Quaternion Inverse(Quaternion q);
    // 4D dot product; |Dot| near 1 means nearly the same rotation.
    static constexpr float Dot(Quaternion a, Quaternion b)
    {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }
    // Angle in degrees between two rotations, in [0, 180].
    static float Angle(Quaternion a, Quaternion b);
    // Spherical interpolation along the shorter arc; t clamped to [0, 1].
    static Quaternion Slerp(Quaternion a, Quaternion b, float t);
    // Slerp without clamping t (extrapolates along the arc).
    static Quaternion SlerpUnclamped(Quaternion a, Quaternion b, float t);
    // Normalised linear interpolation along the shorter arc; t clamped to [0, 1]. Cheaper than
    // Slerp, with uneven speed for large angles.
    static Quaternion Lerp(Quaternion a, Quaternion b, float t);
    // Lerp without clamping t.
    static Quaternion LerpUnclamped(Quaternion a, Quaternion b, float t);
    // Turns from towards to by at most maxDegreesDelta; never overshoots.
    static Quaternion RotateTowards(Quaternion from, Quaternion to, float maxDegreesDelta);
    // Unit-length copy of q; identity when q is (nearly) zero.
    static Quaternion Normalize(Quaternion q);

    // Unit-length copy; identity when (nearly) zero.
    Quaternion normalized() const { return Normalize(*this); }
    // Makes this quaternion unit length (identity when (nearly) zero).
    void Normalize() { *this = Normalize(*this); }
    // Euler angles in degrees, each in [0, 360), such that Euler(eulerAngles()) is this rotation.
    // At x = +-90 (gimbal lock) z is reported as 0 and y carries the whole turn.
    Vector3 eulerAngles() const;
    // Replaces this rotation with Euler(anglesDegrees).
    void SetEulerAngles(Vector3 anglesDegrees) { *this = Euler(anglesDegrees); }

    // Angle (degrees, in [0, 360]) and unit axis of this rotation; axis is right for identity.
    struct AngleAxisResult
    {
        float angle = 0.0f;
        Vector3 axis = Vector3::right;
    };
    // This rotation as an angle in degrees about a unit axis.
    AngleAxisResult ToAngleAxis() const;
    // The same, through output parameters.
    void ToAngleAxis(float& outAngleDegrees, Vector3& outAxis) const
    {
        const AngleAxisResult r = ToAngleAxis();
        outAngleDegrees = r.angle;
        outAxis = r.axis;
    }
};

inline constexpr Quaternion Quaternion::identity{0.0f, 0.0f, 0.0f, 1.0f};

// Composition: (a * b) * v == a * (b * v), so b is applied first.
constexpr Quaternion operator*(Quaternion a, Quaternion b)
{
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
            a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// Rotates v by q (q assumed unit length). Hot path: 15 multiplies, no trigonometry.
constexpr Vector3 operator*(Quaternion q, Vector3 v)
{
    // v' = v + w t + u x t with t = 2 (u x v), u the vector part.
    const float tx = 2.0f * (q.y * v.z - q.z * v.y);
    const float ty = 2.0f * (q.z * v.x - q.x * v.z);
    const float tz = 2.0f * (q.x * v.y - q.y * v.x);
    return {v.x + q.w * tx + (q.y * tz - q.z * ty), v.y + q.w * ty + (q.z * tx - q.x * tz),
            v.z + q.w * tz + (q.x * ty - q.y * tx)};
}

// a = a * b: b is applied before the old a.
constexpr Quaternion& operator*=(Quaternion& a, Quaternion b)
{
    a = a * b;
    return a;
}

// Approximate, as in the script API: Dot(a, b) > 1 - EPSILON. q and -q (the same rotation)
// compare unequal; use Quaternion::Angle(a, b) for a sign-blind comparison.
constexpr bool operator==(Quaternion a, Quaternion b)
{
    return Quaternion::Dot(a, b) > 1.0f - Quaternion::EPSILON;
}
constexpr bool operator!=(Quaternion a, Quaternion b)
{
    return !(a == b);
}

// Writes "(x, y, z, w)" for logs and test failure messages.
std::ostream& operator<<(std::ostream& os, Quaternion q);

}  // namespace engine
