/*
 * Tests whether the target's collider overlaps that of a listed object whose position is within a
 * given distance. Cheap checks on pointers and positions come first; only pairs that pass are
 * rebuilt as temporary Bullet shapes with world poses and given to a GJK/EPA query. The query
 * works on the two shapes alone and needs no Bullet collision world.
 */
#include "gameplay_kit/helpers/collision_helper.h"

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

#include <memory>

#include "engine/physics/collider.h"
#include "engine/scene/game_object.h"

namespace
{
using engine::detail::WorldShape;

std::unique_ptr<btConvexShape> MakeShape(const WorldShape& s)
{
    switch (s.kind)
    {
        case WorldShape::Kind::Sphere:
            return std::make_unique<btSphereShape>(s.radius);
        case WorldShape::Kind::Box:
            return std::make_unique<btBoxShape>(btVector3(s.halfExtents.x, s.halfExtents.y, s.halfExtents.z));
        case WorldShape::Kind::Capsule:
            // Bullet has one capsule class per axis: 0 picks X, 2 picks Z and other values fall
            // through to Y. The height it takes is the distance between the centres of the end
            // spheres, so halfHeight must leave out the caps: radius 0.5 with halfHeight 1 gives
            // height 2 and a full length of 3.
            if (s.axis == 0)
                return std::make_unique<btCapsuleShapeX>(s.radius, 2.0f * s.halfHeight);
            if (s.axis == 2)
                return std::make_unique<btCapsuleShapeZ>(s.radius, 2.0f * s.halfHeight);
            return std::make_unique<btCapsuleShape>(s.radius, 2.0f * s.halfHeight);
    }
    // Reached only for a kind outside the cases above; Penetrate then reports no overlap.
    return nullptr;
}

btTransform Pose(const WorldShape& s)
{
    return btTransform(btQuaternion(s.rotation.x, s.rotation.y, s.rotation.z, s.rotation.w),
                       btVector3(s.position.x, s.position.y, s.position.z));
}

// True when the two shapes overlap by more than touching.
bool Penetrate(const WorldShape& a, const WorldShape& b)
{
    std::unique_ptr<btConvexShape> shapeA = MakeShape(a);
    std::unique_ptr<btConvexShape> shapeB = MakeShape(b);
    if (!shapeA || !shapeB)
        return false;
    // The detector keeps plain pointers to the shapes and both solvers, so they are locals that
    // outlive it. GJK measures separated shapes; the EPA solver supplies the depth once they
    // overlap.
    btVoronoiSimplexSolver simplex;
    btGjkEpaPenetrationDepthSolver depth;
    btGjkPairDetector detector(shapeA.get(), shapeB.get(), &simplex, &depth);
    btGjkPairDetector::ClosestPointInput input;
    input.m_transformA = Pose(a);
    input.m_transformB = Pose(b);
    btPointCollector result;
    detector.getClosestPoints(input, result, nullptr);
    // A negative distance is a penetration depth: -0.1 counts as overlap, 0 does not.
    return result.m_hasResult && result.m_distance < 0;
}
}  // namespace

bool CollisionHelper::DoesIntersectWithOtherSpawnedObjects(
    const engine::GameObject& target, const std::vector<engine::GameObject*>& objectsToCheck, float distance)
{
    const engine::Collider* own = target.GetComponent<engine::Collider>();
    // Without a collider there is nothing to test, and the answer is true, as if the place were
    // taken.
    if (!own)
        return true;
    const WorldShape ownShape = own->ComputeWorldShape();
    const engine::Vector3 position = target.transform().position();
    for (const engine::GameObject* other : objectsToCheck)
    {
        // The target may be in the list itself and would otherwise be tested against its own
        // collider.
        if (!other || other == &target || other->IsDestroyed())
            continue;
        // Compares positions, not surfaces, so `distance` has to cover the reach of both colliders
        // together or an overlap is missed. With a distance of 2, an object exactly 2 away is
        // skipped.
        if (engine::Vector3::Distance(other->transform().position(), position) >= distance)
            continue;
        const engine::Collider* collider = other->GetComponent<engine::Collider>();
        if (!collider)
            continue;
        // Every collider kind of this engine is convex, so none has to be skipped as a concave mesh.
        if (Penetrate(ownShape, collider->ComputeWorldShape()))
            return true;
    }
    return false;
}
