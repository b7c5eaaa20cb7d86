// The Bullet dynamics world of one PhysicsWorld, with its collision configuration, and the
// helpers that make Bullet shapes and steps from ours. Private to engine/physics sources.
#pragma once

#include <memory>

#include "engine/physics/detail/bullet_math.h"
#include "engine/physics/detail/world_shape.h"

namespace engine::detail
{
// A collider's shape as Bullet's: capsules along their axis, full heights as Bullet counts them.
inline std::unique_ptr<btCollisionShape> MakeBulletShape(const WorldShape& s)
{
    switch (s.kind)
    {
        case WorldShape::Kind::Sphere:
            return std::make_unique<btSphereShape>(s.radius);
        case WorldShape::Kind::Box:
            return std::make_unique<btBoxShape>(ToBt(s.halfExtents));
        case WorldShape::Kind::Capsule:
            if (s.axis == 0)
                return std::make_unique<btCapsuleShapeX>(s.radius, s.halfHeight * 2.0f);
            if (s.axis == 2)
                return std::make_unique<btCapsuleShapeZ>(s.radius, s.halfHeight * 2.0f);
            return std::make_unique<btCapsuleShape>(s.radius, s.halfHeight * 2.0f);
    }
    return nullptr;
}

// Narrowphase overlap of two objects: any contact point at or below zero distance.
struct OverlapCallback final : btCollisionWorld::ContactResultCallback
{
    bool overlapping = false;
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper*, int, int) override
    {
        if (cp.getDistance() <= 0)
            overlapping = true;
        return 0;
    }
};

// One step of a dynamics world in which nothing is simulated: no rigid body and no constraint,
// only static and kinematic collision objects, all kept asleep (PhysicsWorld adds them so). Of
// a full step, which visits every object several times (kinematic state, boxes, islands), only
// the broadphase's upkeep then changes anything: its incremental rebalancing, the moving of
// proxies between its trees and its pair bookkeeping. That is the same call here, so a body
// added later is simulated exactly as if every step had been taken in full.
inline void StepWithoutBodies(btDiscreteDynamicsWorld& world)
{
    world.computeOverlappingPairs();
}

// Whether StepWithoutBodies may stand for a full step of `world`.
inline bool NothingSimulated(btDiscreteDynamicsWorld& world)
{
    return world.getNonStaticRigidBodies().size() == 0 && world.getNumConstraints() == 0;
}

// Room in the collision configuration's pools, which Bullet writes through in full when it makes
// them: one contact manifold per touching pair of a simulated body and a solid, and a collision
// algorithm per overlapping pair. The shipped levels' ragdolls use at most 9 manifolds and 35
// algorithms at once; past the pools Bullet takes further ones from the heap, with the same
// results. (Bullet's defaults, 4,096 of each, are 4.4 MB resident per world.)
constexpr int MANIFOLD_POOL_SIZE = 128;
constexpr int ALGORITHM_POOL_SIZE = 256;

inline btDefaultCollisionConstructionInfo CollisionPools()
{
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = MANIFOLD_POOL_SIZE;
    info.m_defaultMaxCollisionAlgorithmPoolSize = ALGORITHM_POOL_SIZE;
    return info;
}

struct BulletContext
{
    BulletContext()
        : configuration(CollisionPools()),
          dispatcher(&configuration),
          world(&dispatcher, &broadphase, &solver, &configuration)
    {
        // Static and kinematic solids are kept up to date by PhysicsWorld when they move; only
        // simulated bodies need Bullet's per-step AABB update.
        world.setForceUpdateAllAabbs(false);
    }

    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world;
};
}  // namespace engine::detail
