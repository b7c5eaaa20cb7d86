// The six axis directions of a transform that spline users take their up vector from.
#pragma once

#include "engine/math/vector3.h"
#include "engine/scene/fwd.h"

namespace VXGameplay
{
enum class DirectionVector
{
    UP = 0,
    DOWN = 1,
    FORWARD = 2,
    BACKWARD = 3,
    LEFT = 4,
    RIGHT = 5
};

// The transform's up, -up, forward, -forward, -right or right for UP .. RIGHT (world space).
engine::Vector3 AxisOf(const engine::Transform& transform, DirectionVector direction);
}  // namespace VXGameplay
