/*
 * Forwards static physics calls to the PhysicsWorld of the current world, which holds all the
 * settings and does the searching. The ray cast overloads funnel into one form per query, and each
 * call that finds no world falls back to a miss, a default value or no action. ComputePenetration
 * stands apart: it needs no world, since it resolves both colliders from their transforms and runs
 * Bullet's convex solver on temporary shapes.
 */
#include "engine/physics/physics.h"

#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

#include "engine/physics/detail/bullet_context.h"
#include "engine/physics/detail/world_shape.h"
#include "engine/physics/physics_world.h"
#include "engine/runtime/world.h"

namespace engine
{
namespace
{
// Looked up anew on each call, so a change of current world takes effect at once. Callers must
// handle nullptr.
PhysicsWorld* Current()
{
    World* world = World::Current();
    return world ? &world->GetSystem<PhysicsWorld>() : nullptr;
}
}  // namespace

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& outHit, float maxDistance,
                      int layerMask, QueryTriggerInteraction triggers)
{
    // `direction` may have any length: the world normalizes it, so a wall 5 m away is reported at
    // 5 even for (0, 0, 10). On a miss `outHit` keeps its old contents.
    PhysicsWorld* physics = Current();
    return physics && physics->Raycast(Ray(origin, direction), outHit, maxDistance, layerMask, triggers);
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
                      QueryTriggerInteraction triggers)
{
    // The nearest hit is still worked out in full, so this form saves no time.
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
    // Matches a new world's default, so the value can be read before a world exists.
    return physics ? physics->gravity() : Vector3(0.0f, -9.81f, 0.0f);
}

void Physics::SetGravity(const Vector3& gravity)
{
    // Without a world the value is dropped, not kept for the next one.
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
    if (PhysicsWorld* physics = Current())
        physics->SyncTransforms();
}

std::optional<Penetration> Physics::ComputePenetration(const Collider& a, const Collider& b)
{
    // Resolved afresh instead of read from the world's records, so unregistered or just moved
    // colliders work too.
    const detail::WorldShape shapeA = detail::ColliderAccess::ShapeNow(a);
    const detail::WorldShape shapeB = detail::ColliderAccess::ShapeNow(b);
    // The detector below holds raw pointers to these shapes and to the two solvers, so all of them
    // are declared before it and outlive it.
    const std::unique_ptr<btCollisionShape> bulletA = detail::MakeBulletShape(shapeA);
    const std::unique_ptr<btCollisionShape> bulletB = detail::MakeBulletShape(shapeB);
    // Every shape kind of ours is convex.
    btVoronoiSimplexSolver simplex;
    btGjkEpaPenetrationDepthSolver depth;
    // The casts are unchecked; a shape kind that is not convex would break them.
    btGjkPairDetector detector(static_cast<const btConvexShape*>(bulletA.get()),
                               static_cast<const btConvexShape*>(bulletB.get()), &simplex, &depth);
    btGjkPairDetector::ClosestPointInput input;
    input.m_transformA = detail::ToBt(shapeA.position, shapeA.rotation);
    input.m_transformB = detail::ToBt(shapeB.position, shapeB.rotation);
    btPointCollector result;
    detector.getClosestPoints(input, result, nullptr);
    // Overlap is a negative distance: spheres of radius 1 with centres 1.5 apart give -0.5,
    // returned as 0.5. Written as a negated test so that NaN also counts as no penetration.
    if (!result.m_hasResult || !(result.m_distance < 0))
        return std::nullopt;
    // The normal is B's, pointing towards A: A leaves along it.
    return Penetration{detail::FromBt(result.m_normalOnBInWorld).normalized(), -result.m_distance};
}

}  // namespace engine
