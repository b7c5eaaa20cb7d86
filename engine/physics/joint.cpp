/*
 * Turns joint components into Bullet constraints. Setters only store their value and raise a dirty
 * flag; enabling a joint hands it to the PhysicsWorld, and disabling or destroying it takes it out
 * again. Each concrete joint builds its own kind of constraint from two bodies and a joint frame
 * in each, whose x axis is the joint's axis. Angles are kept in degrees and become radians only
 * when the constraint is built.
 */
#include "engine/physics/joint.h"

#include "engine/math/mathf.h"
#include "engine/physics/detail/bullet_math.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/runtime/world.h"

namespace engine
{
void JointLimits::Reflect(TypeBuilder<JointLimits>& b)
{
    b.Field("min", &JointLimits::min).Field("max", &JointLimits::max);
}

Joint::Joint() = default;

Joint::~Joint()
{
    // A null m_physics means there is no world to leave, so the removal is skipped.
    if (m_physics)
        m_physics->RemoveJoint(*this);
}

void Joint::SetConnectedBody(Rigidbody* body)
{
    m_connectedBody = Handle<Rigidbody>(body);
    MarkChanged();
}

void Joint::SetAnchor(const Vector3& anchor)
{
    m_anchor = anchor;
    MarkChanged();
}

void Joint::SetAxis(const Vector3& axis)
{
    m_axis = axis;
    MarkChanged();
}

void Joint::SetEnableCollision(bool enable)
{
    m_enableCollision = enable;
    MarkChanged();
}

void Joint::MarkChanged()
{
    // No constraint is touched here, so several setters in a row cost no more than one.
    m_dirty = true;
}

void Joint::OnEnable()
{
    GetWorld().GetSystem<PhysicsWorld>().AddJoint(*this);
}

void Joint::OnDisable()
{
    if (m_physics)
        m_physics->RemoveJoint(*this);
}

btTypedConstraint* FixedJoint::CreateConstraint(btRigidBody& a, btRigidBody& b, const btTransform& frameA,
                                                const btTransform& frameB) const
{
    // The caller receives a newly allocated constraint and has to release it, as with the other
    // joints.
    return new btFixedConstraint(a, b, frameA, frameB);
}

void FixedJoint::Reflect(TypeBuilder<FixedJoint>& b)
{
    ReflectJoint(b);
}

void HingeJoint::SetUseLimits(bool useLimits)
{
    m_useLimits = useLimits;
    MarkChanged();
}

void HingeJoint::SetLimits(const JointLimits& limits)
{
    m_limits = limits;
    MarkChanged();
}

btTypedConstraint* HingeJoint::CreateConstraint(btRigidBody& a, btRigidBody& b, const btTransform& frameA,
                                                const btTransform& frameB) const
{
    // Bullet hinges turn about the frames' z axis; the joint frames carry the axis on x.
    const btTransform xToZ(btQuaternion(btVector3(0, 1, 0), SIMD_HALF_PI));
    // A quarter turn about y takes (0, 0, 1) to (1, 0, 0). Multiplied on the right, it applies
    // inside each joint frame, so the hinge's z lands on the frame's x while the frame's origin
    // stays put.
    auto* hinge = new btHingeConstraint(a, b, frameA * xToZ, frameB * xToZ);
    // Without this call a Bullet hinge turns freely. Limits of -90 and 90 degrees arrive as about
    // -1.571 and 1.571.
    if (m_useLimits)
        hinge->setLimit(m_limits.min * Mathf::Deg2Rad, m_limits.max * Mathf::Deg2Rad);
    return hinge;
}

void HingeJoint::Reflect(TypeBuilder<HingeJoint>& b)
{
    ReflectJoint(b);
    b.Field("useLimits", &HingeJoint::m_useLimits).Field("limits", &HingeJoint::m_limits);
}

void CharacterJoint::SetTwistLimits(float lowDegrees, float highDegrees)
{
    m_lowTwistLimit = lowDegrees;
    m_highTwistLimit = highDegrees;
    MarkChanged();
}

void CharacterJoint::SetSwingLimits(float swing1Degrees, float swing2Degrees)
{
    m_swing1Limit = swing1Degrees;
    m_swing2Limit = swing2Degrees;
    MarkChanged();
}

btTypedConstraint* CharacterJoint::CreateConstraint(btRigidBody& a, btRigidBody& b, const btTransform& frameA,
                                                    const btTransform& frameB) const
{
    // Bullet's cone-twist twists about x, as the joint frames do. Its twist range is symmetric:
    // the wider of the two twist limits is used.
    auto* joint = new btConeTwistConstraint(a, b, frameA, frameB);
    // Limits of -20 and 70 give 70, which lets the joint twist from -70 to 70.
    const float twist = std::max(std::fabs(m_lowTwistLimit), std::fabs(m_highTwistLimit));
    joint->setLimit(m_swing1Limit * Mathf::Deg2Rad, m_swing2Limit * Mathf::Deg2Rad, twist * Mathf::Deg2Rad);
    return joint;
}

void CharacterJoint::Reflect(TypeBuilder<CharacterJoint>& b)
{
    ReflectJoint(b);
    b.Field("lowTwistLimit", &CharacterJoint::m_lowTwistLimit)
        .Field("highTwistLimit", &CharacterJoint::m_highTwistLimit)
        .Field("swing1Limit", &CharacterJoint::m_swing1Limit)
        .Field("swing2Limit", &CharacterJoint::m_swing2Limit);
}

}  // namespace engine
