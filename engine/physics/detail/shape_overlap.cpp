#include "engine/physics/detail/shape_overlap.h"

#include <algorithm>
#include <cmath>
#include <limits>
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

float BoxMargin(const Vector3& h)
{
    return std::min(BOX_MARGIN, 0.1f * std::min({h.x, h.y, h.z}));
}

// The largest gap between two boxes of half sizes `ha` and `hb` along the separating axes of
// two oriented boxes (the faces of both and the cross products of their edges): positive when
// the boxes are apart, and then a lower bound of their distance; at most zero when they overlap.
// `r` holds the dot products of A's axes with B's, `t` B's centre in A's frame.
float LargestGap(const Vector3& ha, const Vector3& hb, const float r[3][3], const float absR[3][3],
                 const Vector3& t)
{
    float largest = -std::numeric_limits<float>::max();
    for (int i = 0; i < 3; ++i)
    {
        const float rb = hb.x * absR[i][0] + hb.y * absR[i][1] + hb.z * absR[i][2];
        largest = std::max(largest, std::fabs(t[i]) - (ha[i] + rb));
    }
    for (int j = 0; j < 3; ++j)
    {
        const float ra = ha.x * absR[0][j] + ha.y * absR[1][j] + ha.z * absR[2][j];
        const float along = t.x * r[0][j] + t.y * r[1][j] + t.z * r[2][j];
        largest = std::max(largest, std::fabs(along) - (ra + hb[j]));
    }
    for (int i = 0; i < 3; ++i)
    {
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j)
        {
            const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            // Parallel edges give no axis of their own: the face axes cover them.
            const float length = std::sqrt(std::max(0.0f, 1.0f - r[i][j] * r[i][j]));
            if (length < 1e-3f)
                continue;
            const float ra = ha[i1] * absR[i2][j] + ha[i2] * absR[i1][j];
            const float rb = hb[j1] * absR[i][j2] + hb[j2] * absR[i][j1];
            const float along = t[i2] * r[i1][j] - t[i1] * r[i2][j];
            largest = std::max(largest, (std::fabs(along) - (ra + rb)) / length);
        }
    }
    return largest;
}

// Two boxes, each its core grown by its margin as in Bullet's convex test: apart when the full
// boxes (which hold the rounded ones) are apart, overlapping when the cores overlap. In between
// the rounded edges and corners decide, and Bullet does.
std::optional<bool> BoxBox(const WorldShape& a, const WorldShape& b, float& outSlack)
{
    const Vector3 &ha = a.halfExtents, &hb = b.halfExtents;
    if (!(std::min({ha.x, ha.y, ha.z, hb.x, hb.y, hb.z}) >= 0))
        return std::nullopt;
    const Vector3 axesA[3] = {a.rotation * Vector3{1, 0, 0}, a.rotation * Vector3{0, 1, 0},
                              a.rotation * Vector3{0, 0, 1}};
    const Vector3 axesB[3] = {b.rotation * Vector3{1, 0, 0}, b.rotation * Vector3{0, 1, 0},
                              b.rotation * Vector3{0, 0, 1}};
    float r[3][3], absR[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
        {
            r[i][j] = Vector3::Dot(axesA[i], axesB[j]);
            absR[i][j] = std::fabs(r[i][j]);
        }
    const Vector3 d = b.position - a.position;
    const Vector3 t{Vector3::Dot(d, axesA[0]), Vector3::Dot(d, axesA[1]), Vector3::Dot(d, axesA[2])};
    const float extent =
        std::max({std::fabs(a.position.x), std::fabs(a.position.y), std::fabs(a.position.z),
                  std::fabs(b.position.x), std::fabs(b.position.y), std::fabs(b.position.z)});
    const float size = std::max({ha.x, ha.y, ha.z, hb.x, hb.y, hb.z});
    const float band = 1e-4f * (1.0f + size) + 4e-6f * extent;
    // Apart, the gap along each tested axis is at most the boxes' distance. (Overlapping, the
    // axes passed over for near-parallel edges could hide the shallowest way out: no slack.)
    const float gap = LargestGap(ha, hb, r, absR, t);
    if (gap > band)
    {
        outSlack = std::max(0.0f, gap - 3.0f * band);
        return false;
    }
    const Vector3 coreA = ha - Vector3::one * BoxMargin(ha), coreB = hb - Vector3::one * BoxMargin(hb);
    if (LargestGap(coreA, coreB, r, absR, t) < -band)
        return true;
    return std::nullopt;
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

// Squared distance from a segment (in the box's frame) to the box. Along the segment each axis'
// excess over the box is zero or linear in the parameter, changing form where the segment
// crosses a face plane; between those crossings the squared distance is one quadratic, whose
// minimum is found in closed form.
float SegmentBoxSqr(const Segment& seg, const Vector3& h)
{
    const Vector3 d = seg.q - seg.p;
    float cuts[8];
    int count = 0;
    cuts[count++] = 0;
    cuts[count++] = 1;
    for (int i = 0; i < 3; ++i)
    {
        if (d[i] == 0)
            continue;
        for (const float plane : {h[i], -h[i]})
        {
            const float t = (plane - seg.p[i]) / d[i];
            if (t > 0 && t < 1)
                cuts[count++] = t;
        }
    }
    // At most eight: an insertion sort.
    for (int i = 1; i < count; ++i)
        for (int j = i; j > 0 && cuts[j] < cuts[j - 1]; --j)
            std::swap(cuts[j], cuts[j - 1]);
    float best = std::min(PointBoxSqr(seg.p, h), PointBoxSqr(seg.q, h));
    for (int k = 0; k + 1 < count && best > 0; ++k)
    {
        const float t0 = cuts[k], t1 = cuts[k + 1];
        if (!(t1 > t0))
            continue;
        const float mid = 0.5f * (t0 + t1);
        // On this piece the excess of an axis outside the box is a + b t.
        float aa = 0, ab = 0;
        for (int i = 0; i < 3; ++i)
        {
            const float x = seg.p[i] + d[i] * mid;
            if (std::fabs(x) <= h[i])
                continue;
            const float sign = x > 0 ? 1.0f : -1.0f;
            const float a = sign * seg.p[i] - h[i], b = sign * d[i];
            aa += b * b;
            ab += a * b;
        }
        const float t = aa > 0 ? std::clamp(-ab / aa, t0, t1) : mid;
        best = std::min(best, PointBoxSqr(seg.p + d * t, h));
    }
    return best;
}

// A sphere or capsule against a box, as Bullet's convex test sees them: the box is its core
// (half extents less the collision margin) grown by the margin, the sphere or capsule its core
// segment grown by the radius. Answers only when the distance is clearly on one side of the
// sum of both roundings; in the thin band around it (where the iterative solver's tolerance
// decides) the pair goes to Bullet so that its contacts stay exactly as Bullet reports them.
std::optional<bool> RoundShapeBox(const WorldShape& round, const WorldShape& box, float& outSlack)
{
    const Vector3& h = box.halfExtents;
    if (!(std::min({h.x, h.y, h.z}) >= 0) || !(round.radius > 0))
        return std::nullopt;
    const float margin = BoxMargin(h);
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
    // The distance of the cores moves no more than the shapes' points (and the roundings), so
    // the answer holds while it stays clear of the band: its error is far below the band, and
    // the band itself hardly moves with the coordinates.
    outSlack = std::max(0.0f, std::fabs(distance - reach) - 3.0f * band);
    if (distance < reach - band)
        return true;
    if (distance > reach + band)
        return false;
    outSlack = 0;
    return std::nullopt;
}

}  // namespace

std::optional<bool> ShapesOverlap(const WorldShape& a, const WorldShape& b, float& outSlack)
{
    outSlack = 0;
    const bool boxA = a.kind == Kind::Box, boxB = b.kind == Kind::Box;
    if (boxA && boxB)
        return BoxBox(a, b, outSlack);
    if (boxA)
        return RoundShapeBox(b, a, outSlack);
    if (boxB)
        return RoundShapeBox(a, b, outSlack);
    const float reach = a.radius + b.radius;
    return SegmentSegmentSqr(CoreOf(a), CoreOf(b)) <= reach * reach;
}

std::optional<bool> ShapesOverlap(const WorldShape& a, const WorldShape& b)
{
    float slack = 0;
    return ShapesOverlap(a, b, slack);
}

float BoxMove(const WorldShape& from, const WorldShape& to)
{
    // A point at u (|u_i| <= 1) of the box moves by dc + (R2 - R1)(u h1) + R2 (u (h2 - h1)); the
    // rotations differ by at most 2 |q2 -+ q1| in norm (the nearer sign: q and -q are one
    // rotation), and the core (less the margin, a tenth of the smallest half extent at most)
    // and its rounding move with the size by less than 1.3 |h2 - h1|.
    const Quaternion &q1 = from.rotation, &q2 = to.rotation;
    const auto length = [](float x, float y, float z, float w)
    { return std::sqrt(x * x + y * y + z * z + w * w); };
    const float turn = std::min(length(q2.x - q1.x, q2.y - q1.y, q2.z - q1.z, q2.w - q1.w),
                                length(q2.x + q1.x, q2.y + q1.y, q2.z + q1.z, q2.w + q1.w));
    const float shift = (to.position - from.position).magnitude();
    const float grow = (to.halfExtents - from.halfExtents).magnitude();
    const float size = std::max(from.halfExtents.magnitude(), to.halfExtents.magnitude());
    // A little over the float result, and the rounding of rotating by a not quite unit quaternion.
    return (shift + 2.0f * turn * size + 1.3f * grow) * (1.0f + 1e-5f) + 1e-6f * size + 1e-7f;
}

float BoxGapSlack(const Bounds& a, const Bounds& b, float gap)
{
    const Vector3 loA = a.min(), hiA = a.max(), loB = b.min(), hiB = b.max();
    const float extent = std::max({std::fabs(loA.x), std::fabs(loA.y), std::fabs(loA.z), std::fabs(hiA.x),
                                   std::fabs(hiA.y), std::fabs(hiA.z), std::fabs(loB.x), std::fabs(loB.y),
                                   std::fabs(loB.z), std::fabs(hiB.x), std::fabs(hiB.y), std::fabs(hiB.z)});
    const float size =
        std::max({a.extents.x, a.extents.y, a.extents.z, b.extents.x, b.extents.y, b.extents.z});
    const float band = 1e-4f * (1.0f + size + extent);
    return std::max(0.0f, gap - 3.0f * band);
}

RoundCore RoundCoreOf(const WorldShape& s)
{
    if (s.kind == Kind::Box)
    {
        RoundCore box;
        box.synced = true;
        return box;
    }
    const Segment core = CoreOf(s);
    const float extent = std::max({std::fabs(core.p.x), std::fabs(core.p.y), std::fabs(core.p.z),
                                   std::fabs(core.q.x), std::fabs(core.q.y), std::fabs(core.q.z)});
    return {core.p, core.q, s.radius, extent, true, true};
}

float RoundCoresDistanceSqr(const RoundCore& a, const RoundCore& b)
{
    return SegmentSegmentSqr({a.p, a.q}, {b.p, b.q});
}

float RoundCoreMove(const RoundCore& from, const RoundCore& to)
{
    const float ends = std::sqrt(std::max((to.p - from.p).sqrMagnitude(), (to.q - from.q).sqrMagnitude()));
    // A little over the float result, so that its rounding never makes the bound too small.
    return (ends + std::fabs(to.radius - from.radius)) * (1.0f + 1e-5f) + 1e-7f;
}

float RoundPairSlack(const RoundCore& a, const RoundCore& b, float gap, float reach)
{
    // The float test's error grows with the coordinates' size; this band is far above it.
    const float band = 1e-4f * (1.0f + reach + std::max(a.extent, b.extent));
    const float slack = std::fabs(gap) - band;
    return slack > 0 ? slack : 0.0f;
}
}  // namespace engine::detail
