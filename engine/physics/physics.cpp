/*
 * Forwards static calls to the PhysicsWorld of the current World, looked up anew on each call so
 * that a change of world takes effect at once. The ray-cast overloads funnel into one nearest-hit
 * and one all-hits form. With no current world, queries report no hit, getters return fixed
 * defaults and setters do nothing.
 */
#include "engine/physics/physics.h"

#include "engine/physics/physics_world.h"
#include "engine/runtime/world.h"

namespace engine
{
namespace
{
PhysicsWorld* Current()
{
    World* world = World::Current();
    return world ? &world->GetSystem<PhysicsWorld>() : nullptr;
}
}  // namespace

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& outHit, float maxDistance,
                      int layerMask, QueryTriggerInteraction triggers)
{
    PhysicsWorld* physics = Current();
    // outHit is written only on a hit, so after false it keeps the caller's old values. The
    // direction may have any length, since PhysicsWorld normalises it: (0, 0, 5) with maxDistance
    // 10 still reaches 10 units. A zero direction hits nothing.
    return physics && physics->Raycast(Ray(origin, direction), outHit, maxDistance, layerMask, triggers);
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
                      QueryTriggerInteraction triggers)
{
    RaycastHit ignored;
    return Raycast(origin, direction, ignored, maxDistance, layerMask, triggers);
}

bool Physics::Raycast(const Ray& ray, RaycastHit& outHit, float maxDistance, int layerMask,
                      QueryTriggerInteraction triggers)
{
    return Raycast(ray.origin, ray.direction, outHit, maxDistance, layerMask, triggers);
}

bool Physics::Raycast(const Ray& ray, float maxDistance, int layerMask, QueryTriggerInteraction triggers)
{
    // The nearest hit is still searched for in full; only its details are dropped.
    RaycastHit ignored;
    return Raycast(ray.origin, ray.direction, ignored, maxDistance, layerMask, triggers);
}

std::vector<RaycastHit> Physics::RaycastAll(const Vector3& origin, const Vector3& direction,
                                            float maxDistance, int layerMask,
                                            QueryTriggerInteraction triggers)
{
    PhysicsWorld* physics = Current();
    if (!physics)
        return {};
    return physics->RaycastAll(Ray(origin, direction), maxDistance, layerMask, triggers);
}

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, int layerMask,
                                            QueryTriggerInteraction triggers)
{
    return RaycastAll(ray.origin, ray.direction, maxDistance, layerMask, triggers);
}

Vector3 Physics::gravity()
{
    PhysicsWorld* physics = Current();
    return physics ? physics->gravity() : Vector3(0.0f, -9.81f, 0.0f);
}

void Physics::SetGravity(const Vector3& gravity)
{
    // Without a world the value is dropped, not kept for a world made later.
    if (PhysicsWorld* physics = Current())
        physics->SetGravity(gravity);
}

bool Physics::queriesHitTriggers()
{
    PhysicsWorld* physics = Current();
    return physics ? physics->queriesHitTriggers() : true;
}

void Physics::SetQueriesHitTriggers(bool hit)
{
    if (PhysicsWorld* physics = Current())
        physics->SetQueriesHitTriggers(hit);
}

void Physics::SyncTransforms()
{
    // This syncs colliders only; a moved body's own Bullet pose is pushed at the next fixed step.
    if (PhysicsWorld* physics = Current())
        physics->SyncTransforms();
}

}  // namespace engine
