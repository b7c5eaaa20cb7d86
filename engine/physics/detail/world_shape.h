// A collider's shape resolved to world space, and how it is read from a collider and its
// transform. Private to engine/physics (and its tests).
#pragma once

#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "engine/physics/bounds.h"

namespace engine
{
class Collider;
class Transform;

namespace detail
{
// The form every query, contact test and Bullet shape is made from.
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
    // The world-space box around the shape.
    Bounds Box() const;
};

// A transform's world rotation and scale and a local point carried to world space, from one walk
// up its parent chain. Bit for bit what rotation(), lossyScale() and TransformPoint(point) give.
struct WorldPose
{
    Vector3 point = Vector3::zero;
    Quaternion rotation = Quaternion::identity;
    Vector3 scale = Vector3::one;
};
WorldPose PoseOf(const Transform& transform, const Vector3& localPoint);

// Reads the parts of a collider that only the physics layer sees.
class ColliderAccess
{
public:
    // The collider's shape as its transform places it now (one walk up the parent chain).
    static WorldShape ShapeNow(const Collider& collider);
};
}  // namespace detail
}  // namespace engine
