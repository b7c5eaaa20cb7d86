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
#include <memory>
#include <vector>

#include "engine/content/type_registry.h"
#include "engine/math/quaternion.h"
#include "engine/math/ray.h"
#include "engine/math/vector3.h"
#include "engine/physics/bounds.h"
#include "engine/scene/component.h"

class btCollisionObject;
class btCollisionShape;

namespace engine
{
class Rigidbody;
class PhysicsWorld;
struct RaycastHit;

namespace detail
{
// A collider's shape resolved to world space: the form every query and Bullet shape is made from.
struct WorldShape
{
    enum class Kind
    {
        Sphere,
        Box,
        Capsule
    };
    Kind kind = Kind::Sphere;
    Vector3 position = Vector3::zero;
    Quaternion rotation = Quaternion::identity;
    Vector3 halfExtents = Vector3::zero;  // box
    float radius = 0;                     // sphere, capsule
    float halfHeight = 0;                 // capsule: half length of the segment between the caps
    int axis = 1;                         // capsule: 0, 1, 2 = x, y, z

    // True when `p` lies strictly inside the shape.
    bool Contains(const Vector3& p) const;
    // Entry distance of a ray (unit direction) into the shape, within [0, maxDistance]; the ray
    // must start outside. Fills the world-space normal at the entry point.
    bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, float& outDistance,
                 Vector3& outNormal) const;
    // True when both describe the same dimensions (pose aside).
    bool SameDimensions(const WorldShape& other) const;
};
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
    Rigidbody* attachedRigidbody() const { return m_body; }
    // World-space box around the shape as it was last brought up to date for physics.
    Bounds bounds() const;
    // Casts a ray against this collider alone (ignores layers and the trigger flag). A ray
    // starting inside the collider misses it.
    bool Raycast(const Ray& ray, RaycastHit& outHit, float maxDistance) const;
    // The shape in world space as the transform places it now (computed on each call).
    detail::WorldShape ComputeWorldShape() const;
    // The shape as last pushed to physics (what queries and contacts see).
    const detail::WorldShape& syncedShape() const { return m_worldShape; }

    void OnEnable() override;
    void OnDisable() override;

protected:
    // Fills kind and dimensions in the object's local space, before scale (position and
    // rotation are filled by the base).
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
    friend class Rigidbody;

    // ---- Bookkeeping owned by PhysicsWorld ----
    PhysicsWorld* m_physics = nullptr;  // set while registered
    Rigidbody* m_body = nullptr;        // attached rigid body
    Transform* m_lastParent = nullptr;  // parent at the last attachment check
    std::unique_ptr<btCollisionObject>
        m_object;  // Bullet object (in Bullet's world while solid and not simulated)
    std::unique_ptr<btCollisionShape> m_shape;  // shared with the body's compound while dynamic
    detail::WorldShape m_worldShape;            // as last pushed to Bullet
    bool m_inTree = false;                      // has a leaf in the world's query tree (while registered)
    uint64_t m_syncedVersion = 0;               // transform version last pushed
    uint32_t m_slot = 0;                        // index in the world's collider list
    uint32_t m_proxy = UINT32_MAX;              // index of the world's compact copy of its pair data
    uint32_t m_pendingSlot = UINT32_MAX;        // index in the world's re-pairing list, or none
    uint32_t m_staleSlot = UINT32_MAX;          // index in the world's stale Bullet box list, or none
    uint32_t m_id = 0;                          // stable id inside the PhysicsWorld
    bool m_shapeDirty = true;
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
