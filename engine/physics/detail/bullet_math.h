// Conversions between engine math and Bullet math. Private to engine/physics sources (it pulls in
// Bullet's headers, which only this library sees).
#pragma once

#include <btBulletDynamicsCommon.h>

#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"

namespace engine::detail
{
// Both libraries use the same axes and the same quaternion convention, so values map one to one.
inline btVector3 ToBt(const Vector3& v)
{
    return {v.x, v.y, v.z};
}
inline btQuaternion ToBt(const Quaternion& q)
{
    return {q.x, q.y, q.z, q.w};
}
inline btTransform ToBt(const Vector3& position, const Quaternion& rotation)
{
    return btTransform(ToBt(rotation), ToBt(position));
}
inline Vector3 FromBt(const btVector3& v)
{
    return {v.x(), v.y(), v.z()};
}
inline Quaternion FromBt(const btQuaternion& q)
{
    return {q.x(), q.y(), q.z(), q.w()};
}

// Broadphase groups of the dynamics world, which holds only what the simulation needs (trigger
// pairs are found in PhysicsWorld's own query tree): simulated bodies collide with solids and
// with each other; static and kinematic solids never pair with each other, so a standing crowd
// leaves Bullet's pair cache empty.
constexpr int GROUP_DYNAMIC_BODY = 1 << 6;
constexpr int GROUP_SOLID = 1 << 7;
constexpr int MASK_DYNAMIC_BODY = GROUP_DYNAMIC_BODY | GROUP_SOLID;
constexpr int MASK_SOLID = GROUP_DYNAMIC_BODY;

}  // namespace engine::detail
