// A half-line in world space: what cameras make from screen points and ray casts take.
#pragma once

#include "engine/math/vector3.h"

namespace engine
{
// Origin plus a unit direction (normalised on construction; a zero direction stays zero).
struct Ray
{
    Vector3 origin = Vector3::zero;
    Vector3 direction = Vector3::forward;

    Ray() = default;
    Ray(const Vector3& inOrigin, const Vector3& inDirection)
        : origin(inOrigin), direction(inDirection.normalized())
    {
    }

    // The point `distance` units along the ray.
    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace engine
