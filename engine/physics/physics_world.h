// The physics system of one world: a Bullet dynamics world holding every enabled collider, rigid
// body and joint, stepped once per fixed step.
//
// Each fixed step (after every FixedUpdate): pending MovePosition/MoveRotation are applied;
// colliders and kinematic bodies whose transform changed are pushed to Bullet; the world steps by
// exactly the fixed time step; dynamic bodies' poses are written to their transforms (parents
// first); then trigger contacts are found and delivered.
//
// Trigger contacts: a pair counts when at least one collider is a trigger, at least one has an
// attached rigid body (kinematic counts) and they do not belong to the same body. The first step
// of an overlap sends OnTriggerEnter, every later overlapping step OnTriggerStay, the first step
// apart OnTriggerExit. Each message goes to every component (enabled or not) of the collider's
// object and, when the collider's body sits on another object, of that body's object, with the
// other collider as argument. A contact whose collider is disabled, deactivated or destroyed ends
// without an exit.
//
// Candidate pairs come from Bullet's broadphase pair cache (pairs are tracked as Bullet adds and
// removes them); the narrowphase runs only for pairs where one side moved since the pair was last
// tested, so a standing crowd costs a walk over its pairs. Owns every Bullet object it creates.
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/math/vector3.h"
#include "engine/physics/physics.h"
#include "engine/physics/ray.h"
#include "engine/runtime/world_system.h"
#include "engine/scene/transform.h"

class btDiscreteDynamicsWorld;
class btCollisionObject;

namespace engine
{
class Collider;
class Rigidbody;
class Joint;

namespace detail
{
struct BulletContext;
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
    size_t triggerContactCount() const;
    // Number of enabled colliders and of simulated (dynamic) bodies.
    size_t colliderCount() const { return m_colliders.size(); }
    size_t dynamicBodyCount() const { return m_dynamicBodies.size(); }

    // ---- Registration, called by the components ----
    void AddCollider(Collider& collider);
    void RemoveCollider(Collider& collider);
    // Rebuilds a collider's Bullet object (after its trigger flag changed).
    void RefreshCollider(Collider& collider);
    void AddBody(Rigidbody& body);
    void RemoveBody(Rigidbody& body);
    // Moves a body between kinematic and simulated at once (isKinematic changed).
    void UpdateBodyMode(Rigidbody& body);
    void AddJoint(Joint& joint);
    void RemoveJoint(Joint& joint);

    // Bullet's world, for engine code that needs more than this interface.
    btDiscreteDynamicsWorld& bulletWorld();

    // Called by Bullet's pair cache (through an adapter) as broadphase pairs come and go.
    void OnPairAdded(const btCollisionObject* a, const btCollisionObject* b);
    void OnPairRemoved(const btCollisionObject* a, const btCollisionObject* b);

private:
    struct TriggerPair
    {
        Collider* a = nullptr;
        Collider* b = nullptr;
        uint32_t stampA = UINT32_MAX;
        uint32_t stampB = UINT32_MAX;
        bool overlapping = false;  // narrowphase result at the stamps
        bool touching = false;     // contact open (Enter delivered)
    };
    enum class ContactEvent : uint8_t
    {
        Enter,
        Stay,
        Exit
    };
    struct PendingEvent
    {
        Collider* a;
        Collider* b;
        ContactEvent event;
    };

    void AttachCollider(Collider& collider);
    void DetachCollider(Collider& collider);
    void UpdateColliderFilter(Collider& collider);
    void AddColliderObject(Collider& collider);
    void RemoveColliderObject(Collider& collider);
    bool SyncCollider(Collider& collider, bool force);
    void RebuildCompound(Rigidbody& body);
    void AddBodyToWorld(Rigidbody& body);
    void RemoveBodyFromWorld(Rigidbody& body);
    void PushBodies();
    void UpdateJoints();
    void BuildJoint(Joint& joint);
    void DestroyJoint(Joint& joint);
    void WriteBackBodies();
    void FindTriggerContacts();
    void DeliverTriggerContacts();
    void Deliver(Collider& self, Collider& other, ContactEvent event);
    bool Narrowphase(Collider& a, Collider& b);
    uint64_t ProbeTransformCounter();
    static uint64_t PairKey(const Collider& a, const Collider& b);
    void ClampAngularVelocities();
    friend struct detail::BulletContext;

    std::unique_ptr<detail::BulletContext> m_bullet;
    Vector3 m_gravity{0.0f, -9.81f, 0.0f};
    bool m_queriesHitTriggers = true;
    int m_stepCount = 0;
    uint32_t m_nextColliderId = 1;

    std::vector<Collider*> m_colliders;      // registered colliders, unordered
    std::vector<Rigidbody*> m_bodies;        // registered bodies, unordered
    std::vector<Rigidbody*> m_dynamicBodies; // bodies in the Bullet world
    std::vector<Joint*> m_joints;

    std::vector<TriggerPair> m_pairs;
    std::unordered_map<uint64_t, uint32_t> m_pairIndex;  // PairKey -> index in m_pairs
    std::vector<PendingEvent> m_events;
    std::vector<PendingEvent> m_lostPairExits;           // open pairs dropped by the broadphase
    // Bumped whenever a collider leaves the world: while it stands still during delivery, every
    // collider named by a pending event is alive and registered.
    uint64_t m_removals = 0;

    // Change detection for queries: a private transform whose version reads the process-wide
    // transform change counter (see ProbeTransformCounter).
    Transform m_probe;
    uint64_t m_probeAtSync = 0;
    bool m_forceSync = true;
};

}  // namespace engine
