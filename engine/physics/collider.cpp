/*
 * Resolves colliders to world-space shapes and answers ray, point and bounds questions about them.
 * ComputeWorldShape takes the pose from the transform and lets the derived class's LocalShape fill
 * in the kind and scaled dimensions; WorldShape then runs its tests in the shape's own frame by
 * undoing position and rotation. Setters store the new value and notify the PhysicsWorld while the
 * collider is registered with one; OnEnable and OnDisable add and remove it. Collider::Raycast
 * reads the transform as it is now, whereas bounds() uses the last synced shape while registered.
 */
#include "engine/physics/collider.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/detail/bullet_math.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/runtime/world.h"

namespace engine
{
namespace detail
{
namespace
{
// Values other than 0 and 1 give forward, so callers pass an axis already limited to 0..2.
Vector3 AxisVector(int axis)
{
    return axis == 0 ? Vector3::right : (axis == 1 ? Vector3::up : Vector3::forward);
}

// Entry of a ray into a sphere, the origin outside it.
bool RaySphere(const Vector3& o, const Vector3& d, const Vector3& c, float r, float& outT)
{
    // With a unit d, the hit distances solve t*t + 2*b*t + cc = 0, and the entry is the smaller
    // root. From (0,0,-5) along +z at a unit sphere in the origin: b = -5, cc = 24, disc = 1, so t
    // = 4.
    const Vector3 m = o - c;
    const float b = Vector3::Dot(m, d);
    const float cc = Vector3::Dot(m, m) - r * r;
    // Outside the sphere and heading away from its centre: both roots would lie behind the origin.
    if (cc > 0 && b > 0)
        return false;
    const float disc = b * b - cc;
    if (disc < 0)
        return false;
    outT = std::max(0.0f, -b - std::sqrt(disc));
    return true;
}
}  // namespace

bool WorldShape::Contains(const Vector3& p) const
{
    // Undoing the pose lets each case test against a shape centred on the origin and aligned with
    // the axes. The comparisons are strict, so a point on the surface counts as outside.
    const Vector3 local = Quaternion::Inverse(rotation) * (p - position);
    switch (kind)
    {
        case Kind::Sphere:
            return local.sqrMagnitude() < radius * radius;
        case Kind::Box:
            return std::fabs(local.x) < halfExtents.x && std::fabs(local.y) < halfExtents.y &&
                   std::fabs(local.z) < halfExtents.z;
        case Kind::Capsule:
        {
            Vector3 onAxis = Vector3::zero;
            // Clamping finds the nearest point of the segment between the caps. With halfHeight
            // 0.5 and radius 0.5, a point 0.8 up the axis is 0.3 from the segment end, hence
            // inside.
            onAxis[axis] = Mathf::Clamp(local[axis], -halfHeight, halfHeight);
            return (local - onAxis).sqrMagnitude() < radius * radius;
        }
    }
    return false;
}

bool WorldShape::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                         float& outDistance, Vector3& outNormal) const
{
    // The inverse rotation keeps lengths, so a distance found in the local frame is also the world
    // distance.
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
                // A ray parallel to this pair of planes never crosses them: it misses if it starts
                // outside the slab, otherwise this axis sets no limit. Skipping it also avoids
                // dividing by almost zero.
                if (std::fabs(d[i]) < 1e-12f)
                {
                    if (std::fabs(o[i]) > halfExtents[i])
                        return false;
                    continue;
                }
                float t0 = (-halfExtents[i] - o[i]) / d[i];
                float t1 = (halfExtents[i] - o[i]) / d[i];
                // A negative direction component reaches the positive face first, so the two are
                // swapped to keep t0 the entry.
                if (t0 > t1)
                    std::swap(t0, t1);
                if (t0 > tNear)
                {
                    tNear = t0;
                    nearAxis = i;
                }
                tFar = std::min(tFar, t1);
                // The box is missed when one slab is left before another is entered, or when the
                // whole box lies behind the origin.
                if (tNear > tFar || tFar < 0)
                    return false;
            }
            // No axis was usable, which happens when the direction is practically zero.
            if (nearAxis < 0)
                return false;
            t = std::max(0.0f, tNear);
            // The normal faces against the ray: entering along +x gives -x.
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
            // Removing the parts along the axis turns the side test into a ray against a circle of
            // the capsule's radius.
            const Vector3 oPerp = o - e * o[axis];
            const Vector3 dPerp = d - e * d[axis];
            const float a = Vector3::Dot(dPerp, dPerp);
            // A ray parallel to the axis cannot enter through the side, so the end spheres alone
            // decide.
            if (a > 1e-12f)
            {
                const float b = Vector3::Dot(oPerp, dPerp);
                const float c = Vector3::Dot(oPerp, oPerp) - radius * radius;
                // dPerp is not unit length, so a stays in the quadratic; b is half the usual
                // linear coefficient, which removes the factors 4 and 2.
                const float disc = b * b - a * c;
                if (disc >= 0)
                {
                    const float tc = (-b - std::sqrt(disc)) / a;
                    // The quadratic describes an endless cylinder; hits beyond the segment are
                    // dropped and left to the end spheres.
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
    // The outputs are written after this check, so a miss leaves the caller's values untouched.
    if (t > maxDistance)
        return false;
    outDistance = t;
    outNormal = rotation * n;
    return true;
}

bool WorldShape::SameDimensions(const WorldShape& other) const
{
    // The comparison is exact and covers fields the kind does not use. Those match because
    // ComputeWorldShape starts from a default WorldShape each time.
    return kind == other.kind && halfExtents.x == other.halfExtents.x &&
           halfExtents.y == other.halfExtents.y && halfExtents.z == other.halfExtents.z &&
           radius == other.radius && halfHeight == other.halfHeight && axis == other.axis;
}
}  // namespace detail

// ---- Collider ----

Collider::Collider() = default;

Collider::~Collider()
{
    // OnDisable normally removed it already; this covers teardown paths that skip it.
    if (m_physics)
        m_physics->RemoveCollider(*this);
}

void Collider::SetIsTrigger(bool isTrigger)
{
    if (m_isTrigger == isTrigger)
        return;
    m_isTrigger = isTrigger;
    if (m_physics)
        m_physics->RefreshCollider(*this);
}

void Collider::SetCenter(const Vector3& center)
{
    m_center = center;
    MarkShapeChanged();
}

void Collider::MarkShapeChanged()
{
    // Outside a world the flag alone records the change.
    m_shapeDirty = true;
    if (m_physics)
        m_physics->MarkShapeChanged(*this);
}

Bounds Collider::bounds() const
{
    // Both branches yield a temporary whose life the reference extends, so the registered case
    // works on a copy of m_worldShape.
    const detail::WorldShape& s = m_physics ? m_worldShape : ComputeWorldShape();
    Vector3 extents = Vector3::zero;
    switch (s.kind)
    {
        case detail::WorldShape::Kind::Sphere:
            extents = Vector3::one * s.radius;
            break;
        case detail::WorldShape::Kind::Box:
            for (int i = 0; i < 3; ++i)
            {
                // Extent of a rotated box along a world axis: sum of its axes' projections.
                Vector3 axisWorld = Vector3::zero;
                axisWorld[i] = 1.0f;
                // The components of the rotated axis are its cosines with the box's own axes. A
                // unit-half-extent box turned 45 degrees about y reaches 0.707 + 0.707 = 1.414
                // along x.
                const Vector3 local = Quaternion::Inverse(s.rotation) * axisWorld;
                extents[i] = std::fabs(local.x) * s.halfExtents.x + std::fabs(local.y) * s.halfExtents.y +
                             std::fabs(local.z) * s.halfExtents.z;
            }
            break;
        case detail::WorldShape::Kind::Capsule:
        {
            // The box around a capsule is that of its segment grown by the radius. Upright with
            // halfHeight 0.5 and radius 0.5, the extents are (0.5, 1, 0.5).
            Vector3 axisLocal = Vector3::zero;
            axisLocal[s.axis] = s.halfHeight;
            const Vector3 half = s.rotation * axisLocal;
            extents =
                Vector3(std::fabs(half.x), std::fabs(half.y), std::fabs(half.z)) + Vector3::one * s.radius;
            break;
        }
    }
    // The Bounds constructor takes a full size and halves it, hence the doubling.
    return Bounds(s.position, extents * 2.0f);
}

bool Collider::Raycast(const Ray& ray, RaycastHit& outHit, float maxDistance) const
{
    const detail::WorldShape s = ComputeWorldShape();
    // WorldShape::Raycast expects a unit direction and an origin outside the shape; both are
    // settled here. Distances are thus in world units whatever the length of ray.direction.
    const Vector3 dir = ray.direction.normalized();
    if (dir == Vector3::zero || s.Contains(ray.origin))
        return false;
    float distance = 0;
    Vector3 normal;
    if (!s.Raycast(ray.origin, dir, maxDistance, distance, normal))
        return false;
    outHit.point = ray.origin + dir * distance;
    outHit.normal = normal;
    outHit.distance = distance;
    outHit.collider = const_cast<Collider*>(this);
    outHit.rigidbody = m_body;
    // An attached collider reports its body's transform, which may be a parent of its own object.
    outHit.transform = m_body ? &m_body->transform() : &transform();
    return true;
}

detail::WorldShape Collider::ComputeWorldShape() const
{
    detail::WorldShape s;
    const Transform& t = transform();
    s.rotation = t.rotation();
    s.position = t.TransformPoint(m_center);
    // LocalShape must come last: PlaneCollider's version shifts the position and needs the
    // rotation to do so.
    LocalShape(s, t.lossyScale());
    return s;
}

void Collider::OnEnable()
{
    GetWorld().GetSystem<PhysicsWorld>().AddCollider(*this);
}

void Collider::OnDisable()
{
    if (m_physics)
        m_physics->RemoveCollider(*this);
}

// ---- Shapes ----

void BoxCollider::SetSize(const Vector3& size)
{
    m_size = size;
    MarkShapeChanged();
}

void BoxCollider::LocalShape(detail::WorldShape& io, const Vector3& s) const
{
    // fabs keeps the half extents positive under mirrored scale: size 2 at scale -3 gives 3.
    io.kind = detail::WorldShape::Kind::Box;
    io.halfExtents =
        Vector3(std::fabs(m_size.x * s.x), std::fabs(m_size.y * s.y), std::fabs(m_size.z * s.z)) * 0.5f;
}

void BoxCollider::Reflect(TypeBuilder<BoxCollider>& b)
{
    ReflectCollider(b);
    b.Field("size", &BoxCollider::m_size);
}

void SphereCollider::SetRadius(float radius)
{
    m_radius = radius;
    MarkShapeChanged();
}

void SphereCollider::LocalShape(detail::WorldShape& io, const Vector3& s) const
{
    io.kind = detail::WorldShape::Kind::Sphere;
    // A sphere stays a sphere under uneven scale: radius 0.5 at scale (1, 2, 3) becomes 1.5.
    io.radius = std::fabs(m_radius) * std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
}

void SphereCollider::Reflect(TypeBuilder<SphereCollider>& b)
{
    ReflectCollider(b);
    b.Field("radius", &SphereCollider::m_radius);
}

void CapsuleCollider::SetRadius(float radius)
{
    m_radius = radius;
    MarkShapeChanged();
}

void CapsuleCollider::SetHeight(float height)
{
    m_height = height;
    MarkShapeChanged();
}

void CapsuleCollider::SetDirection(int direction)
{
    m_direction = Mathf::Clamp(direction, 0, 2);
    MarkShapeChanged();
}

void CapsuleCollider::LocalShape(detail::WorldShape& io, const Vector3& s) const
{
    io.kind = detail::WorldShape::Kind::Capsule;
    // Clamped again because Reflect exposes m_direction directly, bypassing SetDirection, and the
    // axis is used as a vector index.
    io.axis = Mathf::Clamp(m_direction, 0, 2);
    const float axisScale = std::fabs(s[io.axis]);
    // The other two axes scale the radius, the larger one winning; for y they are z and x. With
    // the default radius 0.5 and height 2 at scale (1, 2, 1), the radius stays 0.5 and halfHeight
    // becomes 1.5.
    const float radialScale = std::max(std::fabs(s[(io.axis + 1) % 3]), std::fabs(s[(io.axis + 2) % 3]));
    io.radius = std::fabs(m_radius) * radialScale;
    // The height includes both caps; a height below the diameter leaves a sphere.
    io.halfHeight = std::max(0.0f, std::fabs(m_height) * axisScale * 0.5f - io.radius);
}

void CapsuleCollider::Reflect(TypeBuilder<CapsuleCollider>& b)
{
    ReflectCollider(b);
    b.Field("radius", &CapsuleCollider::m_radius)
        .Field("height", &CapsuleCollider::m_height)
        .Field("direction", &CapsuleCollider::m_direction);
}

void PlaneCollider::SetSize(float sizeX, float sizeZ)
{
    m_sizeX = sizeX;
    m_sizeZ = sizeZ;
    MarkShapeChanged();
}

// Width and depth follow the scale, but the thickness does not. At thickness 1 the centre moves
// 0.5 down the rotated up axis, which leaves the top face on the plane.
void PlaneCollider::LocalShape(detail::WorldShape& io, const Vector3& s) const
{
    io.kind = detail::WorldShape::Kind::Box;
    io.halfExtents =
        Vector3(std::fabs(m_sizeX * s.x) * 0.5f, m_thickness * 0.5f, std::fabs(m_sizeZ * s.z) * 0.5f);
    // The surface is the top face; the slab hangs below it.
    io.position = io.position - (io.rotation * Vector3::up) * (m_thickness * 0.5f);
}

void PlaneCollider::Reflect(TypeBuilder<PlaneCollider>& b)
{
    ReflectCollider(b);
    b.Field("sizeX", &PlaneCollider::m_sizeX)
        .Field("sizeZ", &PlaneCollider::m_sizeZ)
        .Field("thickness", &PlaneCollider::m_thickness);
}

}  // namespace engine
