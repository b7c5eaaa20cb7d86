#include "engine/physics/detail/shape_overlap.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine::detail
{
namespace
{
using Kind = WorldShape::Kind;

// The core segment of a sphere (both ends at the centre) or a capsule.
struct Segment
{
    Vector3 p;
    Vector3 q;
};

Segment CoreOf(const WorldShape& s)
{
    if (s.kind != Kind::Capsule)
        return {s.position, s.position};
    Vector3 half = Vector3::zero;
    half[s.axis] = s.halfHeight;
    const Vector3 world = s.rotation * half;
    return {s.position - world, s.position + world};
}

// Squared distance between two segments (closest points after Ericson, Real-Time Collision
// Detection 5.1.9); degenerate segments are points.
float SegmentSegmentSqr(const Segment& s1, const Segment& s2)
{
    constexpr float EPS = 1e-12f;
    const Vector3 d1 = s1.q - s1.p, d2 = s2.q - s2.p, r = s1.p - s2.p;
    const float a = Vector3::Dot(d1, d1), e = Vector3::Dot(d2, d2), f = Vector3::Dot(d2, r);
    float s = 0, t = 0;
    if (a <= EPS && e <= EPS)
        return Vector3::Dot(r, r);
    if (a <= EPS)
        t = std::clamp(f / e, 0.0f, 1.0f);
    else
    {
        const float c = Vector3::Dot(d1, r);
        if (e <= EPS)
            s = std::clamp(-c / a, 0.0f, 1.0f);
        else
        {
            const float b = Vector3::Dot(d1, d2);
            const float denom = a * e - b * b;
            s = denom > EPS ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
            t = (b * s + f) / e;
            if (t < 0)
            {
                t = 0;
                s = std::clamp(-c / a, 0.0f, 1.0f);
            }
            else if (t > 1)
            {
                t = 1;
                s = std::clamp((b - c) / a, 0.0f, 1.0f);
            }
        }
    }
    const Vector3 between = (s1.p + d1 * s) - (s2.p + d2 * t);
    return Vector3::Dot(between, between);
}

}  // namespace

std::optional<bool> ShapesOverlap(const WorldShape& a, const WorldShape& b)
{
    if (a.kind == Kind::Box || b.kind == Kind::Box)
        return std::nullopt;
    const float reach = a.radius + b.radius;
    return SegmentSegmentSqr(CoreOf(a), CoreOf(b)) <= reach * reach;
}
}  // namespace engine::detail
