// PhysicsWorld: Bullet world ownership, registration, the fixed step, trigger contacts, queries.
//
//   1. Bullet context (dynamics world, query tree)
//   2. Registration of colliders, bodies and joints
//   3. Pushing transforms into Bullet
//   4. The fixed step and write-back
//   5. Trigger contacts: detail/trigger_pairs.cpp
//   6. Ray casts (nearest-first walk of the query tree)
#include "engine/physics/physics_world.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/collider.h"
#include "engine/physics/detail/bullet_context.h"
#include "engine/physics/detail/bullet_math.h"
#include "engine/physics/detail/query_tree.h"
#include "engine/physics/detail/shape_overlap.h"
#include "engine/physics/joint.h"
#include "engine/physics/rigidbody.h"
#include "engine/runtime/world.h"

namespace engine
{
using namespace detail;

// ---- 1. Bullet context: see detail/bullet_context.h ----

namespace
{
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
}  // namespace

PhysicsWorld::PhysicsWorld(World& world) : WorldSystem(world), m_bullet(std::make_unique<BulletContext>())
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
    return static_cast<size_t>(std::count_if(
        m_pairs.begin(), m_pairs.end(), [](const TriggerPair& p) { return p.a != NO_PROXY && p.touching; }));
}

// ---- 2. Registration ----

void PhysicsWorld::AddCollider(Collider& c)
{
    if (c.m_physics)
        return;
    c.m_physics = this;
    if (c.m_id == 0)
        c.m_id = m_nextColliderId++;
    c.m_slot = static_cast<uint32_t>(m_colliders.size());
    m_colliders.push_back(&c);
    m_sync.push_back({&c.transform(), 0});
    ReadChain(m_sync.back());
    if (!m_freeProxies.empty())
    {
        c.m_proxy = m_freeProxies.back();
        m_freeProxies.pop_back();
    }
    else
    {
        c.m_proxy = static_cast<uint32_t>(m_proxies.size());
        m_proxies.emplace_back();
        m_receivers.emplace_back();
        m_listening.emplace_back();
        m_cores.emplace_back();
        m_travel.emplace_back();
        m_pairLists.emplace_back();
    }
    m_proxies[c.m_proxy] = Proxy{};
    m_receivers[c.m_proxy] = Receivers{};
    m_listening[c.m_proxy] = 0;
    m_cores[c.m_proxy] = RoundCore{};
    m_travel[c.m_proxy] = 0;
    m_proxies[c.m_proxy].collider = &c;
    m_proxies[c.m_proxy].object = &c.gameObject();
    m_proxies[c.m_proxy].trigger = c.m_isTrigger;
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
    m_proxies[c.m_proxy] = Proxy{};
    m_receivers[c.m_proxy] = Receivers{};
    m_listening[c.m_proxy] = 0;
    m_freeProxies.push_back(c.m_proxy);
    c.m_proxy = UINT32_MAX;
    // The slot, not a search: unloading a level removes every collider.
    Collider* last = m_colliders.back();
    m_colliders[c.m_slot] = last;
    m_sync[c.m_slot] = m_sync.back();
    last->m_slot = c.m_slot;
    m_colliders.pop_back();
    m_sync.pop_back();
}

void PhysicsWorld::RefreshCollider(Collider& c)
{
    if (c.m_physics != this)
        return;
    // A changed trigger flag ends the collider's contacts silently, as leaving and re-entering
    // the world would; overlaps that still count start again with an Enter.
    DropPairs(c);
    m_proxies[c.m_proxy].trigger = c.m_isTrigger;
    UpdateBulletObject(c);
    QueuePairSearch(c);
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
    m_bullet->tree.Insert(c.m_proxy, m_proxies[c.m_proxy].box);
    c.m_inTree = true;
    UpdateBulletObject(c);
    QueuePairSearch(c);
}

void PhysicsWorld::RemoveColliderObject(Collider& c)
{
    // Contacts of a collider leaving the world end silently.
    DropPairs(c);
    UnqueuePairSearch(c);
    if (c.m_inTree)
    {
        m_bullet->tree.Remove(c.m_proxy);
        c.m_inTree = false;
    }
    if (c.m_object && c.m_object->getBroadphaseHandle())
    {
        UnmarkStaleBox(c);
        m_bullet->world.removeCollisionObject(c.m_object.get());
    }
}

void PhysicsWorld::UpdateBulletObject(Collider& c)
{
    if (!c.m_object)
        return;
    // Only solids that simulated bodies can hit belong in the dynamics world; a simulated body's
    // own solids are part of its compound, and triggers are handled by the query tree alone.
    const bool simulated = c.m_body && c.m_body->m_inWorld;
    const bool wanted = c.m_physics == this && c.m_inTree && !c.m_isTrigger && !simulated;
    c.m_object->setCollisionFlags(c.m_body ? btCollisionObject::CF_KINEMATIC_OBJECT
                                           : btCollisionObject::CF_STATIC_OBJECT);
    const bool inWorld = c.m_object->getBroadphaseHandle() != nullptr;
    if (wanted && !inWorld)
    {
        m_bullet->world.addCollisionObject(c.m_object.get(), GROUP_SOLID, MASK_SOLID);
        // Sleeping keeps Bullet from recomputing the box every step (SyncCollider does that when
        // the collider moves) and out of island bookkeeping.
        c.m_object->forceActivationState(ISLAND_SLEEPING);
    }
    else if (!wanted && inWorld)
    {
        UnmarkStaleBox(c);
        m_bullet->world.removeCollisionObject(c.m_object.get());
    }
}

void PhysicsWorld::UnmarkStaleBox(Collider& c)
{
    if (c.m_staleSlot == UINT32_MAX)
        return;
    Collider* last = m_staleBulletBoxes.back();
    m_staleBulletBoxes[c.m_staleSlot] = last;
    last->m_staleSlot = c.m_staleSlot;
    m_staleBulletBoxes.pop_back();
    c.m_staleSlot = UINT32_MAX;
}

void PhysicsWorld::RefreshStaleBoxes()
{
    for (Collider* c : m_staleBulletBoxes)
    {
        m_bullet->world.updateSingleAabb(c->m_object.get());
        c->m_staleSlot = UINT32_MAX;
    }
    m_staleBulletBoxes.clear();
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
        m_proxies[c.m_proxy].body = nearest;
        ForgetReceivers(c.m_proxy);
        if (nearest)
        {
            nearest->m_colliders.push_back(&c);
            nearest->m_compoundDirty = true;
        }
        // Which of its pairs count depends on the body.
        QueuePairSearch(c);
    }
    UpdateBulletObject(c);
}

void PhysicsWorld::DetachCollider(Collider& c)
{
    Rigidbody* body = c.m_body;
    if (!body)
        return;
    auto& list = body->m_colliders;
    list.erase(std::remove(list.begin(), list.end(), &c), list.end());
    c.m_body = nullptr;
    m_proxies[c.m_proxy].body = nullptr;
    ForgetReceivers(c.m_proxy);
    body->m_compoundDirty = true;
    QueuePairSearch(c);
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
    if (body.m_movePosition || body.m_moveRotation)
        m_movesPending = true;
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
            compound->addChildShape(toBody * ToBt(c->m_worldShape.position, c->m_worldShape.rotation),
                                    c->m_shape.get());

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
    // The body's proxy meets the solids' boxes as soon as it is added.
    RefreshStaleBoxes();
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
        UpdateBulletObject(*c);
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
    m_dynamicBodies.erase(std::remove(m_dynamicBodies.begin(), m_dynamicBodies.end(), &body),
                          m_dynamicBodies.end());
    for (Collider* c : body.m_colliders)
        UpdateBulletObject(*c);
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
        const bool connectedMissing =
            !j->m_connectedBody.Id().IsNone() && (!connected || connected->m_physics != this);
        // Only a simulated body needs the constraint; a kinematic partner is held as a fixed
        // point in the world where it stood when the joint was made.
        const bool want = j->isActiveAndEnabled() && own && own->m_inWorld && !connectedMissing;
        Rigidbody* partner = connected && connected->m_inWorld ? connected : nullptr;
        if (j->m_constraint &&
            (!want || j->m_dirty || j->m_builtBody != own || j->m_builtConnected != partner))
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
        auto fresh = MakeBulletShape(shape);
        // A collider's shape kind never changes, so pair algorithms made for the old shape
        // still fit the new one; no pair clean-up (it would walk every pair) is needed.
        c.m_object->setCollisionShape(fresh.get());
        c.m_shape = std::move(fresh);
        if (c.m_body)
            c.m_body->m_compoundDirty = true;
    }
    c.m_worldShape = shape;
    const RoundCore core = RoundCoreOf(shape);
    RoundCore& synced = m_cores[c.m_proxy];
    if (synced.round && core.round)
        m_travel[c.m_proxy] += RoundCoreMove(synced, core);
    synced = core;
    m_proxies[c.m_proxy].box = c.bounds();
    c.m_object->setWorldTransform(ToBt(shape.position, shape.rotation));
    if (c.m_object->getBroadphaseHandle())
    {
        if (!m_dynamicBodies.empty())
            m_bullet->world.updateSingleAabb(c.m_object.get());
        else if (c.m_staleSlot == UINT32_MAX)
        {
            c.m_staleSlot = static_cast<uint32_t>(m_staleBulletBoxes.size());
            m_staleBulletBoxes.push_back(&c);
        }
    }
    if (c.m_inTree)
    {
        // Pairs are kept while the fat volumes overlap, so only a leaf that outgrew its volume
        // needs a new search; otherwise its pairs just need the narrowphase again.
        if (m_bullet->tree.Update(c.m_proxy, m_proxies[c.m_proxy].box))
            QueuePairSearch(c);
        else
        {
            for (const uint32_t slot : m_pairLists[c.m_proxy])
                MarkPairDirty(slot);
        }
    }
    c.m_syncedVersion = version;
    c.m_shapeDirty = false;
    if (c.m_physics == this)
        m_sync[c.m_slot].synced = version;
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
    SyncMovedColliders();
    m_forceSync = false;
    m_probeAtSync = ProbeTransformCounter();
}

void PhysicsWorld::ReadChain(SyncEntry& entry)
{
    const Transform* t = entry.transform;
    entry.slot = t->versionSlot();
    const Transform* parent = t->parent();
    entry.parentSlot = !parent ? ROOT_CHAIN : parent->parent() ? LONG_CHAIN : parent->versionSlot();
}

void PhysicsWorld::SyncMovedColliders()
{
    // This loop visits every collider each step; the unchanged case reads one compact entry and
    // the change numbers of the collider's transform and parent from the transforms' version
    // table (longer chains read the transforms). Colliders are synced in list order (the order
    // in which moved ones are searched for new pairs).
    const size_t count = m_sync.size();
    if (m_chainEpoch != Transform::parentEpoch())
    {
        for (size_t i = 0; i < count; ++i)
        {
            if (i + 8 < count)
                m_sync[i + 8].transform->PrefetchVersion();
            ReadChain(m_sync[i]);
        }
        m_chainEpoch = Transform::parentEpoch();
    }
    const uint64_t* versions = Transform::versionTable();
    for (size_t i = 0; i < count; ++i)
    {
        const SyncEntry& e = m_sync[i];
        uint64_t version = 0;
        if (e.parentSlot == LONG_CHAIN)
            version = e.transform->version();
        else
            version = std::max(versions[e.slot], e.parentSlot == ROOT_CHAIN ? 0 : versions[e.parentSlot]);
        if (version != e.synced)
        {
            SyncCollider(*m_colliders[i], false);
            versions = Transform::versionTable();  // in case the sync made a transform
        }
    }
}

void PhysicsWorld::MarkShapeChanged(Collider& c)
{
    m_sync[c.m_slot].synced = 0;
}

void PhysicsWorld::PushBodies()
{
    // Only simulated bodies read their Bullet pose (a kinematic body's is set when it starts
    // being simulated), so without pending moves or compounds to rebuild the walk covers the
    // simulated bodies alone.
    const bool compoundDirty = std::any_of(m_dynamicBodies.begin(), m_dynamicBodies.end(),
                                           [](const Rigidbody* b) { return b->m_compoundDirty; });
    if (!m_movesPending && !compoundDirty)
    {
        for (Rigidbody* body : m_dynamicBodies)
        {
            const Transform& t = body->transform();
            const uint64_t version = t.version();
            if (version == body->m_syncedVersion)
                continue;
            const btTransform pose = ToBt(t.position(), t.rotation());
            body->m_body->setWorldTransform(pose);
            body->m_body->setInterpolationWorldTransform(pose);
            body->m_body->activate(true);
            body->m_syncedVersion = version;
        }
        SyncMovedColliders();
        m_forceSync = false;
        return;
    }
    m_movesPending = false;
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
    SyncMovedColliders();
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
    if (detail::NothingSimulated(m_bullet->world))
        detail::StepWithoutBodies(m_bullet->world);
    else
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

// ---- 6. Ray casts ----
namespace
{
struct RaySearch
{
    Vector3 origin;
    Vector3 direction;  // unit length
    float maxDistance = 0;
    unsigned layerMask = 0;
    bool hitTriggers = true;

    // Layer and trigger filters, read from the proxy so that rejected colliders (personal-space
    // triggers on "Ignore Raycast") are never touched.
    bool Passes(const GameObject& object, bool trigger) const
    {
        return ((layerMask >> object.layer()) & 1u) && (!trigger || hitTriggers);
    }
    // The exact hit of one collider within `limit`.
    bool Test(const Collider& c, float limit, RaycastHit& outHit) const
    {
        const WorldShape& shape = c.syncedShape();
        float distance = 0;
        Vector3 normal;
        if (shape.Contains(origin) || !shape.Raycast(origin, direction, limit, distance, normal))
            return false;
        outHit.point = origin + direction * distance;
        outHit.normal = normal;
        outHit.distance = distance;
        outHit.collider = const_cast<Collider*>(&c);
        outHit.rigidbody = c.attachedRigidbody();
        outHit.transform = outHit.rigidbody ? &outHit.rigidbody->transform() : &c.transform();
        return true;
    }
};

bool PrepareRay(RaySearch& search, const Ray& ray, float maxDistance, int layerMask, bool hitTriggers)
{
    const Vector3 dir = ray.direction.normalized();
    if (dir == Vector3::zero || !(maxDistance >= 0))
        return false;
    search.origin = ray.origin;
    search.direction = dir;
    search.maxDistance = maxDistance;
    search.layerMask = static_cast<unsigned>(layerMask);
    search.hitTriggers = hitTriggers;
    return true;
}

// The tree walk needs finite box tests; the exact tests use the real limit.
constexpr float LONGEST_WALK = 1.0e5f;
}  // namespace

bool PhysicsWorld::Raycast(const Ray& ray, RaycastHit& outHit, float maxDistance, int layerMask,
                           QueryTriggerInteraction triggers)
{
    SyncTransforms();
    RaySearch search;
    const bool hitTriggers = triggers == QueryTriggerInteraction::UseGlobal
                                 ? m_queriesHitTriggers
                                 : triggers == QueryTriggerInteraction::Collide;
    if (!PrepareRay(search, ray, maxDistance, layerMask, hitTriggers))
        return false;
    bool any = false;
    float best = maxDistance;
    // Boxes are walked nearest first and each hit lowers the walk's limit, so the search stops
    // at the first layer of colliders the ray meets instead of visiting everything behind it.
    // Of hits at the same distance the collider registered first wins, whatever the walk's order.
    m_bullet->tree.Ray(search.origin, search.direction, std::min(maxDistance, LONGEST_WALK),
                       [&](uint32_t proxy, float& ioLimit)
                       {
                           const Proxy& p = m_proxies[proxy];
                           RaycastHit hit;
                           if (!search.Passes(*p.object, p.trigger) || !search.Test(*p.collider, best, hit))
                               return;
                           if (any && (hit.distance > best ||
                                       (hit.distance == best && p.collider->m_id > outHit.collider->m_id)))
                               return;
                           outHit = hit;
                           best = hit.distance;
                           any = true;
                           ioLimit = std::min(ioLimit, best);
                       });
    return any;
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const Ray& ray, float maxDistance, int layerMask,
                                                 QueryTriggerInteraction triggers)
{
    SyncTransforms();
    std::vector<RaycastHit> hits;
    RaySearch search;
    const bool hitTriggers = triggers == QueryTriggerInteraction::UseGlobal
                                 ? m_queriesHitTriggers
                                 : triggers == QueryTriggerInteraction::Collide;
    if (!PrepareRay(search, ray, maxDistance, layerMask, hitTriggers))
        return hits;
    m_bullet->tree.Ray(
        search.origin, search.direction, std::min(maxDistance, LONGEST_WALK),
        [&](uint32_t proxy, float&)
        {
            const Proxy& p = m_proxies[proxy];
            RaycastHit hit;
            if (search.Passes(*p.object, p.trigger) && search.Test(*p.collider, search.maxDistance, hit))
                hits.push_back(hit);
        });
    // Nearest first; at the same distance, in the order the colliders were registered.
    std::sort(hits.begin(), hits.end(),
              [](const RaycastHit& a, const RaycastHit& b) {
                  return a.distance < b.distance ||
                         (a.distance == b.distance && a.collider->m_id < b.collider->m_id);
              });
    return hits;
}

}  // namespace engine
