// A half-line in world space: the value that cameras hand to ray casts.
//
// Physics owns the ray type when it provides engine/physics/ray.h; this header then forwards to
// it so that the engine has exactly one engine::Ray. Otherwise the ray is defined here.
#pragma once

#if __has_include("engine/physics/ray.h")
#include "engine/physics/ray.h"
#else

#include "engine/math/vector3.h"

namespace engine
{
// Origin and unit direction; plain value type.
struct Ray
{
    Vector3 origin;
    Vector3 direction = Vector3::forward;

    Ray() = default;
    // The direction is normalised here.
    Ray(Vector3 inOrigin, Vector3 inDirection) : origin(inOrigin), direction(Vector3::Normalize(inDirection))
    {
    }
    // The point `distance` world units along the ray.
    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};
}  // namespace engine

#endif
