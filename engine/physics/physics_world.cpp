// PhysicsWorld: Bullet world ownership, registration, the fixed step, trigger contacts, queries.
//
//   1. Bullet context (dispatcher, pair tracker)
//   2. Registration of colliders, bodies and joints
//   3. Pushing transforms into Bullet
//   4. The fixed step and write-back
//   5. Trigger contacts
//   6. Ray casts
#include "engine/physics/physics_world.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/collider.h"
#include "engine/physics/detail/bullet_math.h"
#include "engine/physics/joint.h"
#include "engine/physics/rigidbody.h"
#include "engine/runtime/world.h"

namespace engine
{
using namespace detail;

// ---- 1. Bullet context ----
namespace detail
{
namespace
{
// Physical contacts only ever involve simulated bodies (the only btRigidBody objects in the
// world); collider proxies pair up in the broadphase for triggers, which PhysicsWorld tests
// itself, so Bullet skips their narrowphase.
class Dispatcher final : public btCollisionDispatcher
{
public:
    using btCollisionDispatcher::btCollisionDispatcher;
    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override
    {
        if (a->getInternalType() != btCollisionObject::CO_RIGID_BODY &&
            b->getInternalType() != btCollisionObject::CO_RIGID_BODY)
            return false;
        return btCollisionDispatcher::needsCollision(a, b);
    }
};

// Mirrors the pair cache's additions and removals into PhysicsWorld's trigger pair list.
class PairTracker final : public btOverlappingPairCallback
{
public:
    explicit PairTracker(PhysicsWorld& owner) : m_owner(owner) {}
    btBroadphasePair* addOverlappingPair(btBroadphaseProxy* p0, btBroadphaseProxy* p1) override
    {
        m_owner.OnPairAdded(static_cast<btCollisionObject*>(p0->m_clientObject),
                            static_cast<btCollisionObject*>(p1->m_clientObject));
        return nullptr;
    }
    void* removeOverlappingPair(btBroadphaseProxy* p0, btBroadphaseProxy* p1, btDispatcher*) override
    {
        m_owner.OnPairRemoved(static_cast<btCollisionObject*>(p0->m_clientObject),
                              static_cast<btCollisionObject*>(p1->m_clientObject));
        return nullptr;
    }
    // The hashed pair cache removes a proxy's pairs one by one through removeOverlappingPair.
    void removeOverlappingPairsContainingProxy(btBroadphaseProxy*, btDispatcher*) override {}

private:
    PhysicsWorld& m_owner;
};

// Narrowphase overlap of two objects: any contact point at or below zero distance.
struct OverlapCallback final : btCollisionWorld::ContactResultCallback
{
    bool overlapping = false;
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper*, int, int) override
    {
        if (cp.getDistance() <= 0)
            overlapping = true;
        return 0;
    }
};
}  // namespace

struct BulletContext
{
    explicit BulletContext(PhysicsWorld& owner)
        : dispatcher(&configuration), tracker(owner), world(&dispatcher, &broadphase, &solver, &configuration)
    {
        broadphase.getOverlappingPairCache()->setInternalGhostPairCallback(&tracker);
        // Static and kinematic proxies are kept up to date by PhysicsWorld when they move; only
        // simulated bodies need Bullet's per-step AABB update.
        world.setForceUpdateAllAabbs(false);
    }
    ~BulletContext() { broadphase.getOverlappingPairCache()->setInternalGhostPairCallback(nullptr); }

    btDefaultCollisionConfiguration configuration;
    Dispatcher dispatcher;
    btDbvtBroadphase broadphase;
    PairTracker tracker;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world;

    static void PreTick(btDynamicsWorld* w, btScalar)
    {
        static_cast<PhysicsWorld*>(w->getWorldUserInfo())->ClampAngularVelocities();
    }
    static void PostTick(btDynamicsWorld* w, btScalar)
    {
        static_cast<PhysicsWorld*>(w->getWorldUserInfo())->ClampAngularVelocities();
    }
};
}  // namespace detail

namespace
{
std::unique_ptr<btCollisionShape> MakeShape(const WorldShape& s)
{
    switch (s.kind)
    {
    case WorldShape::Kind::Sphere:
        return std::make_unique<btSphereShape>(s.radius);
    case WorldShape::Kind::Box:
        return std::make_unique<btBoxShape>(ToBt(s.halfExtents));
    case WorldShape::Kind::Capsule:
        if (s.axis == 0)
            return std::make_unique<btCapsuleShapeX>(s.radius, s.halfHeight * 2.0f);
        if (s.axis == 2)
            return std::make_unique<btCapsuleShapeZ>(s.radius, s.halfHeight * 2.0f);
        return std::make_unique<btCapsuleShape>(s.radius, s.halfHeight * 2.0f);
    }
    return nullptr;
}

btTransform BodyPose(const Rigidbody& body)
{
    const Transform& t = body.transform();
    return ToBt(t.position(), t.rotation());
}

int Depth(const Transform& t)
{
    int depth = 0;
    for (const Transform* p = t.parent(); p; p = p->parent())
        ++depth;
    return depth;
}

Collider* ColliderOf(const btCollisionObject* object)
{
    return object ? static_cast<Collider*>(object->getUserPointer()) : nullptr;
}
}  // namespace

PhysicsWorld::PhysicsWorld(World& world) : WorldSystem(world), m_bullet(std::make_unique<BulletContext>(*this))
{
    btDiscreteDynamicsWorld& w = m_bullet->world;
    w.setGravity(ToBt(m_gravity));
    w.setInternalTickCallback(&BulletContext::PreTick, this, true);
    w.setInternalTickCallback(&BulletContext::PostTick, this, false);
}

PhysicsWorld::~PhysicsWorld()
{
    // Components normally unregistered before the systems go; detach whatever is left so that no
    // component points at a dead world.
    while (!m_joints.empty())
        RemoveJoint(*m_joints.back());
    while (!m_colliders.empty())
        RemoveCollider(*m_colliders.back());
    while (!m_bodies.empty())
        RemoveBody(*m_bodies.back());
}

btDiscreteDynamicsWorld& PhysicsWorld::bulletWorld()
{
    return m_bullet->world;
}

void PhysicsWorld::SetGravity(const Vector3& gravity)
{
    m_gravity = gravity;
    m_bullet->world.setGravity(ToBt(gravity));
    for (Rigidbody* body : m_dynamicBodies)
        body->ApplyMaterial();
}

size_t PhysicsWorld::triggerContactCount() const
{
    return static_cast<size_t>(std::count_if(m_pairs.begin(), m_pairs.end(), [](const TriggerPair& p) { return p.touching; }));
}

uint64_t PhysicsWorld::PairKey(const Collider& a, const Collider& b)
{
    const uint64_t lo = std::min(a.m_id, b.m_id), hi = std::max(a.m_id, b.m_id);
    return (hi << 32) | lo;
}

// ---- 2. Registration ----

void PhysicsWorld::AddCollider(Collider& c)
{
    if (c.m_physics)
        return;
    c.m_physics = this;
    if (c.m_id == 0)
        c.m_id = m_nextColliderId++;
    m_colliders.push_back(&c);
    c.m_shapeDirty = true;
    AddColliderObject(c);
    AttachCollider(c);
    m_forceSync = true;
}

void PhysicsWorld::RemoveCollider(Collider& c)
{
    if (c.m_physics != this)
        return;
    ++m_removals;
    DetachCollider(c);
    RemoveColliderObject(c);
    c.m_physics = nullptr;
    auto it = std::find(m_colliders.begin(), m_colliders.end(), &c);
    if (it != m_colliders.end())
    {
        *it = m_colliders.back();
        m_colliders.pop_back();
    }
}

void PhysicsWorld::RefreshCollider(Collider& c)
{
    if (c.m_physics != this)
        return;
    // A changed trigger flag changes which pairs the broadphase may hold: re-insert the proxy.
    RemoveColliderObject(c);
    AddColliderObject(c);
    if (c.m_body)
        c.m_body->m_compoundDirty = true;
}

void PhysicsWorld::AddColliderObject(Collider& c)
{
    if (!c.m_object)
    {
        c.m_object = std::make_unique<btCollisionObject>();
        c.m_object->setUserPointer(&c);
    }
    SyncCollider(c, true);
    int group = GROUP_SOLID, mask = MASK_SOLID;
    if (c.m_isTrigger)
    {
        group = GROUP_TRIGGER;
        mask = MASK_TRIGGER;
    }
    m_bullet->world.addCollisionObject(c.m_object.get(), group, mask);
    // Proxies never take part in Bullet's island bookkeeping; sleeping keeps Bullet from
    // recomputing their boxes every step (SyncCollider does that when they move).
    c.m_object->forceActivationState(ISLAND_SLEEPING);
    c.m_group = group;
    UpdateColliderFilter(c);
}

void PhysicsWorld::RemoveColliderObject(Collider& c)
{
    if (!c.m_object || !c.m_object->getBroadphaseHandle())
        return;
    // Pairs dropped while removing end silently (see OnPairRemoved).
    c.m_removing = true;
    m_bullet->world.removeCollisionObject(c.m_object.get());
    c.m_removing = false;
}

void PhysicsWorld::UpdateColliderFilter(Collider& c)
{
    if (!c.m_object)
        return;
    const bool simulated = c.m_body && c.m_body->m_inWorld;
    int group = GROUP_SOLID, mask = MASK_SOLID;
    int flags = c.m_body ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    if (c.m_isTrigger)
    {
        group = GROUP_TRIGGER;
        mask = MASK_TRIGGER;
        flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    }
    else if (simulated)
    {
        group = GROUP_DYNAMIC_PROXY;
        mask = MASK_DYNAMIC_PROXY;
        flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    }
    c.m_object->setCollisionFlags(flags);
    // Changing the filter in place keeps the proxy's existing trigger pairs (every group a
    // trigger pairs with stays in its mask); new pairs follow Bullet's usual updates.
    if (btBroadphaseProxy* proxy = c.m_object->getBroadphaseHandle())
    {
        proxy->m_collisionFilterGroup = group;
        proxy->m_collisionFilterMask = mask;
    }
    c.m_group = group;
}

void PhysicsWorld::AttachCollider(Collider& c)
{
    // The nearest registered body on the collider's object or a parent.
    Rigidbody* nearest = nullptr;
    for (Transform* t = &c.transform(); t && !nearest; t = t->parent())
        for (const auto& component : t->gameObject().components())
            if (auto* body = dynamic_cast<Rigidbody*>(component.get()); body && body->m_physics == this)
            {
                nearest = body;
                break;
            }
    c.m_lastParent = c.transform().parent();
    if (nearest != c.m_body)
    {
        DetachCollider(c);
        c.m_body = nearest;
        if (nearest)
        {
            nearest->m_colliders.push_back(&c);
            nearest->m_compoundDirty = true;
        }
    }
    UpdateColliderFilter(c);
}

void PhysicsWorld::DetachCollider(Collider& c)
{
    Rigidbody* body = c.m_body;
    if (!body)
        return;
    auto& list = body->m_colliders;
    list.erase(std::remove(list.begin(), list.end(), &c), list.end());
    c.m_body = nullptr;
    body->m_compoundDirty = true;
    // The compound shares the collider's shape, which may be freed soon after: drop it now.
    if (body->m_inWorld)
        RebuildCompound(*body);
}

void PhysicsWorld::AddBody(Rigidbody& body)
{
    if (body.m_physics)
        return;
    body.m_physics = this;
    if (!body.m_body)
    {
        body.m_compound = std::make_unique<btCompoundShape>();
        btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, body.m_compound.get());
        body.m_body = std::make_unique<btRigidBody>(info);
        body.m_body->setUserPointer(nullptr);
    }
    body.m_body->setCollisionFlags(body.m_body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    body.m_body->setWorldTransform(BodyPose(body));
    body.m_syncedVersion = body.transform().version();
    body.m_depth = Depth(body.transform());
    body.m_slot = m_bodies.size();
    m_bodies.push_back(&body);
    // Colliders below this body now belong to it, down to the next body.
    for (Collider* c : body.GetComponentsInChildren<Collider>())
        if (c->m_physics == this)
            AttachCollider(*c);
    UpdateBodyMode(body);
}

void PhysicsWorld::RemoveBody(Rigidbody& body)
{
    if (body.m_physics != this)
        return;
    for (Joint* j : m_joints)
        if (j->m_constraint && (j->m_builtBody == &body || j->m_builtConnected == &body))
            DestroyJoint(*j);
    if (body.m_inWorld)
        RemoveBodyFromWorld(body);
    body.m_physics = nullptr;
    // Its colliders fall to the next body up, or become static.
    const std::vector<Collider*> colliders = body.m_colliders;
    for (Collider* c : colliders)
        AttachCollider(*c);
    body.m_colliders.clear();
    m_bodies[body.m_slot] = m_bodies.back();
    m_bodies[body.m_slot]->m_slot = body.m_slot;
    m_bodies.pop_back();
}

void PhysicsWorld::UpdateBodyMode(Rigidbody& body)
{
    const bool simulate = body.m_physics == this && !body.m_isKinematic;
    if (simulate && !body.m_inWorld)
        AddBodyToWorld(body);
    else if (!simulate && body.m_inWorld)
        RemoveBodyFromWorld(body);
}

void PhysicsWorld::RebuildCompound(Rigidbody& body)
{
    auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(body.m_colliders.size()));
    const btTransform toBody = BodyPose(body).inverse();
    for (Collider* c : body.m_colliders)
        if (!c->m_isTrigger && c->m_shape)
            compound->addChildShape(toBody * ToBt(c->m_worldShape.position, c->m_worldShape.rotation), c->m_shape.get());

    btRigidBody& rb = *body.m_body;
    const bool inWorld = body.m_inWorld;
    // Re-inserting drops the pair algorithms that cached the old shape.
    if (rb.getBroadphaseHandle())
        m_bullet->world.removeRigidBody(&rb);
    rb.setCollisionShape(compound.get());
    body.m_compound = std::move(compound);
    if (inWorld)
    {
        const float mass = std::max(body.m_mass, 1e-4f);
        btVector3 inertia(0, 0, 0);
        if (body.m_compound->getNumChildShapes() > 0)
            body.m_compound->calculateLocalInertia(mass, inertia);
        else
            inertia.setValue(0.1f * mass, 0.1f * mass, 0.1f * mass);  // a solid ball of 0.5 m radius
        rb.setMassProps(mass, inertia);
        rb.updateInertiaTensor();
        m_bullet->world.addRigidBody(&rb, GROUP_DYNAMIC_BODY, MASK_DYNAMIC_BODY);
        body.ApplyMaterial();
    }
    body.m_compoundDirty = false;
}

void PhysicsWorld::AddBodyToWorld(Rigidbody& body)
{
    btRigidBody& rb = *body.m_body;
    for (Collider* c : body.m_colliders)
        SyncCollider(*c, false);
    const btTransform pose = BodyPose(body);
    rb.setCollisionFlags(rb.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
    rb.setWorldTransform(pose);
    rb.setInterpolationWorldTransform(pose);
    rb.setLinearVelocity(btVector3(0, 0, 0));
    rb.setAngularVelocity(btVector3(0, 0, 0));
    rb.setInterpolationLinearVelocity(btVector3(0, 0, 0));
    rb.setInterpolationAngularVelocity(btVector3(0, 0, 0));
    rb.clearForces();
    body.m_inWorld = true;
    RebuildCompound(body);  // computes the mass properties and adds the body
    rb.forceActivationState(ACTIVE_TAG);
    rb.setDeactivationTime(0);
    body.m_syncedVersion = body.transform().version();
    body.m_depth = Depth(body.transform());
    m_dynamicBodies.push_back(&body);
    // Write-back goes parents first so that children keep the pose Bullet gave them.
    std::stable_sort(m_dynamicBodies.begin(), m_dynamicBodies.end(),
                     [](const Rigidbody* a, const Rigidbody* b) { return a->m_depth < b->m_depth; });
    for (Collider* c : body.m_colliders)
        UpdateColliderFilter(*c);
}

void PhysicsWorld::RemoveBodyFromWorld(Rigidbody& body)
{
    btRigidBody& rb = *body.m_body;
    m_bullet->world.removeRigidBody(&rb);
    body.m_inWorld = false;
    rb.setCollisionFlags(rb.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    rb.setMassProps(0, btVector3(0, 0, 0));
    rb.setLinearVelocity(btVector3(0, 0, 0));
    rb.setAngularVelocity(btVector3(0, 0, 0));
    rb.setIslandTag(-1);
    m_dynamicBodies.erase(std::remove(m_dynamicBodies.begin(), m_dynamicBodies.end(), &body), m_dynamicBodies.end());
    for (Collider* c : body.m_colliders)
        UpdateColliderFilter(*c);
    for (Joint* j : m_joints)
        if (j->m_constraint && (j->m_builtBody == &body || j->m_builtConnected == &body))
            DestroyJoint(*j);
}

void PhysicsWorld::AddJoint(Joint& joint)
{
    if (joint.m_physics)
        return;
    joint.m_physics = this;
    joint.m_dirty = true;
    m_joints.push_back(&joint);
}

void PhysicsWorld::RemoveJoint(Joint& joint)
{
    if (joint.m_physics != this)
        return;
    DestroyJoint(joint);
    joint.m_physics = nullptr;
    m_joints.erase(std::remove(m_joints.begin(), m_joints.end(), &joint), m_joints.end());
}

void PhysicsWorld::DestroyJoint(Joint& joint)
{
    if (!joint.m_constraint)
        return;
    m_bullet->world.removeConstraint(joint.m_constraint.get());
    joint.m_constraint.reset();
    joint.m_builtBody = nullptr;
    joint.m_builtConnected = nullptr;
}

void PhysicsWorld::UpdateJoints()
{
    for (Joint* j : m_joints)
    {
        Rigidbody* own = j->GetComponent<Rigidbody>();
        if (own && own->m_physics != this)
            own = nullptr;
        Rigidbody* connected = j->m_connectedBody.Get();
        const bool connectedMissing = !j->m_connectedBody.Id().IsNone() && (!connected || connected->m_physics != this);
        // Only a simulated body needs the constraint; a kinematic partner is held as a fixed
        // point in the world where it stood when the joint was made.
        const bool want = j->isActiveAndEnabled() && own && own->m_inWorld && !connectedMissing;
        Rigidbody* partner = connected && connected->m_inWorld ? connected : nullptr;
        if (j->m_constraint && (!want || j->m_dirty || j->m_builtBody != own || j->m_builtConnected != partner))
            DestroyJoint(*j);
        if (want && !j->m_constraint)
            BuildJoint(*j);
    }
}

void PhysicsWorld::BuildJoint(Joint& joint)
{
    Rigidbody* own = joint.GetComponent<Rigidbody>();
    Rigidbody* connected = joint.m_connectedBody.Get();
    Rigidbody* partner = connected && connected->m_inWorld ? connected : nullptr;
    const Transform& t = joint.transform();
    const btTransform poseA = BodyPose(*own);
    // The joint frame: origin at the anchor, x along the joint axis.
    const Vector3 anchorWorld = t.TransformPoint(joint.m_anchor);
    Vector3 axisWorld = t.TransformDirection(joint.m_axis).normalized();
    if (axisWorld == Vector3::zero)
        axisWorld = t.right();
    const btVector3 x = ToBt(axisWorld);
    btVector3 y = x.cross(btVector3(0, 0, 1));
    if (y.length2() < 1e-6f)
        y = x.cross(btVector3(0, 1, 0));
    y.normalize();
    const btVector3 z = x.cross(y);
    const btMatrix3x3 basis(x.x(), y.x(), z.x(), x.y(), y.y(), z.y(), x.z(), y.z(), z.z());
    const btTransform frameWorld(basis, ToBt(anchorWorld));
    const btTransform frameA = poseA.inverse() * frameWorld;
    btRigidBody& rbB = partner ? *partner->m_body : btTypedConstraint::getFixedBody();
    const btTransform poseB = partner ? BodyPose(*partner) : btTransform::getIdentity();
    const btTransform frameB = poseB.inverse() * frameWorld;
    joint.m_constraint.reset(joint.CreateConstraint(*own->m_body, rbB, frameA, frameB));
    if (!joint.m_constraint)
        return;
    m_bullet->world.addConstraint(joint.m_constraint.get(), !joint.m_enableCollision);
    joint.m_builtBody = own;
    joint.m_builtConnected = partner;
    joint.m_dirty = false;
}

// ---- 3. Pushing transforms ----

bool PhysicsWorld::SyncCollider(Collider& c, bool force)
{
    Transform& t = c.transform();
    const uint64_t version = t.version();
    if (!force && !c.m_shapeDirty && version == c.m_syncedVersion)
        return false;
    if (c.m_physics == this && t.parent() != c.m_lastParent)
        AttachCollider(c);
    const WorldShape shape = c.ComputeWorldShape();
    if (c.m_shapeDirty || !c.m_shape || !shape.SameDimensions(c.m_worldShape))
    {
        auto fresh = MakeShape(shape);
        // A collider's shape kind never changes, so pair algorithms made for the old shape
        // still fit the new one; no pair clean-up (it would walk every pair) is needed.
        c.m_object->setCollisionShape(fresh.get());
        c.m_shape = std::move(fresh);
        if (c.m_body)
            c.m_body->m_compoundDirty = true;
    }
    c.m_worldShape = shape;
    c.m_object->setWorldTransform(ToBt(shape.position, shape.rotation));
    if (c.m_object->getBroadphaseHandle())
        m_bullet->world.updateSingleAabb(c.m_object.get());
    c.m_syncedVersion = version;
    c.m_shapeDirty = false;
    ++c.m_poseStamp;
    // A compound that shares a rebuilt shape must be rebuilt before Bullet touches it again.
    if (c.m_body && c.m_body->m_inWorld && c.m_body->m_compoundDirty)
        RebuildCompound(*c.m_body);
    return true;
}

uint64_t PhysicsWorld::ProbeTransformCounter()
{
    // Touching the private transform stamps it with the next value of the process-wide change
    // counter, so its version tells whether any transform changed since the previous probe.
    m_probe.SetLocalPosition(Vector3::zero);
    return m_probe.version();
}

void PhysicsWorld::SyncTransforms()
{
    const uint64_t now = ProbeTransformCounter();
    if (!m_forceSync && now == m_probeAtSync + 1)
    {
        m_probeAtSync = now;
        return;
    }
    for (size_t i = 0; i < m_colliders.size(); ++i)
        SyncCollider(*m_colliders[i], false);
    m_forceSync = false;
    m_probeAtSync = ProbeTransformCounter();
}

void PhysicsWorld::PushBodies()
{
    for (size_t i = 0; i < m_bodies.size(); ++i)
    {
        Rigidbody& body = *m_bodies[i];
        Transform& t = body.transform();
        if (body.m_movePosition || body.m_moveRotation)
        {
            const Vector3 p = body.m_movePosition ? *body.m_movePosition : body.position();
            const Quaternion q = body.m_moveRotation ? *body.m_moveRotation : body.rotation();
            body.m_movePosition.reset();
            body.m_moveRotation.reset();
            t.SetPositionAndRotation(p, q);
        }
        const uint64_t version = t.version();
        if (version != body.m_syncedVersion)
        {
            // A kinematic body follows its transform; a simulated one was moved by a script
            // and is placed there, keeping its velocity.
            const btTransform pose = ToBt(t.position(), t.rotation());
            body.m_body->setWorldTransform(pose);
            body.m_body->setInterpolationWorldTransform(pose);
            if (body.m_inWorld)
                body.m_body->activate(true);
            body.m_syncedVersion = version;
        }
        if (body.m_inWorld && body.m_compoundDirty)
            RebuildCompound(body);
    }
    for (size_t i = 0; i < m_colliders.size(); ++i)
        SyncCollider(*m_colliders[i], false);
    m_forceSync = false;
}

// ---- 4. The fixed step ----

void PhysicsWorld::ClampAngularVelocities()
{
    for (Rigidbody* body : m_dynamicBodies)
    {
        btRigidBody& rb = *body->m_body;
        const btVector3 w = rb.getAngularVelocity();
        const btScalar limit = std::max(0.0f, body->m_maxAngularVelocity);
        if (w.length2() > limit * limit)
            rb.setAngularVelocity(w * (limit / w.length()));
    }
}

void PhysicsWorld::OnFixedStep(double fixedDeltaTime)
{
    PushBodies();
    UpdateJoints();
    const btScalar dt = static_cast<btScalar>(fixedDeltaTime);
    // maxSubSteps 0: one step of exactly dt, no interpolation.
    m_bullet->world.stepSimulation(dt, 0, dt);
    ++m_stepCount;
    WriteBackBodies();
    FindTriggerContacts();
    DeliverTriggerContacts();
}

void PhysicsWorld::WriteBackBodies()
{
    for (Rigidbody* body : m_dynamicBodies)
    {
        const btRigidBody& rb = *body->m_body;
        if (!rb.isActive())
            continue;
        const btTransform& pose = rb.getWorldTransform();
        body->transform().SetPositionAndRotation(FromBt(pose.getOrigin()), FromBt(pose.getRotation()));
    }
    // Versions are read after every write: a parent's write moves its children's versions too.
    for (Rigidbody* body : m_dynamicBodies)
    {
        body->m_syncedVersion = body->transform().version();
        for (Collider* c : body->m_colliders)
            SyncCollider(*c, false);
    }
}

// ---- 5. Trigger contacts ----

void PhysicsWorld::OnPairAdded(const btCollisionObject* a, const btCollisionObject* b)
{
    Collider* ca = ColliderOf(a);
    Collider* cb = ColliderOf(b);
    if (!ca || !cb || (!ca->m_isTrigger && !cb->m_isTrigger))
        return;
    const uint64_t key = PairKey(*ca, *cb);
    if (m_pairIndex.count(key))
        return;
    m_pairIndex.emplace(key, static_cast<uint32_t>(m_pairs.size()));
    TriggerPair pair;
    pair.a = ca;
    pair.b = cb;
    m_pairs.push_back(pair);
}

void PhysicsWorld::OnPairRemoved(const btCollisionObject* a, const btCollisionObject* b)
{
    Collider* ca = ColliderOf(a);
    Collider* cb = ColliderOf(b);
    if (!ca || !cb)
        return;
    auto it = m_pairIndex.find(PairKey(*ca, *cb));
    if (it == m_pairIndex.end())
        return;
    const uint32_t index = it->second;
    m_pairIndex.erase(it);
    TriggerPair& pair = m_pairs[index];
    // The broadphase drops a pair when the boxes part: that is a real exit. A pair dropped
    // because a collider left the world ends silently.
    if (pair.touching && !ca->m_removing && !cb->m_removing)
        m_lostPairExits.push_back({pair.a, pair.b, ContactEvent::Exit});
    if (index + 1 != m_pairs.size())
    {
        m_pairs[index] = m_pairs.back();
        m_pairIndex[PairKey(*m_pairs[index].a, *m_pairs[index].b)] = index;
    }
    m_pairs.pop_back();
}

bool PhysicsWorld::Narrowphase(Collider& a, Collider& b)
{
    OverlapCallback result;
    m_bullet->world.contactPairTest(a.m_object.get(), b.m_object.get(), result);
    return result.overlapping;
}

void PhysicsWorld::FindTriggerContacts()
{
    // Appended, not swapped, so that the event list keeps its capacity from step to step.
    m_events.clear();
    m_events.insert(m_events.end(), m_lostPairExits.begin(), m_lostPairExits.end());
    m_lostPairExits.clear();
    for (TriggerPair& p : m_pairs)
    {
        Collider& a = *p.a;
        Collider& b = *p.b;
        const bool counts = (a.m_isTrigger || b.m_isTrigger) && (a.m_body || b.m_body) && a.m_body != b.m_body;
        bool now = false;
        if (counts)
        {
            // Pairs whose sides have not moved since the last test keep its result.
            if (p.stampA != a.m_poseStamp || p.stampB != b.m_poseStamp)
            {
                p.overlapping = Narrowphase(a, b);
                p.stampA = a.m_poseStamp;
                p.stampB = b.m_poseStamp;
            }
            now = p.overlapping;
        }
        if (now)
        {
            m_events.push_back({&a, &b, p.touching ? ContactEvent::Stay : ContactEvent::Enter});
            p.touching = true;
        }
        else if (p.touching)
        {
            m_events.push_back({&a, &b, ContactEvent::Exit});
            p.touching = false;
        }
    }
}

void PhysicsWorld::DeliverTriggerContacts()
{
    // Handlers may disable, destroy or move colliders; such changes reach m_pairs at once but
    // not this list, so each event re-checks that both sides are still in the world.
    std::vector<PendingEvent> events;
    events.swap(m_events);
    // Raw pointers are safe while no collider has left the world since the events were
    // gathered (a collider leaves before it is freed). After a removal, the rest of the list is
    // checked against the registered set first.
    const uint64_t removalsBefore = m_removals;
    std::vector<const Collider*> alive;
    const auto registered = [&](const Collider* c) {
        if (m_removals == removalsBefore)
            return true;
        if (alive.empty())
        {
            alive.assign(m_colliders.begin(), m_colliders.end());
            std::sort(alive.begin(), alive.end());
        }
        return std::binary_search(alive.begin(), alive.end(), c);
    };
    uint64_t seenRemovals = removalsBefore;
    for (const PendingEvent& e : events)
    {
        if (m_removals != seenRemovals)
        {
            alive.clear();  // rebuilt on demand after each new removal
            seenRemovals = m_removals;
        }
        if (!registered(e.a) || !registered(e.b))
            continue;
        Deliver(*e.a, *e.b, e.event);
        if (m_removals != seenRemovals)
        {
            alive.clear();
            seenRemovals = m_removals;
            if (!registered(e.a) || !registered(e.b))
                continue;
        }
        Deliver(*e.b, *e.a, e.event);
    }
    events.clear();
    m_events.swap(events);  // keep the capacity for the next step
}

void PhysicsWorld::Deliver(Collider& self, Collider& other, ContactEvent event)
{
    auto send = [&](GameObject& object) {
        const auto& components = object.components();
        // Indexes, not iterators: a handler may add components. Index 0 is the transform,
        // which has no trigger hooks.
        for (size_t i = 1; i < components.size(); ++i)
        {
            Component* c = components[i].get();
            if (c->IsDestroyed())
                continue;
            switch (event)
            {
            case ContactEvent::Enter:
                c->OnTriggerEnter(other);
                break;
            case ContactEvent::Stay:
                c->OnTriggerStay(other);
                break;
            case ContactEvent::Exit:
                c->OnTriggerExit(other);
                break;
            }
        }
    };
    GameObject& object = self.gameObject();
    Rigidbody* body = self.m_body;
    send(object);
    if (body && body->m_physics == this && &body->gameObject() != &object)
        send(body->gameObject());
}

// ---- 6. Ray casts ----
namespace
{
struct RayCollector final : btBroadphaseRayCallback
{
    Vector3 origin;
    Vector3 direction;
    float maxDistance = 0;
    unsigned layerMask = 0;
    bool hitTriggers = true;
    std::vector<RaycastHit>* all = nullptr;  // null: keep the nearest only
    RaycastHit nearest;
    bool any = false;

    bool process(const btBroadphaseProxy* proxy) override
    {
        const Collider* c = ColliderOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        if (!c)
            return true;  // a simulated body's compound: its colliders have proxies of their own
        if (!((layerMask >> c->gameObject().layer()) & 1u) || (c->isTrigger() && !hitTriggers))
            return true;
        const WorldShape& shape = c->syncedShape();
        const float limit = (!all && any) ? nearest.distance : maxDistance;
        float distance = 0;
        Vector3 normal;
        if (shape.Contains(origin) || !shape.Raycast(origin, direction, limit, distance, normal))
            return true;
        RaycastHit hit;
        hit.point = origin + direction * distance;
        hit.normal = normal;
        hit.distance = distance;
        hit.collider = const_cast<Collider*>(c);
        hit.rigidbody = c->attachedRigidbody();
        hit.transform = hit.rigidbody ? &hit.rigidbody->transform() : &c->transform();
        if (all)
            all->push_back(hit);
        else if (!any || distance < nearest.distance)
            nearest = hit;
        any = true;
        return true;
    }
};

bool PrepareRay(RayCollector& collector, const Ray& ray, float maxDistance, int layerMask, bool hitTriggers,
                btVector3& outFrom, btVector3& outTo)
{
    const Vector3 dir = ray.direction.normalized();
    if (dir == Vector3::zero || !(maxDistance >= 0))
        return false;
    collector.origin = ray.origin;
    collector.direction = dir;
    collector.maxDistance = maxDistance;
    collector.layerMask = static_cast<unsigned>(layerMask);
    collector.hitTriggers = hitTriggers;
    // The broadphase walk needs a finite segment; the exact tests use the real limit.
    constexpr float LONGEST_WALK = 1.0e5f;
    const float walk = std::min(maxDistance, LONGEST_WALK);
    outFrom = ToBt(ray.origin);
    outTo = ToBt(ray.origin + dir * walk);
    const btVector3 d = ToBt(dir);
    for (int i = 0; i < 3; ++i)
    {
        collector.m_rayDirectionInverse[i] = d[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / d[i];
        collector.m_signs[i] = collector.m_rayDirectionInverse[i] < 0 ? 1u : 0u;
    }
    collector.m_lambda_max = d.dot(outTo - outFrom);
    return true;
}
}  // namespace

bool PhysicsWorld::Raycast(const Ray& ray, RaycastHit& outHit, float maxDistance, int layerMask,
                           QueryTriggerInteraction triggers)
{
    SyncTransforms();
    RayCollector collector;
    btVector3 from, to;
    const bool hitTriggers = triggers == QueryTriggerInteraction::UseGlobal ? m_queriesHitTriggers
                                                                             : triggers == QueryTriggerInteraction::Collide;
    if (!PrepareRay(collector, ray, maxDistance, layerMask, hitTriggers, from, to))
        return false;
    m_bullet->broadphase.rayTest(from, to, collector);
    if (collector.any)
        outHit = collector.nearest;
    return collector.any;
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const Ray& ray, float maxDistance, int layerMask,
                                                 QueryTriggerInteraction triggers)
{
    SyncTransforms();
    std::vector<RaycastHit> hits;
    RayCollector collector;
    collector.all = &hits;
    btVector3 from, to;
    const bool hitTriggers = triggers == QueryTriggerInteraction::UseGlobal ? m_queriesHitTriggers
                                                                             : triggers == QueryTriggerInteraction::Collide;
    if (!PrepareRay(collector, ray, maxDistance, layerMask, hitTriggers, from, to))
        return hits;
    m_bullet->broadphase.rayTest(from, to, collector);
    std::stable_sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    return hits;
}

}  // namespace engine
