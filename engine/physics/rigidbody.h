// Rigid bodies: kinematic (follows its transform, moved by MovePosition/MoveRotation) or dynamic
// (simulated by Bullet; its pose is written back to the transform after each step).
//
// A body collides with the shapes of the colliders attached to it (its own and its children's,
// down to the next body). Switching isKinematic off at run time starts the simulation from the
// current world pose with zero velocity, at once, so an impulse applied right after moves it.
// Units: metres, kilograms, seconds, radians for angular velocity. Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "engine/content/type_registry.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "engine/physics/fwd.h"
#include "engine/scene/component.h"

class btRigidBody;
class btCompoundShape;

namespace engine
{
namespace detail
{
class BulletBodies;
}

// How AddForce and AddTorque interpret their vector.
enum class ForceMode
{
    Force,          // continuous, scaled by mass: applied over the next step (N, N m)
    Acceleration,   // continuous, ignores mass (m/s^2)
    Impulse,        // instant, scaled by mass (N s)
    VelocityChange  // instant, ignores mass (m/s)
};

// Axes a dynamic body may not move or turn about (flags; combine with |).
enum RigidbodyConstraints : int
{
    RIGIDBODY_CONSTRAINTS_NONE = 0,
    FREEZE_POSITION_X = 2,
    FREEZE_POSITION_Y = 4,
    FREEZE_POSITION_Z = 8,
    FREEZE_ROTATION_X = 16,
    FREEZE_ROTATION_Y = 32,
    FREEZE_ROTATION_Z = 64,
    FREEZE_POSITION = 14,
    FREEZE_ROTATION = 112,
    FREEZE_ALL = 126
};

class Rigidbody : public Component
{
public:
    Rigidbody();
    ~Rigidbody() override;

    // A kinematic body follows its transform and ignores forces; a dynamic one is simulated.
    bool isKinematic() const { return m_isKinematic; }
    void SetIsKinematic(bool isKinematic);
    bool useGravity() const { return m_useGravity; }
    void SetUseGravity(bool useGravity);
    // Kilograms (> 0).
    float mass() const { return m_mass; }
    void SetMass(float mass);
    // Linear and angular damping per second (0: none).
    float drag() const { return m_drag; }
    void SetDrag(float drag);
    float angularDrag() const { return m_angularDrag; }
    void SetAngularDrag(float angularDrag);
    // Angular speed limit in radians per second, applied around every step.
    float maxAngularVelocity() const { return m_maxAngularVelocity; }
    void SetMaxAngularVelocity(float radiansPerSecond);
    int constraints() const { return m_constraints; }
    void SetConstraints(int constraints);

    // Linear velocity (m/s); zero for a kinematic body.
    Vector3 velocity() const;
    void SetVelocity(const Vector3& velocity);
    // Angular velocity (rad/s, world axes); zero for a kinematic body.
    Vector3 angularVelocity() const;
    void SetAngularVelocity(const Vector3& angularVelocity);

    // Adds a force at the centre of mass (the body's origin). Ignored by kinematic bodies.
    void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    // Adds a torque about world axes. Ignored by kinematic bodies.
    void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
    // Adds a force at a world point (a torque follows from the lever arm).
    void AddForceAtPosition(const Vector3& force, const Vector3& position, ForceMode mode = ForceMode::Force);

    // Moves the body at the next physics step (the last call before the step wins). A kinematic
    // body moves its transform then; a dynamic one is placed there.
    void MovePosition(const Vector3& position);
    void MoveRotation(const Quaternion& rotation);
    // The body's pose: the simulated pose of a dynamic body, else its transform's.
    Vector3 position() const;
    void SetPosition(const Vector3& position);
    Quaternion rotation() const;
    void SetRotation(const Quaternion& rotation);

    // Wakes a sleeping dynamic body / puts it to sleep until something touches it.
    void WakeUp();
    void Sleep();
    bool IsSleeping() const;

    static void Reflect(TypeBuilder<Rigidbody>& b);

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    friend class detail::BulletBodies;

    bool Simulated() const;  // dynamic and in the Bullet world
    void ApplyMaterial();    // pushes damping, gravity and constraint flags to Bullet

    bool m_isKinematic = false;
    bool m_useGravity = true;
    float m_mass = 1.0f;
    float m_drag = 0.0f;
    float m_angularDrag = 0.05f;
    float m_maxAngularVelocity = 7.0f;
    int m_constraints = RIGIDBODY_CONSTRAINTS_NONE;

    // ---- Bookkeeping owned by PhysicsWorld and its Bullet side ----
    PhysicsWorld* m_physics = nullptr;  // set while registered
    std::unique_ptr<btRigidBody> m_body;
    std::unique_ptr<btCompoundShape> m_compound;
    std::vector<Collider*> m_colliders;        // attached colliders
    std::optional<Vector3> m_movePosition;     // pending MovePosition
    std::optional<Quaternion> m_moveRotation;  // pending MoveRotation
    uint64_t m_syncedVersion = 0;              // transform version last pushed or written
    int m_depth = 0;                           // hierarchy depth (write-back order)
    size_t m_slot = 0;                         // index in the world's body list
    bool m_inWorld = false;                    // btRigidBody added to the dynamics world
    bool m_compoundDirty = true;
    bool m_moveQueued = false;  // listed for the next push's moves
};

}  // namespace engine
