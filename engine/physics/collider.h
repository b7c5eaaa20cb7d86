// Colliders: the shapes that ray casts hit, that trigger contacts are made of and that rigid
// bodies collide with.
//
// A collider follows its transform: world position and rotation, with the lossy scale applied to
// its dimensions. Its layer is its object's layer. It belongs to the nearest enabled Rigidbody on
// its own object or a parent (attachedRigidbody); without one it is a static collider. While it is
// enabled and its object is active it is part of the world's PhysicsWorld; disabling it,
// deactivating its object or destroying it removes it at once, and its trigger contacts end
// without an exit notification. Main thread only.
#pragma once

#include <cstdint>

#include "engine/content/type_registry.h"
#include "engine/math/ray.h"
#include "engine/math/vector3.h"
#include "engine/physics/bounds.h"
#include "engine/physics/collider_id.h"
#include "engine/physics/fwd.h"
#include "engine/scene/component.h"

namespace engine
{
namespace detail
{
struct WorldShape;
class ColliderAccess;
}  // namespace detail

// Base of every collider. Not created directly: use BoxCollider, SphereCollider, CapsuleCollider
// or PlaneCollider.
class Collider : public Component
{
public:
    Collider();
    ~Collider() override;

    // A trigger reports contacts (OnTriggerEnter/Stay/Exit) and never pushes bodies.
    bool isTrigger() const { return m_isTrigger; }
    void SetIsTrigger(bool isTrigger);
    // Offset of the shape's centre in the object's local space (scaled with the object).
    Vector3 center() const { return m_center; }
    void SetCenter(const Vector3& center);
    // The rigid body this collider belongs to (nearest on itself or its parents), or nullptr.
    Rigidbody* attachedRigidbody() const;
    // World-space box around the shape: as last brought up to date for physics while the
    // collider is in a world, else as its transform places it now.
    Bounds bounds() const;
    // Casts a ray against this collider alone, as its transform places it now (ignores layers
    // and the trigger flag). A ray starting inside the collider misses it.
    bool Raycast(const Ray& ray, RaycastHit& outHit, float maxDistance) const;
    // The collider's registration in its world's physics tables; null while it is not in one.
    ColliderId id() const { return m_id; }

    void OnEnable() override;
    void OnDisable() override;

protected:
    // Fills the kind and the dimensions, scaled by the transform's lossy scale (the caller
    // fills position and rotation). The shape type belongs to the physics layer's internals
    // (engine/physics/detail/world_shape.h).
    virtual void LocalShape(detail::WorldShape& io, const Vector3& lossyScale) const = 0;
    // Marks the shape's dimensions changed so that physics rebuilds it.
    void MarkShapeChanged();

    // Registers the fields common to all colliders on a derived type.
    template <class T>
    static void ReflectCollider(TypeBuilder<T>& b)
    {
        b.Field("isTrigger", static_cast<bool T::*>(&Collider::m_isTrigger))
            .Field("center", static_cast<Vector3 T::*>(&Collider::m_center));
    }

    bool m_isTrigger = false;
    Vector3 m_center = Vector3::zero;

private:
    friend class PhysicsWorld;
    friend class detail::ColliderAccess;

    // Set by PhysicsWorld while the collider is registered with it; everything else the world
    // keeps about the collider lives in its own tables under m_id.
    PhysicsWorld* m_physics = nullptr;
    ColliderId m_id;
    // Registration order of the first registration, kept across re-registrations: ties between
    // hits at the same distance go to the lower number. 0 until first registered.
    uint32_t m_order = 0;
};

// A box of `size` around `center`.
class BoxCollider : public Collider
{
public:
    Vector3 size() const { return m_size; }
    void SetSize(const Vector3& size);
    static void Reflect(TypeBuilder<BoxCollider>& b);

protected:
    void LocalShape(detail::WorldShape& io, const Vector3& lossyScale) const override;

private:
    Vector3 m_size = Vector3::one;
};

// A sphere of `radius` around `center`; the largest scale component scales the radius.
class SphereCollider : public Collider
{
public:
    float radius() const { return m_radius; }
    void SetRadius(float radius);
    static void Reflect(TypeBuilder<SphereCollider>& b);

protected:
    void LocalShape(detail::WorldShape& io, const Vector3& lossyScale) const override;

private:
    float m_radius = 0.5f;
};

// A capsule of `radius` and total `height` (caps included) along the local axis `direction`
// (0 = x, 1 = y, 2 = z).
class CapsuleCollider : public Collider
{
public:
    float radius() const { return m_radius; }
    void SetRadius(float radius);
    float height() const { return m_height; }
    void SetHeight(float height);
    int direction() const { return m_direction; }
    void SetDirection(int direction);
    static void Reflect(TypeBuilder<CapsuleCollider>& b);

protected:
    void LocalShape(detail::WorldShape& io, const Vector3& lossyScale) const override;

private:
    float m_radius = 0.5f;
    float m_height = 2.0f;
    int m_direction = 1;
};

// Ground: the local x-z plane through `center`, `size` wide (10 x 10 before scale), solid for
// `thickness` below its surface (a flat box, so rays from above hit the surface).
class PlaneCollider : public Collider
{
public:
    float sizeX() const { return m_sizeX; }
    float sizeZ() const { return m_sizeZ; }
    void SetSize(float sizeX, float sizeZ);
    static void Reflect(TypeBuilder<PlaneCollider>& b);

protected:
    void LocalShape(detail::WorldShape& io, const Vector3& lossyScale) const override;

private:
    float m_sizeX = 10.0f;
    float m_sizeZ = 10.0f;
    float m_thickness = 1.0f;
};

}  // namespace engine
