/*
 * Holds a rigid body's settings and passes velocity, force, torque and sleep calls on to its
 * Bullet body. Settings live in fields; ApplyMaterial copies damping, gravity and freeze flags to
 * Bullet, and their setters run it only while the body is simulated. Calls that act on motion do
 * nothing unless Simulated() holds. Pose changes go another way: SetPosition and SetRotation write
 * the transform, while MovePosition and MoveRotation store a target and queue the body with
 * PhysicsWorld, where OnEnable registers it.
 */
#include "engine/physics/rigidbody.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/collider.h"
#include "engine/physics/detail/bullet_math.h"
#include "engine/physics/physics_world.h"
#include "engine/runtime/world.h"

namespace engine
{
using detail::FromBt;
using detail::ToBt;

Rigidbody::Rigidbody() = default;

Rigidbody::~Rigidbody()
{
    // Covers a body destroyed while still registered, so the world is not left holding a pointer
    // to it.
    if (m_physics)
        m_physics->RemoveBody(*this);
}

bool Rigidbody::Simulated() const
{
    return m_inWorld && m_body;
}

void Rigidbody::ApplyMaterial()
{
    if (!m_body)
        return;
    btRigidBody& rb = *m_body;
    // Drag per second as Bullet's per-second retention factor: v *= (1 - d)^dt = e^(-drag dt).
    const float linear = 1.0f - std::exp(-std::max(0.0f, m_drag));
    // The default angular drag of 0.05 gives 1 - e^-0.05, about 0.049. Negative drag counts as 0,
    // which keeps the result from going below 0.
    const float angular = 1.0f - std::exp(-std::max(0.0f, m_angularDrag));
    rb.setDamping(linear, angular);
    rb.setSleepingThresholds(0.05f, 0.05f);
    if (m_useGravity && m_physics)
    {
        // While the disable flag is clear, Bullet overwrites this body's gravity when the world's
        // gravity is set or the body is added, so flag and value must change together.
        rb.setFlags(rb.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        rb.setGravity(ToBt(m_physics->gravity()));
    }
    else
    {
        rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        rb.setGravity(btVector3(0, 0, 0));
    }
    // A factor of 0 cancels motion on its axis: constraints 10 (2 + 8) gives the linear factor (0,
    // 1, 0), leaving only Y free.
    const auto free = [this](int flag) { return (m_constraints & flag) ? 0.0f : 1.0f; };
    rb.setLinearFactor(btVector3(free(FREEZE_POSITION_X), free(FREEZE_POSITION_Y), free(FREEZE_POSITION_Z)));
    rb.setAngularFactor(btVector3(free(FREEZE_ROTATION_X), free(FREEZE_ROTATION_Y), free(FREEZE_ROTATION_Z)));
}

void Rigidbody::SetIsKinematic(bool isKinematic)
{
    if (m_isKinematic == isKinematic)
        return;
    m_isKinematic = isKinematic;
    if (m_physics)
        m_physics->UpdateBodyMode(*this);
}

void Rigidbody::SetUseGravity(bool useGravity)
{
    m_useGravity = useGravity;
    if (Simulated())
        ApplyMaterial();
}

void Rigidbody::SetMass(float mass)
{
    // Bullet treats mass 0 as a static body, so zero or negative input becomes 0.0001.
    m_mass = std::max(mass, 1e-4f);
    m_compoundDirty = true;  // mass properties are recomputed with the compound
}

void Rigidbody::SetDrag(float drag)
{
    m_drag = drag;
    if (Simulated())
        ApplyMaterial();
}

void Rigidbody::SetAngularDrag(float angularDrag)
{
    m_angularDrag = angularDrag;
    if (Simulated())
        ApplyMaterial();
}

void Rigidbody::SetMaxAngularVelocity(float radiansPerSecond)
{
    m_maxAngularVelocity = radiansPerSecond;
}

void Rigidbody::SetConstraints(int constraints)
{
    m_constraints = constraints;
    if (Simulated())
        ApplyMaterial();
}

Vector3 Rigidbody::velocity() const
{
    return Simulated() ? FromBt(m_body->getLinearVelocity()) : Vector3::zero;
}

void Rigidbody::SetVelocity(const Vector3& velocity)
{
    if (!Simulated())
        return;
    m_body->setLinearVelocity(ToBt(velocity));
    m_body->activate(true);
}

Vector3 Rigidbody::angularVelocity() const
{
    return Simulated() ? FromBt(m_body->getAngularVelocity()) : Vector3::zero;
}

void Rigidbody::SetAngularVelocity(const Vector3& angularVelocity)
{
    if (!Simulated())
        return;
    m_body->setAngularVelocity(ToBt(angularVelocity));
    m_body->activate(true);
}

void Rigidbody::AddForce(const Vector3& force, ForceMode mode)
{
    if (!Simulated())
        return;
    btRigidBody& rb = *m_body;
    const btVector3 f = ToBt(force);
    switch (mode)
    {
        case ForceMode::Force:
            rb.applyCentralForce(f);
            break;
        case ForceMode::Acceleration:
            // Bullet divides by mass again: at mass 2, an acceleration of 3 goes in as force 6.
            rb.applyCentralForce(f * m_mass);
            break;
        case ForceMode::Impulse:
            rb.applyCentralImpulse(f);
            break;
        case ForceMode::VelocityChange:
            // setLinearVelocity skips the linear factor that the force and impulse calls apply, so
            // it is multiplied in here: with Y frozen, (1, 5, 0) adds (1, 0, 0).
            rb.setLinearVelocity(rb.getLinearVelocity() + f * rb.getLinearFactor());
            break;
    }
    // Bullet does not integrate a sleeping body, so the push needs the body awake to take effect.
    rb.activate(true);
}

void Rigidbody::AddTorque(const Vector3& torque, ForceMode mode)
{
    if (!Simulated())
        return;
    btRigidBody& rb = *m_body;
    const btVector3 t = ToBt(torque);
    // World inertia tensor, for the modes that ignore it (torque = I * angular acceleration).
    const auto inertiaTimes = [&rb](const btVector3& v)
    {
        // Bullet keeps the inverse tensor, so it is inverted back to get I. A determinant within
        // 1e-12 of zero yields no torque instead of a near-singular inverse.
        const btMatrix3x3& invInertia = rb.getInvInertiaTensorWorld();
        const btScalar det = invInertia.determinant();
        return std::fabs(det) > 1e-12f ? invInertia.inverse() * v : btVector3(0, 0, 0);
    };
    switch (mode)
    {
        case ForceMode::Force:
            rb.applyTorque(t);
            break;
        case ForceMode::Acceleration:
            rb.applyTorque(inertiaTimes(t));
            break;
        case ForceMode::Impulse:
            rb.applyTorqueImpulse(t);
            break;
        case ForceMode::VelocityChange:
            rb.setAngularVelocity(rb.getAngularVelocity() + t * rb.getAngularFactor());
            break;
    }
    rb.activate(true);
}

void Rigidbody::AddForceAtPosition(const Vector3& force, const Vector3& position, ForceMode mode)
{
    if (!Simulated())
        return;
    const Vector3 lever = position - FromBt(m_body->getCenterOfMassPosition());
    AddForce(force, mode);
    // A lever of (1, 0, 0) and a force of (0, 2, 0) give a torque of (0, 0, 2). A force through
    // the centre of mass gives none.
    AddTorque(Vector3::Cross(lever, force), mode);
}

void Rigidbody::MovePosition(const Vector3& position)
{
    m_movePosition = position;
    if (m_physics)
        m_physics->QueueMove(*this);
}

void Rigidbody::MoveRotation(const Quaternion& rotation)
{
    m_moveRotation = Quaternion::Normalize(rotation);
    if (m_physics)
        m_physics->QueueMove(*this);
}

Vector3 Rigidbody::position() const
{
    return Simulated() ? FromBt(m_body->getWorldTransform().getOrigin()) : transform().position();
}

void Rigidbody::SetPosition(const Vector3& position)
{
    // Only the transform is written, so for a simulated body position() still returns Bullet's
    // pose until the change is pushed to physics.
    transform().SetPosition(position);
}

Quaternion Rigidbody::rotation() const
{
    return Simulated() ? FromBt(m_body->getWorldTransform().getRotation()) : transform().rotation();
}

void Rigidbody::SetRotation(const Quaternion& rotation)
{
    transform().SetRotation(rotation);
}

void Rigidbody::WakeUp()
{
    if (Simulated())
        m_body->activate(true);
}

void Rigidbody::Sleep()
{
    if (!Simulated())
        return;
    // The sleeping state alone would keep the old velocities, and the body would resume them on
    // waking.
    m_body->setLinearVelocity(btVector3(0, 0, 0));
    m_body->setAngularVelocity(btVector3(0, 0, 0));
    m_body->setActivationState(ISLAND_SLEEPING);
}

bool Rigidbody::IsSleeping() const
{
    return Simulated() && !m_body->isActive();
}

void Rigidbody::OnEnable()
{
    GetWorld().GetSystem<PhysicsWorld>().AddBody(*this);
}

void Rigidbody::OnDisable()
{
    if (m_physics)
        m_physics->RemoveBody(*this);
}

void Rigidbody::Reflect(TypeBuilder<Rigidbody>& b)
{
    b.Field("isKinematic", &Rigidbody::m_isKinematic)
        .Field("useGravity", &Rigidbody::m_useGravity)
        .Field("mass", &Rigidbody::m_mass)
        .Field("drag", &Rigidbody::m_drag)
        .Field("angularDrag", &Rigidbody::m_angularDrag)
        .Field("maxAngularVelocity", &Rigidbody::m_maxAngularVelocity)
        .Field("constraints", &Rigidbody::m_constraints);
}

}  // namespace engine
