/*
 * Passes a collider's changes on to the physics world that holds it, and turns each shape's
 * settings into scaled world dimensions. OnEnable registers the collider and OnDisable removes it;
 * in between, m_physics is set and the setters notify that world, while otherwise they just store
 * the value. Each LocalShape override fills in the shape kind and its dimensions from the lossy
 * scale, taking absolute values so that mirrored objects keep positive sizes. Reflect binds the
 * fields directly, so a value written through it does not pass through the setters.
 */
#include "engine/physics/collider.h"

#include <algorithm>
#include <cmath>

#include "engine/math/mathf.h"
#include "engine/physics/detail/world_shape.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/runtime/world.h"

namespace engine
{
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
    // The flag also decides whether the collider is part of its body's compound shape, so the
    // physics world has to hear of the change.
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
    if (m_physics)
        m_physics->MarkShapeChanged(*this);
}

Bounds Collider::bounds() const
{
    return m_physics ? m_physics->SyncedShape(m_id).Box() : detail::ColliderAccess::ShapeNow(*this).Box();
}

// The answer comes from the physics tables, so an unregistered collider gets nullptr even when a
// parent has a Rigidbody.
Rigidbody* Collider::attachedRigidbody() const
{
    return m_physics ? m_physics->BodyOf(m_id) : nullptr;
}

bool Collider::Raycast(const Ray& ray, RaycastHit& outHit, float maxDistance) const
{
    const detail::WorldShape s = detail::ColliderAccess::ShapeNow(*this);
    // Normalising makes `maxDistance` and the hit distance lengths in world units, whatever the
    // length of the ray's direction. `outHit` is not written on a miss.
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
    outHit.rigidbody = attachedRigidbody();
    // A hit on a collider that belongs to a body reports the body's transform, which may be a
    // parent of the collider's own object.
    outHit.transform = outHit.rigidbody ? &outHit.rigidbody->transform() : &transform();
    return true;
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
    io.kind = detail::WorldShape::Kind::Box;
    // With size (2, 1, 1) and scale (-3, 1, 1) the half extents are (3, 0.5, 0.5).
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
    // A sphere cannot be stretched, so the largest absolute scale wins: radius 0.5 under scale (1,
    // -4, 2) becomes 2.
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
    // Clamped again because the reflected field can be set without SetDirection, and the value
    // indexes the scale below.
    io.axis = Mathf::Clamp(m_direction, 0, 2);
    const float axisScale = std::fabs(s[io.axis]);
    // The other two axes are found by wrapping around: for axis 1 they are 2 and 0.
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

void PlaneCollider::LocalShape(detail::WorldShape& io, const Vector3& s) const
{
    io.kind = detail::WorldShape::Kind::Box;
    // The thickness is not scaled, unlike the two sides. The position is adjusted below, so the
    // caller must have filled in position and rotation before this call.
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
