#include "engine/math/quaternion.h"

#include <cmath>
#include <ostream>

namespace engine
{

namespace
{

// Quaternion of the rotation matrix with columns (right, up, forward), which must be orthonormal.
// Shepperd's method: divide by the largest of the four candidates to stay precise.
Quaternion FromBasis(Vector3 r, Vector3 u, Vector3 f)
{
    const float m00 = r.x, m10 = r.y, m20 = r.z;
    const float m01 = u.x, m11 = u.y, m21 = u.z;
    const float m02 = f.x, m12 = f.y, m22 = f.z;
    const float trace = m00 + m11 + m22;
    Quaternion q;
    if (trace > 0.0f)
    {
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    }
    else if (m00 > m11 && m00 > m22)
    {
        const float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    }
    else if (m11 > m22)
    {
        const float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    }
    else
    {
        const float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return Quaternion::Normalize(q);
}

// Wraps degrees into [0, 360); guards the float rounding that turns -1e-8 + 360 into 360.
float WrapDegrees(double degrees)
{
    double d = std::fmod(degrees, 360.0);
    if (d < 0.0)
    {
        d += 360.0;
    }
    float f = static_cast<float>(d);
    if (f >= 360.0f)
    {
        f = 0.0f;
    }
    return f;
}

}  // namespace

Quaternion Quaternion::Euler(float xDegrees, float yDegrees, float zDegrees)
{
    // Closed form of AngleAxis(y, up) * AngleAxis(x, right) * AngleAxis(z, forward).
    const float hx = xDegrees * Mathf::Deg2Rad * 0.5f;
    const float hy = yDegrees * Mathf::Deg2Rad * 0.5f;
    const float hz = zDegrees * Mathf::Deg2Rad * 0.5f;
    const float sx = std::sin(hx), cx = std::cos(hx);
    const float sy = std::sin(hy), cy = std::cos(hy);
    const float sz = std::sin(hz), cz = std::cos(hz);
    return {cy * sx * cz + sy * cx * sz, sy * cx * cz - cy * sx * sz, cy * cx * sz - sy * sx * cz,
            cy * cx * cz + sy * sx * sz};
}

Vector3 Quaternion::eulerAngles() const
{
    // Work in double: asin/atan2 near the poles amplify float error into visible degrees.
    double qx = x, qy = y, qz = z, qw = w;
    const double n = std::sqrt(qx * qx + qy * qy + qz * qz + qw * qw);
    if (n < 1e-12)
    {
        return Vector3::zero;
    }
    qx /= n;
    qy /= n;
    qz /= n;
    qw /= n;
    // Rotation matrix entries used by R = Ry * Rx * Rz:
    // R12 = -sin x, R02 = sin y cos x, R22 = cos y cos x, R10 = cos x sin z, R11 = cos x cos z.
    const double r12 = 2.0 * (qy * qz - qw * qx);
    const double r02 = 2.0 * (qx * qz + qw * qy);
    const double r22 = 1.0 - 2.0 * (qx * qx + qy * qy);
    const double r10 = 2.0 * (qx * qy + qw * qz);
    const double r11 = 1.0 - 2.0 * (qx * qx + qz * qz);
    const double cosX = std::sqrt(r02 * r02 + r22 * r22);
    const double rx = std::atan2(-r12, cosX);
    double ry = 0.0;
    double rz = 0.0;
    if (cosX > 1e-6)
    {
        ry = std::atan2(r02, r22);
        rz = std::atan2(r10, r11);
    }
    else
    {
        // Gimbal lock: only y - z (x = +90) or y + z (x = -90) is defined; put it all in y.
        const double r00 = 1.0 - 2.0 * (qy * qy + qz * qz);
        const double r01 = 2.0 * (qx * qy - qw * qz);
        ry = r12 < 0.0 ? std::atan2(r01, r00) : std::atan2(-r01, r00);
    }
    constexpr double RAD2DEG = 180.0 / 3.14159265358979323846;
    return {WrapDegrees(rx * RAD2DEG), WrapDegrees(ry * RAD2DEG), WrapDegrees(rz * RAD2DEG)};
}

Quaternion Quaternion::AngleAxis(float angleDegrees, Vector3 axis)
{
    const float mag = axis.magnitude();
    if (mag < Vector3::EPSILON)
    {
        return identity;
    }
    const float half = angleDegrees * Mathf::Deg2Rad * 0.5f;
    const float s = std::sin(half) / mag;
    return {axis.x * s, axis.y * s, axis.z * s, std::cos(half)};
}

Quaternion::AngleAxisResult Quaternion::ToAngleAxis() const
{
    const Quaternion q = normalized();
    const float cw = Mathf::Clamp(q.w, -1.0f, 1.0f);
    AngleAxisResult result;
    result.angle = 2.0f * std::acos(cw) * Mathf::Rad2Deg;
    const float s = std::sqrt(1.0f - cw * cw);
    if (s > 1e-6f)
    {
        result.axis = Vector3{q.x / s, q.y / s, q.z / s};
    }
    else
    {
        result.axis = Vector3::right;
    }
    return result;
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up)
{
    const Vector3 f = forward.normalized();
    if (f.sqrMagnitude() == 0.0f)
    {
        return identity;
    }
    Vector3 r = Vector3::Cross(up, f);
    if (r.sqrMagnitude() < 1e-12f)
    {
        // up is zero or parallel to forward: no roll reference, so take the shortest turn.
        return FromToRotation(Vector3::forward, f);
    }
    r.Normalize();
    const Vector3 u = Vector3::Cross(f, r);
    return FromBasis(r, u, f);
}

Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to)
{
    const Vector3 f = from.normalized();
    const Vector3 t = to.normalized();
    if (f.sqrMagnitude() == 0.0f || t.sqrMagnitude() == 0.0f)
    {
        return identity;
    }
    const float d = Vector3::Dot(f, t);
    if (d >= 1.0f - 1e-6f)
    {
        return identity;
    }
    if (d <= -1.0f + 1e-6f)
    {
        // Half turn about any axis perpendicular to from.
        Vector3 axis = Vector3::Cross(Vector3::right, f);
        if (axis.sqrMagnitude() < 1e-6f)
        {
            axis = Vector3::Cross(Vector3::up, f);
        }
        axis.Normalize();
        return {axis.x, axis.y, axis.z, 0.0f};
    }
    // The half-way quaternion (cross, 1 + dot) normalised is the rotation by the angle between.
    const Vector3 c = Vector3::Cross(f, t);
    return Normalize({c.x, c.y, c.z, 1.0f + d});
}

Quaternion Quaternion::Inverse(Quaternion q)
{
    const float n = Dot(q, q);
    if (n <= 0.0f)
    {
        return identity;
    }
    return {-q.x / n, -q.y / n, -q.z / n, q.w / n};
}

float Quaternion::Angle(Quaternion a, Quaternion b)
{
    const float dot = Mathf::Min(std::fabs(Dot(a, b)), 1.0f);
    return dot > 1.0f - EPSILON ? 0.0f : std::acos(dot) * 2.0f * Mathf::Rad2Deg;
}

Quaternion Quaternion::SlerpUnclamped(Quaternion a, Quaternion b, float t)
{
    float dot = Dot(a, b);
    if (dot < 0.0f)
    {
        // q and -q are the same rotation; flipping b takes the shorter arc.
        b = {-b.x, -b.y, -b.z, -b.w};
        dot = -dot;
    }
    if (dot > 0.9995f)
    {
        // Nearly parallel: sin(theta) underflows, and nlerp is indistinguishable here.
        return LerpUnclamped(a, b, t);
    }
    const float theta = std::acos(Mathf::Min(dot, 1.0f));
    const float sinTheta = std::sin(theta);
    const float wa = std::sin((1.0f - t) * theta) / sinTheta;
    const float wb = std::sin(t * theta) / sinTheta;
    return Normalize({wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z, wa * a.w + wb * b.w});
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t)
{
    return SlerpUnclamped(a, b, Mathf::Clamp01(t));
}

Quaternion Quaternion::LerpUnclamped(Quaternion a, Quaternion b, float t)
{
    // Shorter arc: interpolate towards whichever of b and -b is nearer a.
    const float sign = Dot(a, b) < 0.0f ? -1.0f : 1.0f;
    return Normalize({a.x + (sign * b.x - a.x) * t, a.y + (sign * b.y - a.y) * t,
                      a.z + (sign * b.z - a.z) * t, a.w + (sign * b.w - a.w) * t});
}

Quaternion Quaternion::Lerp(Quaternion a, Quaternion b, float t)
{
    return LerpUnclamped(a, b, Mathf::Clamp01(t));
}

Quaternion Quaternion::RotateTowards(Quaternion from, Quaternion to, float maxDegreesDelta)
{
    const float angle = Angle(from, to);
    if (angle == 0.0f)
    {
        return to;
    }
    return SlerpUnclamped(from, to, Mathf::Min(1.0f, maxDegreesDelta / angle));
}

Quaternion Quaternion::Normalize(Quaternion q)
{
    const float mag = std::sqrt(Dot(q, q));
    if (mag < Mathf::Epsilon)
    {
        return identity;
    }
    return {q.x / mag, q.y / mag, q.z / mag, q.w / mag};
}

std::ostream& operator<<(std::ostream& os, Quaternion q)
{
    return os << '(' << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ')';
}

}  // namespace engine
