// The Bullet side of PhysicsWorld:
//
//   1. Collision objects of colliders
//   2. Rigid bodies: compounds, simulation on and off, pushes and write-back
//   3. Joints
//   4. The step
#include "engine/physics/detail/bullet_bodies.h"

#include <algorithm>
#include <cmath>

#include "engine/debug/assert.h"
#include "engine/physics/collider.h"
#include "engine/physics/joint.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/game_object.h"

namespace engine::detail
{
namespace
{
// Position and rotation only: the scale is already contained in the dimensions of the collider
// shapes.
btTransform BodyPose(const Rigidbody& body)
{
    const Transform& t = body.transform();
    return ToBt(t.position(), t.rotation());
}

// Counts the ancestors: 0 for a root, 1 for its child. StartSimulating sorts by it.
int Depth(const Transform& t)
{
    int depth = 0;
    for (const Transform* p = t.parent(); p; p = p->parent())
        ++depth;
    return depth;
}
}  // namespace

BulletBodies::BulletBodies(const PhysicsWorld& owner, ColliderTable& colliders)
    : m_owner(owner), m_colliders(colliders)
{
    btDiscreteDynamicsWorld& w = m_context.world;
    // Registered once to run before each Bullet tick and once after it, so the spin limit holds
    // for the velocities going into the solver and for those coming out. Bullet keeps `this`, so
    // the object must stay at its address.
    w.setInternalTickCallback(&BulletBodies::Tick, this, true);
    w.setInternalTickCallback(&BulletBodies::Tick, this, false);
}

BulletBodies::~BulletBodies()
{
    // PhysicsWorld removes every collider, body and joint first; the objects still listed here
    // are freed with their owners.
    ENGINE_ASSERT(m_joints.empty() && m_bodies.empty(), "physics torn down with bodies or joints registered");
}

void BulletBodies::SetGravity(const Vector3& gravity)
{
    // Bullet's setGravity also writes the new gravity into the active bodies of its world, so the
    // per-body settings are applied again after it, not before.
    m_context.world.setGravity(ToBt(gravity));
    for (Rigidbody* body : m_dynamicBodies)
        body->ApplyMaterial();
}

// ---- 1. Collision objects ----

void BulletBodies::AddObject(uint32_t slot, Collider& collider)
{
    // Growing the table may move its entries, so no reference to an Object may be kept across this
    // call. The collision object itself is on the heap and keeps the address that Bullet knows.
    if (slot >= m_objects.size())
        m_objects.resize(slot + 1);
    Object& o = m_objects[slot];
    ENGINE_ASSERT(!o.object, "collider slot already has a collision object");
    o.object = std::make_unique<btCollisionObject>();
    o.object->setUserPointer(&collider);
}

void BulletBodies::RemoveObject(uint32_t slot)
{
    ENGINE_ASSERT(slot < m_objects.size() && m_objects[slot].object, "collider slot has no collision object");
    Object& o = m_objects[slot];
    // A broadphase handle means that the object is in the Bullet world. The slot leaves the stale
    // list first, since RefreshStaleBoxes expects every slot it visits to be in the world.
    if (o.object->getBroadphaseHandle())
    {
        UnmarkStale(slot);
        m_context.world.removeCollisionObject(o.object.get());
    }
    // Frees the shape as well. A body's compound refers to it by raw pointer, so that compound has
    // to be rebuilt before Bullet reads it again.
    o = Object{};
}

void BulletBodies::SetInWorld(uint32_t slot, bool wanted, bool kinematic)
{
    Object& o = m_objects[slot];
    // The flags are replaced on each call, even when the object neither enters nor leaves the
    // world, so a repeated call with other arguments can switch between static and kinematic.
    o.object->setCollisionFlags(kinematic ? btCollisionObject::CF_KINEMATIC_OBJECT
                                          : btCollisionObject::CF_STATIC_OBJECT);
    const bool inWorld = o.object->getBroadphaseHandle() != nullptr;
    if (wanted && !inWorld)
    {
        m_context.world.addCollisionObject(o.object.get(), GROUP_SOLID, MASK_SOLID);
        // Sleeping keeps Bullet from recomputing the box every step (Place does that when the
        // collider moves) and out of island bookkeeping.
        o.object->forceActivationState(ISLAND_SLEEPING);
    }
    else if (!wanted && inWorld)
    {
        UnmarkStale(slot);
        m_context.world.removeCollisionObject(o.object.get());
    }
}

// Brings the collision object in line with the shape in the collider table, which must be up to
// date by then. Returns true when a new Bullet shape was made; a compound that still holds the old
// one must then be rebuilt.
bool BulletBodies::Place(uint32_t slot, bool reshape)
{
    Object& o = m_objects[slot];
    const WorldShape& shape = m_colliders.at(slot).shape;
    bool made = false;
    if (reshape || !o.shape)
    {
        auto fresh = MakeBulletShape(shape);
        // A collider's shape kind never changes, so pair algorithms made for the old shape
        // still fit the new one; no pair clean-up (it would walk every pair) is needed.
        o.object->setCollisionShape(fresh.get());
        // Comes after setCollisionShape because the assignment frees the old shape, which the
        // object would otherwise still point to.
        o.shape = std::move(fresh);
        made = true;
    }
    o.object->setWorldTransform(ToBt(shape.position, shape.rotation));
    if (o.object->getBroadphaseHandle())
    {
        // Only simulated bodies need the boxes kept current. While there are none, the slot is
        // just noted, so a collider moved a hundred times costs one box update when a body starts.
        if (!m_dynamicBodies.empty())
            m_context.world.updateSingleAabb(o.object.get());
        else
            MarkStale(slot);
    }
    return made;
}

// Tests the two shapes directly without going through broadphase pairs, so stale boxes do not
// affect the answer. Both slots need a shape from Place first.
bool BulletBodies::ContactTest(uint32_t slotA, uint32_t slotB)
{
    OverlapCallback result;
    m_context.world.contactPairTest(m_objects[slotA].object.get(), m_objects[slotB].object.get(), result);
    return result.overlapping;
}

// `staleIndex` is the slot's position in m_stale, or UINT32_MAX when it is not listed. It prevents
// double entries and lets UnmarkStale work without a search.
void BulletBodies::MarkStale(uint32_t slot)
{
    Object& o = m_objects[slot];
    if (o.staleIndex != UINT32_MAX)
        return;
    o.staleIndex = static_cast<uint32_t>(m_stale.size());
    m_stale.push_back(slot);
}

void BulletBodies::UnmarkStale(uint32_t slot)
{
    Object& o = m_objects[slot];
    if (o.staleIndex == UINT32_MAX)
        return;
    // Fills the gap with the last entry: taking slot 4 out of {4, 7, 9} leaves {9, 7}, and slot 9
    // now has index 0. The slot's own index is reset at the end because, when it is itself the
    // last entry, the lines before have just rewritten it.
    const uint32_t last = m_stale.back();
    m_stale[o.staleIndex] = last;
    m_objects[last].staleIndex = o.staleIndex;
    m_stale.pop_back();
    o.staleIndex = UINT32_MAX;
}

void BulletBodies::RefreshStaleBoxes()
{
    for (const uint32_t slot : m_stale)
    {
        m_context.world.updateSingleAabb(m_objects[slot].object.get());
        m_objects[slot].staleIndex = UINT32_MAX;
    }
    m_stale.clear();
}

// ---- 2. Rigid bodies ----

void BulletBodies::AddBody(Rigidbody& body)
{
    // The Bullet body lives as long as the component, across re-registrations.
    if (!body.m_body)
    {
        body.m_compound = std::make_unique<btCompoundShape>();
        // Mass 0 and an empty compound make a body that Bullet does not move; StartSimulating
        // supplies the real values. There is no motion state, so poses are copied by hand in
        // PushBodies and WriteBack.
        btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, body.m_compound.get());
        body.m_body = std::make_unique<btRigidBody>(info);
        body.m_body->setUserPointer(nullptr);
    }
    body.m_body->setCollisionFlags(body.m_body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    body.m_body->setWorldTransform(BodyPose(body));
    // Remembers which transform version Bullet has, so that PushBodies does not mistake it for a
    // later change.
    body.m_syncedVersion = body.transform().version();
    body.m_depth = Depth(body.transform());
    body.m_slot = m_bodies.size();
    m_bodies.push_back(&body);
    // A move requested while the body was not registered is still pending and is queued now.
    if (body.m_movePosition || body.m_moveRotation)
        QueueMove(body);
}

void BulletBodies::RemoveBody(Rigidbody& body)
{
    ENGINE_ASSERT(Holds(body), "removing a body that is not registered");
    ENGINE_ASSERT(!body.m_inWorld, "removing a body that is still simulated");
    // Constraints refer to the Bullet body, so they go before the body leaves the tables.
    ReleaseJointsOf(body);
    if (body.m_moveQueued)
    {
        m_moves.erase(std::find(m_moves.begin(), m_moves.end(), &body));
        body.m_moveQueued = false;
    }
    // The last body takes over the free slot: removing A from {A, B, C} leaves {C, B} with C in
    // slot 0. For the last body itself these lines change nothing before the pop.
    m_bodies[body.m_slot] = m_bodies.back();
    m_bodies[body.m_slot]->m_slot = body.m_slot;
    m_bodies.pop_back();
}

// The slot number is not cleared on removal, so it may be out of range or belong to another body;
// hence both tests.
bool BulletBodies::Holds(const Rigidbody& body) const
{
    return body.m_slot < m_bodies.size() && m_bodies[body.m_slot] == &body;
}

// The flag keeps a body in the queue once at most, which is why RemoveBody needs to erase a single
// entry.
void BulletBodies::QueueMove(Rigidbody& body)
{
    if (body.m_moveQueued)
        return;
    body.m_moveQueued = true;
    m_moves.push_back(&body);
}

void BulletBodies::RebuildCompound(Rigidbody& body)
{
    auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(body.m_colliders.size()));
    // Children are stored relative to the body: with no rotation, a body at x = 5 and a collider
    // at x = 7 give a child at x = 2. The collider table must therefore match the body's present
    // transform.
    const btTransform toBody = BodyPose(body).inverse();
    for (const Collider* c : body.m_colliders)
    {
        const uint32_t slot = c->id().slot();
        if (!c->isTrigger() && m_objects[slot].shape)
        {
            const WorldShape& shape = m_colliders.at(slot).shape;
            compound->addChildShape(toBody * ToBt(shape.position, shape.rotation),
                                    m_objects[slot].shape.get());
        }
    }

    btRigidBody& rb = *body.m_body;
    // Reads the flag rather than the broadphase handle, because StartSimulating sets it before the
    // body has been added and relies on this function to add it.
    const bool inWorld = body.m_inWorld;
    // Re-inserting drops the pair algorithms that cached the old shape.
    if (rb.getBroadphaseHandle())
        m_context.world.removeRigidBody(&rb);
    rb.setCollisionShape(compound.get());
    // The old compound is freed here, after the body has been pointed at the new one.
    body.m_compound = std::move(compound);
    if (inWorld)
    {
        // Bullet treats a mass of zero as a static body, so a simulated one gets a small minimum.
        const float mass = std::max(body.m_mass, 1e-4f);
        btVector3 inertia(0, 0, 0);
        if (body.m_compound->getNumChildShapes() > 0)
            body.m_compound->calculateLocalInertia(mass, inertia);
        else
            inertia.setValue(0.1f * mass, 0.1f * mass, 0.1f * mass);  // a solid ball of 0.5 m radius
        // Has to come before addRigidBody: a non-zero mass clears Bullet's static flag, and that
        // flag decides how the world handles the body being added.
        rb.setMassProps(mass, inertia);
        rb.updateInertiaTensor();
        m_context.world.addRigidBody(&rb, GROUP_DYNAMIC_BODY, MASK_DYNAMIC_BODY);
        // addRigidBody gives the body the world's gravity, so the body's own settings are applied
        // after it.
        body.ApplyMaterial();
    }
    body.m_compoundDirty = false;
}

void BulletBodies::StartSimulating(Rigidbody& body)
{
    btRigidBody& rb = *body.m_body;
    const btTransform pose = BodyPose(body);
    rb.setCollisionFlags(rb.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
    rb.setWorldTransform(pose);
    // The interpolation pose and velocities are set along with the real ones so that nothing from
    // an earlier simulation carries over. The body starts from rest.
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
    // A body that fell asleep in an earlier simulation would otherwise stay asleep, and WriteBack
    // skips sleeping bodies.
    rb.forceActivationState(ACTIVE_TAG);
    rb.setDeactivationTime(0);
    body.m_syncedVersion = body.transform().version();
    body.m_depth = Depth(body.transform());
    m_dynamicBodies.push_back(&body);
    // Write-back goes parents first so that children keep the pose Bullet gave them.
    std::stable_sort(m_dynamicBodies.begin(), m_dynamicBodies.end(),
                     [](const Rigidbody* a, const Rigidbody* b) { return a->m_depth < b->m_depth; });
}

void BulletBodies::StopSimulating(Rigidbody& body)
{
    btRigidBody& rb = *body.m_body;
    m_context.world.removeRigidBody(&rb);
    // Constraints are not touched here. UpdateJoints sees the cleared flag and destroys or
    // rebuilds them, so it has to run before the next step.
    body.m_inWorld = false;
    rb.setCollisionFlags(rb.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    rb.setMassProps(0, btVector3(0, 0, 0));
    rb.setLinearVelocity(btVector3(0, 0, 0));
    rb.setAngularVelocity(btVector3(0, 0, 0));
    rb.setIslandTag(-1);
    // std::remove keeps the order of the remaining bodies, so the list stays sorted by depth
    // without another sort.
    m_dynamicBodies.erase(std::remove(m_dynamicBodies.begin(), m_dynamicBodies.end(), &body),
                          m_dynamicBodies.end());
}

void BulletBodies::ApplyMove(Rigidbody& body)
{
    Transform& t = body.transform();
    // A request for only one of the two keeps the current value of the other. The move changes
    // only the transform; for a simulated body, the push that follows in PushBodies carries it to
    // Bullet.
    const Vector3 p = body.m_movePosition ? *body.m_movePosition : body.position();
    const Quaternion q = body.m_moveRotation ? *body.m_moveRotation : body.rotation();
    body.m_movePosition.reset();
    body.m_moveRotation.reset();
    t.SetPositionAndRotation(p, q);
}

void BulletBodies::PushBodies()
{
    const bool compoundDirty = std::any_of(m_dynamicBodies.begin(), m_dynamicBodies.end(),
                                           [](const Rigidbody* b) { return b->m_compoundDirty; });
    const auto push = [](Rigidbody& body)
    {
        // A simulated body moved by a script is placed there, keeping its velocity.
        const Transform& t = body.transform();
        const uint64_t version = t.version();
        if (version == body.m_syncedVersion)
            return;
        const btTransform pose = ToBt(t.position(), t.rotation());
        body.m_body->setWorldTransform(pose);
        body.m_body->setInterpolationWorldTransform(pose);
        // Wakes the body, which might otherwise stay asleep at its new place.
        body.m_body->activate(true);
        body.m_syncedVersion = version;
    };
    // The usual case: with no moves and no changed compounds, the order of visits does not matter
    // and neither a list nor a sort is needed.
    if (m_moves.empty() && !compoundDirty)
    {
        for (Rigidbody* body : m_dynamicBodies)
            push(*body);
        return;
    }
    // The bodies with something to do, visited in registration order: a move of a parent body
    // must come where it always did relative to its children's.
    std::vector<Rigidbody*> visit;
    // Leaves m_moves empty, so a move queued during the visit goes into a separate list and cannot
    // disturb the loop.
    visit.swap(m_moves);
    // Queued bodies are in the list already; skipping them here keeps each body to one visit.
    for (Rigidbody* body : m_dynamicBodies)
        if (!body->m_moveQueued)
            visit.push_back(body);
    std::sort(visit.begin(), visit.end(),
              [](const Rigidbody* a, const Rigidbody* b) { return a->m_slot < b->m_slot; });
    for (Rigidbody* body : visit)
    {
        // Cleared before the move is applied, so that a new request made from then on can be
        // queued again.
        body->m_moveQueued = false;
        if (body->m_movePosition || body->m_moveRotation)
            ApplyMove(*body);
        if (!body->m_inWorld)
            continue;
        // The pose goes first because RebuildCompound puts the body back into the world, where its
        // box is computed from that pose.
        push(*body);
        if (body->m_compoundDirty)
            RebuildCompound(*body);
    }
    visit.clear();
    if (m_moves.empty())
        m_moves.swap(visit);  // keeps the capacity
}

void BulletBodies::WriteBack()
{
    for (Rigidbody* body : m_dynamicBodies)
    {
        const btRigidBody& rb = *body->m_body;
        // A sleeping body has not moved, so its transform is left untouched.
        if (!rb.isActive())
            continue;
        const btTransform& pose = rb.getWorldTransform();
        body->transform().SetPositionAndRotation(FromBt(pose.getOrigin()), FromBt(pose.getRotation()));
    }
}

void BulletBodies::ClampAngularVelocities()
{
    for (Rigidbody* body : m_dynamicBodies)
    {
        btRigidBody& rb = *body->m_body;
        const btVector3 w = rb.getAngularVelocity();
        const btScalar limit = std::max(0.0f, body->m_maxAngularVelocity);
        // Scales the whole vector, which keeps the axis of rotation: (0, 0, 20) with a limit of 7
        // becomes (0, 0, 7). A body at rest never passes the test, so the division cannot be by
        // zero.
        if (w.length2() > limit * limit)
            rb.setAngularVelocity(w * (limit / w.length()));
    }
}

// Bullet takes a plain function pointer, so this is static and finds its object through the user
// info set in the constructor.
void BulletBodies::Tick(btDynamicsWorld* world, btScalar)
{
    static_cast<BulletBodies*>(world->getWorldUserInfo())->ClampAngularVelocities();
}

// ---- 3. Joints ----

void BulletBodies::AddJoint(Joint& joint)
{
    // No constraint is made yet; UpdateJoints builds it once the bodies allow it.
    joint.m_dirty = true;
    m_joints.push_back(&joint);
}

void BulletBodies::RemoveJoint(Joint& joint)
{
    DestroyJoint(joint);
    const auto it = std::find(m_joints.begin(), m_joints.end(), &joint);
    ENGINE_ASSERT(it != m_joints.end(), "removing a joint that is not registered");
    m_joints.erase(it);
}

void BulletBodies::DestroyJoint(Joint& joint)
{
    if (!joint.m_constraint)
        return;
    // Taken out of the Bullet world before being freed, as the world holds only a raw pointer.
    m_context.world.removeConstraint(joint.m_constraint.get());
    joint.m_constraint.reset();
    joint.m_builtBody = nullptr;
    joint.m_builtConnected = nullptr;
}

void BulletBodies::ReleaseJointsOf(const Rigidbody& body)
{
    // Compares the bodies the constraint was built with, not the joint's current setting, which
    // may have changed since. The joints stay listed, so UpdateJoints can build them again.
    for (Joint* j : m_joints)
        if (j->m_constraint && (j->m_builtBody == &body || j->m_builtConnected == &body))
            DestroyJoint(*j);
}

// Compares each joint's constraint with what its bodies call for now, and destroys or builds it to
// match. A constraint that no longer fits is replaced within the same pass.
void BulletBodies::UpdateJoints()
{
    for (Joint* j : m_joints)
    {
        Rigidbody* own = j->GetComponent<Rigidbody>();
        if (own && own->m_physics != &m_owner)
            own = nullptr;
        Rigidbody* connected = j->m_connectedBody.Get();
        // A joint with no connected body is tied to the world, but one whose connected body is set
        // and cannot be found here gets no constraint at all.
        const bool connectedMissing =
            !j->m_connectedBody.Id().IsNone() && (!connected || connected->m_physics != &m_owner);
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

void BulletBodies::BuildJoint(Joint& joint)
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
    // Any direction across the axis will do for y. For an axis along z the first cross product
    // vanishes, so the second uses the y axis instead. An axis of (1, 0, 0) gives y = (0, -1, 0)
    // and z = (0, 0, -1).
    btVector3 y = x.cross(btVector3(0, 0, 1));
    if (y.length2() < 1e-6f)
        y = x.cross(btVector3(0, 1, 0));
    y.normalize();
    const btVector3 z = x.cross(y);
    // The constructor takes the matrix row by row, so this order makes the three axes its columns.
    const btMatrix3x3 basis(x.x(), y.x(), z.x(), x.y(), y.y(), z.y(), x.z(), y.z(), z.z());
    const btTransform frameWorld(basis, ToBt(anchorWorld));
    // Both frames describe the same world frame, each seen from its own body, so the joint starts
    // out with no error to correct. Without a partner the second frame is the world frame itself.
    const btTransform frameA = poseA.inverse() * frameWorld;
    btRigidBody& rbB = partner ? *partner->m_body : btTypedConstraint::getFixedBody();
    const btTransform poseB = partner ? BodyPose(*partner) : btTransform::getIdentity();
    const btTransform frameB = poseB.inverse() * frameWorld;
    joint.m_constraint.reset(joint.CreateConstraint(*own->m_body, rbB, frameA, frameB));
    // With no constraint made, the joint stays dirty and the next UpdateJoints tries again.
    if (!joint.m_constraint)
        return;
    // Bullet's second argument turns collisions between the linked bodies off, hence the negation.
    m_context.world.addConstraint(joint.m_constraint.get(), !joint.m_enableCollision);
    joint.m_builtBody = own;
    joint.m_builtConnected = partner;
    joint.m_dirty = false;
}

// ---- 4. The step ----

void BulletBodies::Step(double dt)
{
    // Only Bullet's own state advances here: transforms get in through PushBodies and come back
    // out through WriteBack.
    const btScalar step = static_cast<btScalar>(dt);
    // maxSubSteps 0: one step of exactly dt, no interpolation.
    if (NothingSimulated(m_context.world))
        StepWithoutBodies(m_context.world);
    else
        m_context.world.stepSimulation(step, 0, step);
}
}  // namespace engine::detail
