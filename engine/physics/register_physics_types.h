// Registration of the physics component types for content files.
#pragma once

namespace engine
{
// Registers BoxCollider, SphereCollider, CapsuleCollider, PlaneCollider, Rigidbody, FixedJoint,
// HingeJoint, CharacterJoint (with their serialised fields), the JointLimits record and the
// RigidbodyConstraints names. Idempotent; call before the first world loads content.
void RegisterPhysicsTypes();
}  // namespace engine
