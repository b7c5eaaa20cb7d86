// Joints between rigid bodies (ragdoll limbs): fixed, hinge and character (cone-twist) joints.
//
// A joint sits on an object with a Rigidbody and ties it to `connectedBody` (or to the world when
// that is empty). The Bullet constraint exists while the joint is enabled and at least one of the
// two bodies is dynamic; it is made from the bodies' poses at that moment, so the relative pose
// when the limbs go limp is the rest pose and the limits are measured from it. Main thread only.
#pragma once

#include <memory>

#include "engine/content/type_registry.h"
#include "engine/math/vector3.h"
#include "engine/physics/fwd.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

class btRigidBody;
class btTransform;
class btTypedConstraint;

namespace engine
{
namespace detail
{
class BulletBodies;
}

// Angular limits in degrees.
struct JointLimits
{
    float min = 0;
    float max = 0;
    static void Reflect(TypeBuilder<JointLimits>& b);
};

class Joint : public Component
{
public:
    Joint();
    ~Joint() override;

    // The other body (empty: the world).
    Rigidbody* connectedBody() const { return m_connectedBody.Get(); }
    void SetConnectedBody(Rigidbody* body);
    // Joint position in the object's local space.
    Vector3 anchor() const { return m_anchor; }
    void SetAnchor(const Vector3& anchor);
    // Primary axis in the object's local space (hinge axis, twist axis).
    Vector3 axis() const { return m_axis; }
    void SetAxis(const Vector3& axis);
    // Whether the two bodies still collide with each other.
    bool enableCollision() const { return m_enableCollision; }
    void SetEnableCollision(bool enable);

    void OnEnable() override;
    void OnDisable() override;

protected:
    // Makes the Bullet constraint between the frames (caller owns it).
    virtual btTypedConstraint* CreateConstraint(btRigidBody& a, btRigidBody& b, const btTransform& frameA,
                                                const btTransform& frameB) const = 0;
    // Rebuilds the constraint at the next step (after a change of settings).
    void MarkChanged();

    template <class T>
    static void ReflectJoint(TypeBuilder<T>& b)
    {
        b.Field("connectedBody", static_cast<Handle<Rigidbody> T::*>(&Joint::m_connectedBody))
            .Field("anchor", static_cast<Vector3 T::*>(&Joint::m_anchor))
            .Field("axis", static_cast<Vector3 T::*>(&Joint::m_axis))
            .Field("enableCollision", static_cast<bool T::*>(&Joint::m_enableCollision));
    }

    Handle<Rigidbody> m_connectedBody;
    Vector3 m_anchor = Vector3::zero;
    Vector3 m_axis = Vector3::right;
    bool m_enableCollision = false;

private:
    friend class PhysicsWorld;
    friend class detail::BulletBodies;
    PhysicsWorld* m_physics = nullptr;
    std::unique_ptr<btTypedConstraint> m_constraint;
    Rigidbody* m_builtBody = nullptr;  // bodies the constraint was made for
    Rigidbody* m_builtConnected = nullptr;
    bool m_dirty = true;
};

// Holds the two bodies in their relative pose.
class FixedJoint : public Joint
{
public:
    static void Reflect(TypeBuilder<FixedJoint>& b);

protected:
    btTypedConstraint* CreateConstraint(btRigidBody& a, btRigidBody& b, const btTransform& frameA,
                                        const btTransform& frameB) const override;
};

// Turns about `axis` only, optionally within [limits.min, limits.max] degrees.
class HingeJoint : public Joint
{
public:
    bool useLimits() const { return m_useLimits; }
    void SetUseLimits(bool useLimits);
    JointLimits limits() const { return m_limits; }
    void SetLimits(const JointLimits& limits);
    static void Reflect(TypeBuilder<HingeJoint>& b);

protected:
    btTypedConstraint* CreateConstraint(btRigidBody& a, btRigidBody& b, const btTransform& frameA,
                                        const btTransform& frameB) const override;

private:
    bool m_useLimits = false;
    JointLimits m_limits;
};

// A ball joint with a twist range about `axis` and swing limits about the two other axes
// (degrees; swings are symmetric).
class CharacterJoint : public Joint
{
public:
    float lowTwistLimit() const { return m_lowTwistLimit; }
    float highTwistLimit() const { return m_highTwistLimit; }
    void SetTwistLimits(float lowDegrees, float highDegrees);
    float swing1Limit() const { return m_swing1Limit; }
    float swing2Limit() const { return m_swing2Limit; }
    void SetSwingLimits(float swing1Degrees, float swing2Degrees);
    static void Reflect(TypeBuilder<CharacterJoint>& b);

protected:
    btTypedConstraint* CreateConstraint(btRigidBody& a, btRigidBody& b, const btTransform& frameA,
                                        const btTransform& frameB) const override;

private:
    float m_lowTwistLimit = -20.0f;
    float m_highTwistLimit = 70.0f;
    float m_swing1Limit = 40.0f;
    float m_swing2Limit = 40.0f;
};

}  // namespace engine
