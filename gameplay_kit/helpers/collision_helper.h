// The overlap test of the editor's object painter: does a newly placed object penetrate one of the
// objects placed before it?
#pragma once

#include <vector>

#include "engine/scene/fwd.h"

class CollisionHelper
{
public:
    // True when `target` has no collider, or when its collider penetrates the collider of an
    // existing object of `objectsToCheck` (other than `target`) whose position is closer than
    // `distance` to the target's; both at their objects' current positions and rotations.
    // Objects without a collider are skipped.
    static bool DoesIntersectWithOtherSpawnedObjects(const engine::GameObject& target,
                                                     const std::vector<engine::GameObject*>& objectsToCheck,
                                                     float distance);
};
