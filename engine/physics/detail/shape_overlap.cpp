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

// Squared distance from a point (in the box's frame) to an axis-aligned box of half size h.
float PointBoxSqr(const Vector3& p, const Vector3& h)
{
    float sum = 0;
    for (int i = 0; i < 3; ++i)
    {
        const float excess = std::fabs(p[i]) - h[i];
        if (excess > 0)
            sum += excess * excess;
    }
    return sum;
}

// Squared distance from a segment (in the box's frame) to the box: the squared distance to a
// convex set along a line is convex, so a golden-section search over the segment parameter
// converges on its minimum.
float SegmentBoxSqr(const Segment& seg, const Vector3& h)
{
    const Vector3 d = seg.q - seg.p;
    auto at = [&](float t) { return PointBoxSqr(seg.p + d * t, h); };
    if (Vector3::Dot(d, d) <= 1e-12f)
        return at(0);
    constexpr float INV_PHI = 0.6180339887f;
    float lo = 0, hi = 1;
    float x1 = hi - INV_PHI * (hi - lo), x2 = lo + INV_PHI * (hi - lo);
    float f1 = at(x1), f2 = at(x2);
    for (int i = 0; i < 40 && f1 + f2 > 0; ++i)
    {
        if (f1 <= f2)
        {
            hi = x2;
            x2 = x1;
            f2 = f1;
            x1 = hi - INV_PHI * (hi - lo);
            f1 = at(x1);
        }
        else
        {
            lo = x1;
            x1 = x2;
            f1 = f2;
            x2 = lo + INV_PHI * (hi - lo);
            f2 = at(x2);
        }
    }
    return std::min({f1, f2, at(0), at(1)});
}

// A sphere or capsule against a box, as Bullet's convex test sees them: the box is its core
// (half extents less the collision margin) grown by the margin, the sphere or capsule its core
// segment grown by the radius. Answers only when the distance is clearly on one side of the
// sum of both roundings; in the thin band around it (where the iterative solver's tolerance
// decides) the pair goes to Bullet so that its contacts stay exactly as Bullet reports them.
std::optional<bool> RoundShapeBox(const WorldShape& round, const WorldShape& box)
{
    const Vector3& h = box.halfExtents;
    const float smallest = std::min({h.x, h.y, h.z});
    if (!(smallest > 0) || !(round.radius > 0))
        return std::nullopt;
    const float margin = std::min(BOX_MARGIN, 0.1f * smallest);
    const Vector3 core = h - Vector3::one * margin;
    const Quaternion toBox = Quaternion::Inverse(box.rotation);
    const Segment world = CoreOf(round);
    const Segment local{toBox * (world.p - box.position), toBox * (world.q - box.position)};
    const float distance =
        std::sqrt(round.kind == Kind::Sphere ? PointBoxSqr(local.p, core) : SegmentBoxSqr(local, core));
    const float reach = round.radius + margin;
    const float extent =
        std::max({std::fabs(box.position.x), std::fabs(box.position.y), std::fabs(box.position.z),
                  std::fabs(world.p.x), std::fabs(world.p.y), std::fabs(world.p.z)});
    const float band = 1e-4f * (1.0f + reach + std::max({h.x, h.y, h.z})) + 4e-6f * extent;
    if (distance < reach - band)
        return true;
    if (distance > reach + band)
        return false;
    return std::nullopt;
}

}  // namespace

std::optional<bool> ShapesOverlap(const WorldShape& a, const WorldShape& b)
{
    const bool boxA = a.kind == Kind::Box, boxB = b.kind == Kind::Box;
    if (boxA && boxB)
        return std::nullopt;
    if (boxA)
        return RoundShapeBox(b, a);
    if (boxB)
        return RoundShapeBox(a, b);
    const float reach = a.radius + b.radius;
    return SegmentSegmentSqr(CoreOf(a), CoreOf(b)) <= reach * reach;
}
}  // namespace engine::detail
