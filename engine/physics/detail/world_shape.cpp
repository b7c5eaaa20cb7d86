// World shapes: containment, ray entry and bounds of a resolved shape, and its resolution from a
// collider and its transform.
#include "engine/physics/detail/world_shape.h"

#include <algorithm>
#include <cmath>

#include "engine/math/mathf.h"
#include "engine/physics/collider.h"
#include "engine/scene/transform.h"

namespace engine
{
namespace detail
{
namespace
{
// An axis other than 0 or 1 gives z; nothing here checks the range.
Vector3 AxisVector(int axis)
{
    return axis == 0 ? Vector3::right : (axis == 1 ? Vector3::up : Vector3::forward);
}

// Entry of a ray into a sphere, the origin outside it.
bool RaySphere(const Vector3& o, const Vector3& d, const Vector3& c, float r, float& outT)
{
    // With unit `d`, the hit solves t^2 + 2bt + cc = 0. The leading coefficient is left out
    // because it is 1, so a direction of any other length would give wrong distances.
    const Vector3 m = o - c;
    const float b = Vector3::Dot(m, d);
    const float cc = Vector3::Dot(m, m) - r * r;
    // Outside the sphere and heading away from its centre: both roots are negative.
    if (cc > 0 && b > 0)
        return false;
    const float disc = b * b - cc;
    if (disc < 0)
        return false;
    // The smaller root is the entry. From (0, 0, -5) along +z at radius 1: b = -5, cc = 24, disc =
    // 1, so t = 5 - 1 = 4. The clamp keeps an origin on the surface from giving a slightly
    // negative distance.
    outT = std::max(0.0f, -b - std::sqrt(disc));
    return true;
}
}  // namespace

bool WorldShape::Contains(const Vector3& p) const
{
    // Undoing the pose lets each case test an upright shape centred on zero.
    const Vector3 local = Quaternion::Inverse(rotation) * (p - position);
    switch (kind)
    {
        case Kind::Sphere:
            // Strict, so a point exactly on the surface is outside and a ray may start there.
            return local.sqrMagnitude() < radius * radius;
        case Kind::Box:
            return std::fabs(local.x) < halfExtents.x && std::fabs(local.y) < halfExtents.y &&
                   std::fabs(local.z) < halfExtents.z;
        case Kind::Capsule:
        {
            Vector3 onAxis = Vector3::zero;
            // The nearest point on the segment between the caps. With halfHeight 1 and radius 0.5,
            // a height of 1.3 clamps to 1, and the remaining 0.3 is within the radius.
            onAxis[axis] = Mathf::Clamp(local[axis], -halfHeight, halfHeight);
            return (local - onAxis).sqrMagnitude() < radius * radius;
        }
    }
    return false;
}

// Casts in the shape's own frame. Rotation keeps lengths, so `t` is also the world distance and
// only the normal has to be turned back. The outputs are written only on a hit within maxDistance.
bool WorldShape::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                         float& outDistance, Vector3& outNormal) const
{
    const Quaternion inverse = Quaternion::Inverse(rotation);
    const Vector3 o = inverse * (origin - position);
    const Vector3 d = inverse * direction;
    float t = 0;
    Vector3 n = Vector3::zero;
    switch (kind)
    {
        case Kind::Sphere:
            if (!RaySphere(o, d, Vector3::zero, radius, t))
                return false;
            n = (o + d * t).normalized();
            break;
        case Kind::Box:
        {
            // Slabs: the entry is the last of the three near planes.
            float tNear = -Mathf::Infinity, tFar = Mathf::Infinity;
            int nearAxis = -1;
            for (int i = 0; i < 3; ++i)
            {
                // A ray parallel to this pair of faces never crosses them, and dividing by a zero
                // component could give NaN. It either misses outright or this axis puts no bound
                // on `t`.
                if (std::fabs(d[i]) < 1e-12f)
                {
                    if (std::fabs(o[i]) > halfExtents[i])
                        return false;
                    continue;
                }
                float t0 = (-halfExtents[i] - o[i]) / d[i];
                float t1 = (halfExtents[i] - o[i]) / d[i];
                // A negative direction component meets the positive face first.
                if (t0 > t1)
                    std::swap(t0, t1);
                if (t0 > tNear)
                {
                    tNear = t0;
                    nearAxis = i;
                }
                tFar = std::min(tFar, t1);
                // Either the ray leaves one slab before it has entered another, or the whole box
                // lies behind the origin.
                if (tNear > tFar || tFar < 0)
                    return false;
            }
            // No axis gave a bound, which takes a direction of nearly zero length.
            if (nearAxis < 0)
                return false;
            t = std::max(0.0f, tNear);
            // The normal faces back along the ray. With half extents 1, from (-3, 0, 0) along +x:
            // the x slab spans 2 to 4, so t = 2 and the normal is (-1, 0, 0).
            n[nearAxis] = d[nearAxis] > 0 ? -1.0f : 1.0f;
            break;
        }
        case Kind::Capsule:
        {
            // The first entry into the union of the side cylinder and the two end spheres is the
            // earliest entry into any of them (the origin is outside all three).
            const Vector3 e = AxisVector(axis);
            bool hit = false;
            float best = Mathf::Infinity;
            // Without their parts along the axis, the ray against the endless cylinder becomes a
            // line against a circle.
            const Vector3 oPerp = o - e * o[axis];
            const Vector3 dPerp = d - e * d[axis];
            const float a = Vector3::Dot(dPerp, dPerp);
            // `dPerp` is not unit length, so `a` stays in the quadratic, unlike in RaySphere. When
            // it is nearly zero the ray runs along the axis and can enter only through an end
            // sphere.
            if (a > 1e-12f)
            {
                const float b = Vector3::Dot(oPerp, dPerp);
                const float c = Vector3::Dot(oPerp, oPerp) - radius * radius;
                const float disc = b * b - a * c;
                if (disc >= 0)
                {
                    const float tc = (-b - std::sqrt(disc)) / a;
                    // Beyond the segment the cylinder is not part of the capsule; the end spheres
                    // decide there.
                    if (tc >= 0 && std::fabs(o[axis] + d[axis] * tc) <= halfHeight)
                    {
                        best = tc;
                        hit = true;
                        n = (oPerp + dPerp * tc).normalized();
                    }
                }
            }
            for (float side : {-1.0f, 1.0f})
            {
                const Vector3 c = e * (side * halfHeight);
                float ts = 0;
                // A sphere surface buried in the cylinder is reached later than the side, so it
                // loses to `best`.
                if (RaySphere(o, d, c, radius, ts) && ts < best)
                {
                    best = ts;
                    hit = true;
                    n = (o + d * ts - c).normalized();
                }
            }
            if (!hit)
                return false;
            t = best;
            break;
        }
    }
    // A hit at exactly maxDistance counts. PhysicsWorld::Raycast relies on this: it passes its
    // best distance as the limit and still has to see ties to settle them by registration order.
    if (t > maxDistance)
        return false;
    outDistance = t;
    outNormal = rotation * n;
    return true;
}

// Compares exactly, and includes fields the kind does not use. PhysicsWorld::SyncCollider treats a
// difference as a reshape, while a mere move leaves this true.
bool WorldShape::SameDimensions(const WorldShape& other) const
{
    return kind == other.kind && halfExtents.x == other.halfExtents.x &&
           halfExtents.y == other.halfExtents.y && halfExtents.z == other.halfExtents.z &&
           radius == other.radius && halfHeight == other.halfHeight && axis == other.axis;
}
Bounds WorldShape::Box() const
{
    Vector3 extents = Vector3::zero;
    switch (kind)
    {
        case Kind::Sphere:
            extents = Vector3::one * radius;
            break;
        case Kind::Box:
        {
            const Quaternion inverse = Quaternion::Inverse(rotation);
            // Half extents (2, 1, 1) turned 90 degrees about z: world x falls on the box's y, so
            // extents.x = 1 and extents.y = 2.
            for (int i = 0; i < 3; ++i)
            {
                // Extent of a rotated box along a world axis: sum of its axes' projections.
                Vector3 axisWorld = Vector3::zero;
                axisWorld[i] = 1.0f;
                const Vector3 local = inverse * axisWorld;
                extents[i] = std::fabs(local.x) * halfExtents.x + std::fabs(local.y) * halfExtents.y +
                             std::fabs(local.z) * halfExtents.z;
            }
            break;
        }
        case Kind::Capsule:
        {
            // The rotated half segment plus the radius on every axis. Upright with halfHeight 1
            // and radius 0.5, this gives (0.5, 1.5, 0.5).
            Vector3 axisLocal = Vector3::zero;
            axisLocal[axis] = halfHeight;
            const Vector3 half = rotation * axisLocal;
            extents =
                Vector3(std::fabs(half.x), std::fabs(half.y), std::fabs(half.z)) + Vector3::one * radius;
            break;
        }
    }
    return Bounds(position, extents * 2.0f);
}

WorldPose PoseOf(const Transform& transform, const Vector3& localPoint)
{
    // The same operations in the same order as Transform's own chain walks, done in one pass.
    WorldPose pose;
    pose.rotation = transform.localRotation();
    pose.scale = transform.localScale();
    // Scale, then rotate, then translate; each parent repeats this on the result so far.
    // Regrouping the products would change the last bits of the floats.
    pose.point = pose.rotation * Vector3::Scale(localPoint, pose.scale) + transform.localPosition();
    for (const Transform* t = transform.parent(); t; t = t->parent())
    {
        const Quaternion r = t->localRotation();
        const Vector3 s = t->localScale();
        pose.point = r * Vector3::Scale(pose.point, s) + t->localPosition();
        // The parent's rotation goes on the left because it applies after the child's.
        pose.rotation = r * pose.rotation;
        pose.scale = Vector3::Scale(pose.scale, s);
    }
    return pose;
}

WorldShape ColliderAccess::ShapeNow(const Collider& collider)
{
    const WorldPose pose = PoseOf(collider.transform(), collider.m_center);
    WorldShape s;
    s.rotation = pose.rotation;
    s.position = pose.point;
    // WorldShape has no scale of its own, so the dimensions have to take it in here.
    collider.LocalShape(s, pose.scale);
    return s;
}
}  // namespace detail

}  // namespace engine
