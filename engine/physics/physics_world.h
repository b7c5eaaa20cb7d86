// The physics system of one world: its enabled colliders, rigid bodies and joints on a Bullet
// dynamics world, stepped once per fixed step.
//
// Each fixed step (after every FixedUpdate): pending MovePosition/MoveRotation are applied;
// colliders and simulated bodies whose transform changed are pushed to physics; the world steps
// by exactly the fixed time step; simulated bodies' poses are written to their transforms
// (parents first); then trigger contacts are found and delivered.
//
// Trigger contacts: a pair counts when at least one collider is a trigger, at least one has an
// attached rigid body (kinematic counts) and they do not belong to the same body. The first step
// of an overlap sends OnTriggerEnter, every later overlapping step OnTriggerStay, the first step
// apart OnTriggerExit. Each message goes to every started component (enabled or not) of the
// collider's object and, when the collider's body sits on another object, of that body's object,
// with the other collider as argument; a component hears nothing before its Start. A contact
// whose collider is disabled, deactivated or destroyed ends without an exit. The order of the
// messages within a step is fixed by the order of registration and of the pairs' making (see
// detail/trigger_contacts.h), never by memory layout.
//
// The world is three parts over one table of registered colliders (detail::ColliderTable, keyed
// by ColliderId): detail::TransformSync finds the colliders whose transforms changed,
// detail::TriggerContacts keeps the candidate pairs (from a query tree of every enabled collider,
// which ray casts walk too) and delivers their messages, and detail::BulletBodies holds the
// Bullet objects. This class registers the components, keeps each collider attached to its
// nearest body and runs the step. Owns every Bullet object it creates. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/math/ray.h"
#include "engine/math/vector3.h"
#include "engine/physics/collider_id.h"
#include "engine/physics/detail/collider_table.h"
#include "engine/physics/detail/query_tree.h"
#include "engine/physics/detail/transform_sync.h"
#include "engine/physics/detail/trigger_contacts.h"
#include "engine/physics/fwd.h"
#include "engine/physics/physics.h"
#include "engine/runtime/world_system.h"

class btDiscreteDynamicsWorld;

namespace engine
{
namespace detail
{
class BulletBodies;
}

class PhysicsWorld final : public WorldSystem
{
public:
    explicit PhysicsWorld(World& world);
    ~PhysicsWorld() override;

    void OnFixedStep(double fixedDeltaTime) override;

    Vector3 gravity() const { return m_gravity; }
    void SetGravity(const Vector3& gravity);
    bool queriesHitTriggers() const { return m_queriesHitTriggers; }
    void SetQueriesHitTriggers(bool hit) { m_queriesHitTriggers = hit; }

    // Ray casts (see Physics); `direction` need not be unit length (zero hits nothing).
    bool Raycast(const Ray& ray, RaycastHit& outHit, float maxDistance, int layerMask,
                 QueryTriggerInteraction triggers);
    std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance, int layerMask,
                                       QueryTriggerInteraction triggers);
    // Pushes colliders whose transforms changed since the last push into the broadphase. Cheap
    // (one counter check) when no transform anywhere changed.
    void SyncTransforms();

    // Number of physics steps taken so far.
    int stepCount() const { return m_stepCount; }
    // Number of trigger contacts currently open.
    size_t triggerContactCount() const { return m_contacts.openCount(); }
    // Number of enabled colliders and of simulated (dynamic) bodies.
    size_t colliderCount() const { return m_colliders.size(); }
    size_t dynamicBodyCount() const;
    // True when `id` names a collider registered here now (not one that left since).
    bool Contains(ColliderId id) const { return m_colliders.IsCurrent(id); }

    // Bullet's world, for engine code that needs more than this interface.
    btDiscreteDynamicsWorld& bulletWorld();

private:
    friend class Collider;
    friend class Rigidbody;
    friend class Joint;

    // ---- Registration, called by the components ----
    void AddCollider(Collider& collider);
    void RemoveCollider(Collider& collider);
    // Rebuilds a collider's bookkeeping after its trigger flag changed.
    void RefreshCollider(Collider& collider);
    // The collider's dimensions changed: it is pushed again at the next step.
    void MarkShapeChanged(Collider& collider);
    Rigidbody* BodyOf(ColliderId id) const { return m_colliders[id].body; }
    const detail::WorldShape& SyncedShape(ColliderId id) const { return m_colliders[id].shape; }
    void AddBody(Rigidbody& body);
    void RemoveBody(Rigidbody& body);
    // Moves a body between kinematic and simulated at once (isKinematic changed).
    void UpdateBodyMode(Rigidbody& body);
    void QueueMove(Rigidbody& body);
    void AddJoint(Joint& joint);
    void RemoveJoint(Joint& joint);

    // ---- Internals ----
    // Attaches the collider of `slot` to the nearest registered body on its object or a parent.
    void AttachCollider(uint32_t slot);
    void DetachCollider(uint32_t slot);
    // Whether the collider's Bullet object belongs in the dynamics world (see BulletBodies).
    void UpdateBulletMembership(uint32_t slot);
    // Pushes the collider of `slot` to physics when its transform's change number `version`
    // differs from the one last pushed (or always, with `force`).
    void SyncCollider(uint32_t slot, uint64_t version, bool force);
    void SyncMovedColliders();
    void StartSimulating(Rigidbody& body);
    void StopSimulating(Rigidbody& body);

    Vector3 m_gravity{0.0f, -9.81f, 0.0f};
    bool m_queriesHitTriggers = true;
    int m_stepCount = 0;
    uint32_t m_nextOrder = 1;  // Collider::m_order of the next first registration

    detail::ColliderTable m_colliders;
    detail::QueryTree m_tree;  // every registered collider's leaf, by slot
    std::unique_ptr<detail::BulletBodies> m_bullet;
    detail::TransformSync m_sync;
    detail::TriggerContacts m_contacts;
};

}  // namespace engine
