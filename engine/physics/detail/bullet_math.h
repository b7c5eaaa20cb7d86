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

// Broadphase groups. Bullet only pairs proxies whose group is in the other's mask both ways, so
// these decide which pairs the pair cache ever holds:
//   simulated bodies collide with solids and with each other;
//   triggers pair with everything but simulated bodies (their colliders' proxies stand in);
//   colliders of simulated bodies keep a proxy of their own only for triggers and queries.
constexpr int GROUP_DYNAMIC_BODY = 1 << 6;
constexpr int GROUP_SOLID = 1 << 7;
constexpr int GROUP_TRIGGER = 1 << 8;
constexpr int GROUP_DYNAMIC_PROXY = 1 << 9;
constexpr int MASK_DYNAMIC_BODY = GROUP_DYNAMIC_BODY | GROUP_SOLID;
constexpr int MASK_SOLID = GROUP_DYNAMIC_BODY | GROUP_TRIGGER;
constexpr int MASK_TRIGGER = GROUP_SOLID | GROUP_TRIGGER | GROUP_DYNAMIC_PROXY;
constexpr int MASK_DYNAMIC_PROXY = GROUP_TRIGGER;

}  // namespace engine::detail
