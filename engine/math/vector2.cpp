/*
 * Holds the planar operations that need roots, trigonometry or spring integration. MoveTowards and
 * ClampMagnitude compare squared lengths first and take a root only when they must rescale.
 * SignedAngle puts a sign on Angle, and SmoothDamp limits its step through ClampMagnitude.
 */
#include "engine/math/vector2.h"

#include <ostream>

namespace engine
{

Vector2 Vector2::MoveTowards(Vector2 current, Vector2 target, float maxDistanceDelta)
{
    const Vector2 d = target - current;
    const float sqDist = d.sqrMagnitude();
    // Squaring would hide a negative delta, so its sign is tested first; a negative delta steps
    // away from target. The zero test also keeps the division below from dividing by zero.
    if (sqDist == 0.0f || (maxDistanceDelta >= 0.0f && sqDist <= maxDistanceDelta * maxDistanceDelta))
    {
        return target;
    }
    return current + d * (maxDistanceDelta / std::sqrt(sqDist));
}

float Vector2::Angle(Vector2 from, Vector2 to)
{
    const float denominator = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
    if (denominator < EPSILON_NORMAL_SQRT)
    {
        return 0.0f;
    }
    // Rounding can push the quotient just past 1, where acos would return NaN.
    const float dot = Mathf::Clamp(Dot(from, to) / denominator, -1.0f, 1.0f);
    return std::acos(dot) * Mathf::Rad2Deg;
}

float Vector2::SignedAngle(Vector2 from, Vector2 to)
{
    const float sign = Mathf::Sign(from.x * to.y - from.y * to.x);
    return Angle(from, to) * sign;
}

Vector2 Vector2::ClampMagnitude(Vector2 v, float maxLength)
{
    const float sq = v.sqrMagnitude();
    if (sq > maxLength * maxLength)
    {
        return v * (maxLength / std::sqrt(sq));
    }
    return v;
}

Vector2 Vector2::SmoothDamp(Vector2 current, Vector2 target, Vector2& currentVelocity, float smoothTime,
                            float maxSpeed, float deltaTime)
{
    // Same integration as Mathf::SmoothDamp, with the speed limit on the whole vector.
    smoothTime = Mathf::Max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);

    const Vector2 originalTarget = target;
    // Shortening the offset and pulling target in to match caps the step; originalTarget keeps the
    // real goal for the overshoot test.
    Vector2 change = ClampMagnitude(current - target, maxSpeed * smoothTime);
    target = current - change;

    const Vector2 temp = (currentVelocity + omega * change) * deltaTime;
    currentVelocity = (currentVelocity - omega * temp) * decay;
    Vector2 output = target + (change + temp) * decay;

    // A positive dot means output lies beyond the real target as seen from current.
    if (Dot(originalTarget - current, output - originalTarget) > 0.0f)
    {
        output = originalTarget;
        currentVelocity = zero;
    }
    return output;
}

std::ostream& operator<<(std::ostream& os, Vector2 v)
{
    return os << '(' << v.x << ", " << v.y << ')';
}

}  // namespace engine
