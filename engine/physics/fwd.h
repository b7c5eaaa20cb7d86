// Forward declarations of the physics components and world, for headers that only name them.
#pragma once

namespace engine
{
class Collider;
class BoxCollider;
class SphereCollider;
class CapsuleCollider;
class PlaneCollider;
class Rigidbody;
class Joint;
class FixedJoint;
class HingeJoint;
class CharacterJoint;
class PhysicsWorld;
struct RaycastHit;
}  // namespace engine
