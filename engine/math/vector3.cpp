/*
 * Holds the 3D operations that need roots, trigonometry, projection or spring integration. Slerp
 * only clamps t and leaves the work to SlerpUnclamped, which handles directions and lengths
 * separately. SignedAngle builds on Angle, and SmoothDamp on ClampMagnitude. The one thing carried
 * from call to call is the caller's currentVelocity, which SmoothDamp both reads and rewrites.
 */
#include "engine/math/vector3.h"

#include <ostream>

namespace engine
{

Vector3 Vector3::MoveTowards(Vector3 current, Vector3 target, float maxDistanceDelta)
{
    const Vector3 d = target - current;
    const float sqDist = d.sqrMagnitude();
    // From the origin to (3, 4, 0) with a delta of 2, 25 exceeds 4, so the offset is scaled by 2 /
    // 5 and the result is (1.2, 1.6, 0).
    if (sqDist == 0.0f || (maxDistanceDelta >= 0.0f && sqDist <= maxDistanceDelta * maxDistanceDelta))
    {
        return target;
    }
    return current + d * (maxDistanceDelta / std::sqrt(sqDist));
}

float Vector3::Angle(Vector3 from, Vector3 to)
{
    const float denominator = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
    if (denominator < EPSILON_NORMAL_SQRT)
    {
        return 0.0f;
    }
    const float dot = Mathf::Clamp(Dot(from, to) / denominator, -1.0f, 1.0f);
    return std::acos(dot) * Mathf::Rad2Deg;
}

float Vector3::SignedAngle(Vector3 from, Vector3 to, Vector3 axis)
{
    // Angle carries no direction, so the sign comes from the cross product measured against axis.
    return Angle(from, to) * Mathf::Sign(Dot(axis, Cross(from, to)));
}

Vector3 Vector3::Project(Vector3 v, Vector3 onNormal)
{
    const float sq = Dot(onNormal, onNormal);
    if (sq < Mathf::Epsilon)
    {
        return zero;
    }
    // Dividing by the squared length cancels the normal's own length: (3, 4, 0) onto (2, 0, 0)
    // gives 6 / 4 = 1.5, hence (3, 0, 0).
    return onNormal * (Dot(v, onNormal) / sq);
}

Vector3 Vector3::ProjectOnPlane(Vector3 v, Vector3 planeNormal)
{
    const float sq = Dot(planeNormal, planeNormal);
    if (sq < Mathf::Epsilon)
    {
        return v;
    }
    return v - planeNormal * (Dot(v, planeNormal) / sq);
}

Vector3 Vector3::ClampMagnitude(Vector3 v, float maxLength)
{
    const float sq = v.sqrMagnitude();
    if (sq > maxLength * maxLength)
    {
        return v * (maxLength / std::sqrt(sq));
    }
    return v;
}

Vector3 Vector3::SlerpUnclamped(Vector3 a, Vector3 b, float t)
{
    const float magA = a.magnitude();
    const float magB = b.magnitude();
    if (magA < EPSILON || magB < EPSILON)
    {
        // No direction to turn from or to: plain lerp is the only sensible answer.
        return LerpUnclamped(a, b, t);
    }
    const Vector3 dirA = a / magA;
    const Vector3 dirB = b / magB;
    // Since t is not clamped here, this can go negative and flip the result: lengths 1 and 3 with
    // t = -1 give -1.
    const float magnitude = magA + (magB - magA) * t;
    const float dot = Mathf::Clamp(Dot(dirA, dirB), -1.0f, 1.0f);
    // Within about 1.8 degrees the cross product is too short to give a reliable axis, so a
    // normalised lerp stands in for the rotation.
    if (dot > 0.9995f)
    {
        return LerpUnclamped(dirA, dirB, t).normalized() * magnitude;
    }
    Vector3 axis;
    if (dot < -0.9995f)
    {
        // Opposite directions: any perpendicular axis will do; pick one that is not degenerate.
        axis = Cross(dirA, std::fabs(dirA.x) < 0.9f ? right : up).normalized();
    }
    else
    {
        axis = Cross(dirA, dirB).normalized();
    }
    // For (2, 0, 0) to (0, 4, 0) at t = 0.5 this is 45 degrees in radians, and the result has
    // length 3.
    const float angle = std::acos(dot) * t;
    // Rodrigues' rotation of dirA about axis (axis is perpendicular to dirA).
    const Vector3 dir = dirA * std::cos(angle) + Cross(axis, dirA) * std::sin(angle);
    return dir * magnitude;
}

Vector3 Vector3::Slerp(Vector3 a, Vector3 b, float t)
{
    return SlerpUnclamped(a, b, Mathf::Clamp01(t));
}

Vector3 Vector3::SmoothDamp(Vector3 current, Vector3 target, Vector3& currentVelocity, float smoothTime,
                            float maxSpeed, float deltaTime)
{
    // Same integration as Mathf::SmoothDamp, with the speed limit on the whole vector.
    smoothTime = Mathf::Max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);

    const Vector3 originalTarget = target;
    const Vector3 change = ClampMagnitude(current - target, maxSpeed * smoothTime);
    target = current - change;

    // Must be computed before currentVelocity is overwritten, because both the new velocity and
    // the output depend on the old one.
    const Vector3 temp = (currentVelocity + omega * change) * deltaTime;
    currentVelocity = (currentVelocity - omega * temp) * decay;
    Vector3 output = target + (change + temp) * decay;

    // Stepped past the target: land on it rather than oscillate.
    if (Dot(originalTarget - current, output - originalTarget) > 0.0f)
    {
        output = originalTarget;
        currentVelocity = zero;
    }
    return output;
}

std::ostream& operator<<(std::ostream& os, Vector3 v)
{
    return os << '(' << v.x << ", " << v.y << ", " << v.z << ')';
}

}  // namespace engine
