// Axis-aligned boxes in world space (collider bounds).
#pragma once

#include "engine/math/vector3.h"

namespace engine
{
// An axis-aligned box given by its centre and its half size.
struct Bounds
{
    Vector3 center = Vector3::zero;
    Vector3 extents = Vector3::zero;

    Bounds() = default;
    Bounds(const Vector3& inCenter, const Vector3& size) : center(inCenter), extents(size * 0.5f) {}

    Vector3 size() const { return extents * 2.0f; }
    Vector3 min() const { return center - extents; }
    Vector3 max() const { return center + extents; }
    // True when the point lies inside or on the box.
    bool Contains(const Vector3& p) const
    {
        const Vector3 lo = min(), hi = max();
        return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
    }
    // True when the two boxes overlap (touching counts).
    bool Intersects(const Bounds& other) const
    {
        const Vector3 a0 = min(), a1 = max(), b0 = other.min(), b1 = other.max();
        return a0.x <= b1.x && a1.x >= b0.x && a0.y <= b1.y && a1.y >= b0.y && a0.z <= b1.z && a1.z >= b0.z;
    }
};

}  // namespace engine
