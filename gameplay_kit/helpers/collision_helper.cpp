/*
 * Decides whether a placed object overlaps another one in a list: the distance between positions
 * discards far objects first, then the physics penetration test decides, and the first hit ends
 * the search.
 */
#include "gameplay_kit/helpers/collision_helper.h"

#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/scene/game_object.h"

bool CollisionHelper::DoesIntersectWithOtherSpawnedObjects(
    const engine::GameObject& target, const std::vector<engine::GameObject*>& objectsToCheck, float distance)
{
    const engine::Collider* own = target.GetComponent<engine::Collider>();
    if (!own)
        return true;
    const engine::Vector3 position = target.transform().position();
    for (const engine::GameObject* other : objectsToCheck)
    {
        if (!other || other == &target || other->IsDestroyed())
            continue;
        // Measured between object positions, so an object exactly at `distance` is skipped, and
        // with a distance of 0 or less nothing is tested.
        if (engine::Vector3::Distance(other->transform().position(), position) >= distance)
            continue;
        const engine::Collider* collider = other->GetComponent<engine::Collider>();
        if (!collider)
            continue;
        // Every collider kind of this engine is convex, so none has to be skipped as a concave mesh.
        if (engine::Physics::ComputePenetration(*own, *collider))
            return true;
    }
    return false;
}
