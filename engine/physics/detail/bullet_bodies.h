// The Bullet side of a PhysicsWorld: its dynamics world, one collision object per collider, the
// rigid bodies with their compound shapes, and the joints' constraints. Private to
// engine/physics sources (it pulls in Bullet's headers).
//
// Bullet's dynamics world holds only what the simulation needs: solids that simulated bodies can
// hit (static and kinematic colliders, asleep) and the simulated bodies, each with one compound
// of its solids. Triggers, and the pairs of a standing crowd, never reach it (trigger contacts
// are found by detail::TriggerContacts). Owns every Bullet object it creates. Main thread only;
// not copyable.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math/vector3.h"
#include "engine/physics/detail/bullet_context.h"
#include "engine/physics/detail/collider_table.h"

namespace engine
{
class Joint;
class PhysicsWorld;
class Rigidbody;

namespace detail
{
class BulletBodies
{
public:
    BulletBodies(const PhysicsWorld& owner, ColliderTable& colliders);
    ~BulletBodies();
    BulletBodies(const BulletBodies&) = delete;
    BulletBodies& operator=(const BulletBodies&) = delete;

    btDiscreteDynamicsWorld& world() { return m_context.world; }
    void SetGravity(const Vector3& gravity);

    // ---- Collision objects, one per registered collider slot ----
    // Makes the collider's object (not yet in the dynamics world).
    void AddObject(uint32_t slot, Collider& collider);
    // Takes the object out of the dynamics world and frees it with its shape.
    void RemoveObject(uint32_t slot);
    // Puts the object in the dynamics world or takes it out, flagged kinematic when the collider
    // has a body (else static).
    void SetInWorld(uint32_t slot, bool wanted, bool kinematic);
    // Moves the object to the record's synced shape; with `reshape`, or when it has none yet,
    // gives it a new Bullet shape of the shape's dimensions. Returns whether it made one.
    bool Place(uint32_t slot, bool reshape);
    // Bullet's own narrowphase on two objects: any contact point at or below zero distance.
    bool ContactTest(uint32_t slotA, uint32_t slotB);
    // Brings the Bullet boxes that lag behind up to date (see m_stale).
    void RefreshStaleBoxes();

    // ---- Rigid bodies ----
    // Makes the body's Bullet object (kinematic, at its transform) and lists it.
    void AddBody(Rigidbody& body);
    // Unlists a body, out of the simulation already; its constraints go.
    void RemoveBody(Rigidbody& body);
    // Drops the constraints built for `body` (they are made again when still wanted).
    void ReleaseJointsOf(const Rigidbody& body);
    // Starts simulating a body from its transform's pose at rest (its colliders must be synced).
    void StartSimulating(Rigidbody& body);
    // Takes a body out of the simulation (its constraints stay until ReleaseJointsOf).
    void StopSimulating(Rigidbody& body);
    // Makes a body's compound from its solids' synced shapes; a simulated body is re-added to
    // the dynamics world with its mass properties.
    void RebuildCompound(Rigidbody& body);
    // Remembers a body with a pending MovePosition or MoveRotation for the next push.
    void QueueMove(Rigidbody& body);
    // Applies pending moves (in registration order) and pushes moved simulated bodies' poses;
    // rebuilds the compounds that changed. Kinematic bodies are not touched: only a simulated
    // body reads its Bullet pose, and it takes its transform's when it starts simulating.
    void PushBodies();
    // Writes simulated bodies' poses to their transforms (parents first).
    void WriteBack();
    // True while `body` is registered here.
    bool Holds(const Rigidbody& body) const;
    const std::vector<Rigidbody*>& simulatedBodies() const { return m_dynamicBodies; }
    const std::vector<Rigidbody*>& bodies() const { return m_bodies; }

    // ---- Joints ----
    void AddJoint(Joint& joint);
    void RemoveJoint(Joint& joint);
    const std::vector<Joint*>& joints() const { return m_joints; }
    // Builds the constraints that are wanted and missing, drops the others.
    void UpdateJoints();

    // One step of exactly dt (the short step while nothing is simulated).
    void Step(double dt);

private:
    struct Object
    {
        std::unique_ptr<btCollisionObject> object;
        std::unique_ptr<btCollisionShape> shape;  // shared with the body's compound while simulated
        uint32_t staleIndex = UINT32_MAX;         // place in m_stale, or none
    };

    void MarkStale(uint32_t slot);
    void UnmarkStale(uint32_t slot);
    void BuildJoint(Joint& joint);
    void DestroyJoint(Joint& joint);
    void ApplyMove(Rigidbody& body);
    void ClampAngularVelocities();
    static void Tick(btDynamicsWorld* world, btScalar);

    const PhysicsWorld& m_owner;
    ColliderTable& m_colliders;
    BulletContext m_context;
    std::vector<Object> m_objects;  // by collider slot
    // Solids in the dynamics world whose Bullet box lags behind their pose: while no body is
    // simulated nothing in Bullet reads them, so moving characters skip its box updates.
    std::vector<uint32_t> m_stale;
    std::vector<Rigidbody*> m_bodies;         // registered bodies (Rigidbody::m_slot)
    std::vector<Rigidbody*> m_dynamicBodies;  // simulated bodies, parents first
    std::vector<Rigidbody*> m_moves;          // bodies with a pending move (Rigidbody::m_moveQueued)
    std::vector<Joint*> m_joints;
};
}  // namespace detail
}  // namespace engine
