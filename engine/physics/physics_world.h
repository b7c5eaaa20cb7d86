// The physics system of one world: its enabled colliders, rigid bodies and joints on a Bullet
// dynamics world, stepped once per fixed step.
//
// Each fixed step (after every FixedUpdate): pending MovePosition/MoveRotation are applied;
// colliders and kinematic bodies whose transform changed are pushed to Bullet; the world steps by
// exactly the fixed time step; dynamic bodies' poses are written to their transforms (parents
// first); then trigger contacts are found and delivered.
//
// Trigger contacts: a pair counts when at least one collider is a trigger, at least one has an
// attached rigid body (kinematic counts) and they do not belong to the same body. The first step
// of an overlap sends OnTriggerEnter, every later overlapping step OnTriggerStay, the first step
// apart OnTriggerExit. Each message goes to every started component (enabled or not) of the
// collider's object and, when the collider's body sits on another object, of that body's object,
// with the other collider as argument; a component hears nothing before its Start. A contact whose collider
// is disabled, deactivated or destroyed ends without an exit.
//
// Within a step, the exits of pairs whose boxes parted come first, then the messages of the
// other pairs in the order the pairs were made (a freed pair's place goes to the next one made);
// a collider's new pairs are made in the order of their partners' registration slots. None of
// it depends on how the query tree is shaped or laid out in memory.
//
// Candidate pairs come from a query tree of our own that holds every enabled collider in a
// slightly fattened box (Bullet's dynamics world holds only solid colliders and simulated
// bodies). A collider that outgrew its box or changed is searched in the tree at the next step;
// pairs whose sides did not move keep their last narrowphase result, so a standing crowd costs
// a check of its transforms' change numbers. While nothing is simulated, Bullet's step is cut to
// what it would change (see detail::StepWithoutBodies). Owns every Bullet object it creates.
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math/ray.h"
#include "engine/math/vector3.h"
#include "engine/physics/bounds.h"
#include "engine/physics/detail/shape_overlap.h"
#include "engine/physics/detail/trigger_pairs.h"
#include "engine/physics/physics.h"
#include "engine/runtime/world_system.h"
#include "engine/scene/transform.h"

class btDiscreteDynamicsWorld;

namespace engine
{
class Collider;
class Rigidbody;
class Joint;
class GameObject;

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

    // Bullet's world, for engine code that needs more than this interface.
    btDiscreteDynamicsWorld& bulletWorld();

private:
    friend class Collider;
    friend class Rigidbody;
    friend class Joint;
    using Proxy = detail::Proxy;
    using Receivers = detail::Receivers;
    using TriggerPair = detail::TriggerPair;
    using ContactEvent = detail::ContactEvent;
    using PendingEvent = detail::PendingEvent;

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

    // ---- Internals ----
    void AttachCollider(Collider& collider);
    void DetachCollider(Collider& collider);
    void UpdateBulletObject(Collider& collider);
    void AddColliderObject(Collider& collider);
    void RemoveColliderObject(Collider& collider);
    bool SyncCollider(Collider& collider, bool force);
    void SyncMovedColliders();
    void MarkShapeChanged(Collider& collider);
    void RebuildCompound(Rigidbody& body);
    void AddBodyToWorld(Rigidbody& body);
    void RemoveBodyFromWorld(Rigidbody& body);
    void PushBodies();
    void UpdateJoints();
    void BuildJoint(Joint& joint);
    void DestroyJoint(Joint& joint);
    void WriteBackBodies();
    void QueuePairSearch(Collider& collider);
    void UnqueuePairSearch(Collider& collider);
    void SearchPairs(Collider& collider);
    void RemovePair(uint32_t slot);
    void MarkPairDirty(uint32_t slot);
    void DropPairs(Collider& collider);
    void UnmarkStaleBox(Collider& collider);
    void RefreshStaleBoxes();
    void CompactPairs();
    void FindTriggerContacts();
    void DeliverTriggerContacts();
    void Deliver(Collider& self, uint32_t selfProxy, Collider& other, ContactEvent event);
    bool HasTriggerReceivers(Collider& collider, uint32_t proxy);
    void ForgetReceivers(uint32_t proxy);
    void DeliverPair(uint32_t slot);
    bool Narrowphase(Collider& a, Collider& b);
    uint64_t ProbeTransformCounter();
    void ClampAngularVelocities();
    friend struct detail::BulletContext;

    std::unique_ptr<detail::BulletContext> m_bullet;
    Vector3 m_gravity{0.0f, -9.81f, 0.0f};
    bool m_queriesHitTriggers = true;
    int m_stepCount = 0;
    uint32_t m_nextColliderId = 1;

    std::vector<Collider*> m_colliders;  // registered colliders, unordered (Collider::m_slot)
    // Parallel to m_colliders: each one's transform and the version last pushed (0 while its
    // shape changed), so that the per-step check of unmoved colliders reads no component; and,
    // for a transform with at most a parent, the version slots of both (see
    // Transform::versionTable), so that the check reads no transform either.
    struct SyncEntry
    {
        const Transform* transform;
        uint64_t synced;
        uint32_t slot = 0;
        uint32_t parentSlot = 0;  // or ROOT_CHAIN, or LONG_CHAIN: read the transform's version()
    };
    static constexpr uint32_t ROOT_CHAIN = UINT32_MAX;
    static constexpr uint32_t LONG_CHAIN = UINT32_MAX - 1;
    static void ReadChain(SyncEntry& entry);
    std::vector<SyncEntry> m_sync;
    uint64_t m_chainEpoch = 0;                // Transform::parentEpoch() the entries' slots were read in
    std::vector<Rigidbody*> m_bodies;         // registered bodies, unordered
    std::vector<Rigidbody*> m_dynamicBodies;  // bodies in the Bullet world
    std::vector<Joint*> m_joints;

    std::vector<Proxy> m_proxies;
    std::vector<Receivers> m_receivers;  // parallel to m_proxies
    // Parallel to m_proxies: the hierarchy epoch in which a collider's receivers were last
    // confirmed, shifted left by one, with whether any listens in the low bit; 0 = unknown.
    std::vector<uint64_t> m_listening;
    std::vector<detail::RoundCore> m_cores;  // parallel to m_proxies: the synced shapes' cores
    // Parallel to m_proxies: an upper bound of how far a round collider moved in all (see
    // RoundCoreMove), summed over its syncs.
    std::vector<double> m_travel;
    // Parallel to m_proxies: the slots of the pairs naming each (empty while it is free).
    std::vector<std::vector<uint32_t>> m_pairLists;
    std::vector<uint32_t> m_freeProxies;
    std::vector<TriggerPair> m_pairs;    // slots
    std::vector<uint32_t> m_freePairs;   // free slots in m_pairs
    std::vector<uint32_t> m_dirtyPairs;  // slots made dirty since the last narrowphase
    // Listener generation of the pairs' quiet marks (see DeliverTriggerContacts), and the
    // hierarchy epoch it was last moved for.
    uint64_t m_quietGeneration = 1;
    uint64_t m_quietEpoch = 0;
    std::vector<uint32_t> m_eventPairs;     // slots given an Enter or Exit by this step's narrowphase
    std::vector<uint32_t> m_loudPairs;      // open contacts the last delivery walk delivered, by slot
    std::vector<uint32_t> m_visit;          // scratch: the slots a listed walk visits
    std::vector<uint32_t> m_dropped;        // scratch: the slots a pair search removes ...
    std::vector<uint32_t> m_newPartners;    // ... and the proxies it makes new pairs with
    uint64_t m_loudGeneration = 0;          // generation of that walk ...
    bool m_loudValid = false;               // ... which held throughout it
    std::vector<Collider*> m_pairSearches;  // colliders to search at the next step (Collider::m_pendingSlot)
    // Solids in the dynamics world whose Bullet box lags behind (Collider::m_staleSlot): while no
    // body is simulated nothing in Bullet reads them, so moving characters skip its updates.
    std::vector<Collider*> m_staleBulletBoxes;
    uint32_t m_searchToken = 0;
    uint32_t m_narrowphasePass = 0;
    std::vector<PendingEvent> m_events;  // exits of pairs dropped by this step's searches
    // Bumped whenever a collider leaves the world: while it stands still during delivery, every
    // collider named by a pending event is alive and registered.
    uint64_t m_removals = 0;

    // Change detection for queries: a private transform whose version reads the process-wide
    // transform change counter (see ProbeTransformCounter).
    Transform m_probe;
    uint64_t m_probeAtSync = 0;
    bool m_forceSync = true;
    bool m_movesPending = false;  // some registered body has a MovePosition/MoveRotation pending
};

}  // namespace engine
