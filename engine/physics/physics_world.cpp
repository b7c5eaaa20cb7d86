// PhysicsWorld: registration, attachment of colliders to bodies, the fixed step, ray casts.
//
//   1. Construction and settings
//   2. Colliders: registration and attachment to bodies
//   3. Bodies and joints
//   4. Pushing transforms
//   5. The fixed step
//   6. Ray casts (nearest-first walk of the query tree)
#include "engine/physics/physics_world.h"

#include <algorithm>
#include <cmath>

#include "engine/debug/assert.h"
#include "engine/physics/collider.h"
#include "engine/physics/detail/bullet_bodies.h"
#include "engine/physics/detail/world_shape.h"
#include "engine/physics/joint.h"
#include "engine/physics/rigidbody.h"
#include "engine/runtime/world.h"
#include "engine/scene/game_object.h"

namespace engine
{
using namespace detail;

// ---- 1. Construction and settings ----

PhysicsWorld::PhysicsWorld(World& world)
    : WorldSystem(world),
      m_bullet(std::make_unique<BulletBodies>(*this, m_colliders)),
      m_sync(world.transformChanges()),
      m_contacts(world, m_colliders, m_tree, *m_bullet)
{
    m_bullet->SetGravity(m_gravity);
}

PhysicsWorld::~PhysicsWorld()
{
    // Components normally unregistered before the systems go; detach whatever is left so that no
    // component points at a dead world.
    while (!m_bullet->joints().empty())
        RemoveJoint(*m_bullet->joints().back());
    for (uint32_t slot = m_colliders.slotCount(); slot-- > 0;)
        if (m_colliders.IsCurrent(m_colliders.IdOf(slot)))
            RemoveCollider(*m_colliders.at(slot).collider);
    while (!m_bullet->bodies().empty())
        RemoveBody(*m_bullet->bodies().back());
}

btDiscreteDynamicsWorld& PhysicsWorld::bulletWorld()
{
    return m_bullet->world();
}

void PhysicsWorld::SetGravity(const Vector3& gravity)
{
    m_gravity = gravity;
    m_bullet->SetGravity(gravity);
}

size_t PhysicsWorld::dynamicBodyCount() const
{
    return m_bullet->simulatedBodies().size();
}

// ---- 2. Colliders ----

void PhysicsWorld::AddCollider(Collider& c)
{
    if (c.m_physics)
        return;
    c.m_physics = this;
    if (c.m_order == 0)
        c.m_order = m_nextOrder++;
    c.m_id = m_colliders.Add(c);
    const uint32_t slot = c.m_id.slot();
    ColliderRecord& record = m_colliders.at(slot);
    record.object = &c.gameObject();
    record.trigger = c.m_isTrigger;
    m_sync.Add(slot, c.transform());
    m_contacts.Add(slot, c, c.m_isTrigger);
    m_bullet->AddObject(slot, c);
    // Attached first, so that the first push already knows the collider's body.
    AttachCollider(slot);
    SyncCollider(slot, c.transform().version(), true);
    m_contacts.Insert(slot);
    UpdateBulletMembership(slot);
}

void PhysicsWorld::RemoveCollider(Collider& c)
{
    if (c.m_physics != this)
        return;
    const uint32_t slot = c.m_id.slot();
    DetachCollider(slot);
    m_contacts.Remove(slot);
    m_bullet->RemoveObject(slot);
    m_sync.Remove(slot);
    m_colliders.Remove(c.m_id);
    c.m_physics = nullptr;
    c.m_id = ColliderId{};
}

void PhysicsWorld::RefreshCollider(Collider& c)
{
    if (c.m_physics != this)
        return;
    const uint32_t slot = c.m_id.slot();
    // A changed trigger flag ends the collider's contacts silently, as leaving and re-entering
    // the world would; overlaps that still count start again with an Enter.
    m_colliders.at(slot).trigger = c.m_isTrigger;
    m_contacts.SetTrigger(slot, c.m_isTrigger);
    UpdateBulletMembership(slot);
    if (Rigidbody* body = m_colliders.at(slot).body)
        body->m_compoundDirty = true;
}

void PhysicsWorld::MarkShapeChanged(Collider& c)
{
    const uint32_t slot = c.m_id.slot();
    m_colliders.at(slot).shapeDirty = true;
    m_sync.MarkStale(slot);
}

void PhysicsWorld::UpdateBulletMembership(uint32_t slot)
{
    // Only solids that simulated bodies can hit belong in the dynamics world; a simulated body's
    // own solids are part of its compound, and triggers are handled by the query tree alone.
    const ColliderRecord& record = m_colliders.at(slot);
    const bool simulated = record.body && record.body->m_inWorld;
    const bool wanted = m_tree.Contains(slot) && !record.trigger && !simulated;
    m_bullet->SetInWorld(slot, wanted, record.body != nullptr);
}

void PhysicsWorld::AttachCollider(uint32_t slot)
{
    ColliderRecord& record = m_colliders.at(slot);
    Collider& c = *record.collider;
    // The nearest registered body on the collider's object or a parent.
    Rigidbody* nearest = nullptr;
    for (Transform* t = &c.transform(); t && !nearest; t = t->parent())
        for (const auto& component : t->gameObject().components())
            if (auto* body = dynamic_cast<Rigidbody*>(component.get()); body && body->m_physics == this)
            {
                nearest = body;
                break;
            }
    record.lastParent = c.transform().parent();
    if (nearest != record.body)
    {
        DetachCollider(slot);
        record.body = nearest;
        m_contacts.SetBody(slot, nearest);
        if (nearest)
        {
            nearest->m_colliders.push_back(&c);
            nearest->m_compoundDirty = true;
        }
    }
    UpdateBulletMembership(slot);
}

void PhysicsWorld::DetachCollider(uint32_t slot)
{
    ColliderRecord& record = m_colliders.at(slot);
    Rigidbody* body = record.body;
    if (!body)
        return;
    auto& list = body->m_colliders;
    list.erase(std::remove(list.begin(), list.end(), record.collider), list.end());
    record.body = nullptr;
    m_contacts.SetBody(slot, nullptr);
    body->m_compoundDirty = true;
    // The compound shares the collider's shape, which may be freed soon after: drop it now.
    if (body->m_inWorld)
        m_bullet->RebuildCompound(*body);
}

// ---- 3. Bodies and joints ----

void PhysicsWorld::AddBody(Rigidbody& body)
{
    if (body.m_physics)
        return;
    body.m_physics = this;
    m_bullet->AddBody(body);
    // Colliders below this body now belong to it, down to the next body.
    for (Collider* c : body.GetComponentsInChildren<Collider>())
        if (c->m_physics == this)
            AttachCollider(c->m_id.slot());
    UpdateBodyMode(body);
}

void PhysicsWorld::RemoveBody(Rigidbody& body)
{
    if (body.m_physics != this)
        return;
    m_bullet->ReleaseJointsOf(body);
    if (body.m_inWorld)
        StopSimulating(body);
    body.m_physics = nullptr;
    // Its colliders fall to the next body up, or become static.
    const std::vector<Collider*> colliders = body.m_colliders;
    for (Collider* c : colliders)
        AttachCollider(c->m_id.slot());
    body.m_colliders.clear();
    m_bullet->RemoveBody(body);
}

void PhysicsWorld::UpdateBodyMode(Rigidbody& body)
{
    const bool simulate = body.m_physics == this && !body.m_isKinematic;
    if (simulate && !body.m_inWorld)
        StartSimulating(body);
    else if (!simulate && body.m_inWorld)
        StopSimulating(body);
}

void PhysicsWorld::StartSimulating(Rigidbody& body)
{
    for (Collider* c : body.m_colliders)
        SyncCollider(c->m_id.slot(), c->transform().version(), false);
    m_bullet->StartSimulating(body);
    for (Collider* c : body.m_colliders)
        UpdateBulletMembership(c->m_id.slot());
}

void PhysicsWorld::StopSimulating(Rigidbody& body)
{
    m_bullet->StopSimulating(body);
    for (Collider* c : body.m_colliders)
        UpdateBulletMembership(c->m_id.slot());
    m_bullet->ReleaseJointsOf(body);
}

void PhysicsWorld::QueueMove(Rigidbody& body)
{
    m_bullet->QueueMove(body);
}

void PhysicsWorld::AddJoint(Joint& joint)
{
    if (joint.m_physics)
        return;
    joint.m_physics = this;
    m_bullet->AddJoint(joint);
}

void PhysicsWorld::RemoveJoint(Joint& joint)
{
    if (joint.m_physics != this)
        return;
    m_bullet->RemoveJoint(joint);
    joint.m_physics = nullptr;
}

// ---- 4. Pushing transforms ----

void PhysicsWorld::SyncCollider(uint32_t slot, uint64_t version, bool force)
{
    if (!force && version == m_sync.synced(slot))
        return;
    ColliderRecord& record = m_colliders.at(slot);
    Collider& c = *record.collider;
    if (c.transform().parent() != record.lastParent)
        AttachCollider(slot);
    const WorldShape shape = ColliderAccess::ShapeNow(c);
    const bool reshape = record.shapeDirty || !shape.SameDimensions(record.shape);
    m_contacts.Moved(slot, record.shape, shape);
    record.shape = shape;
    if (m_bullet->Place(slot, reshape) && record.body)
        record.body->m_compoundDirty = true;
    record.shapeDirty = false;
    m_sync.SetSynced(slot, version);
    // A compound that shares a rebuilt shape must be rebuilt before Bullet touches it again.
    if (record.body && record.body->m_inWorld && record.body->m_compoundDirty)
        m_bullet->RebuildCompound(*record.body);
}

void PhysicsWorld::SyncMovedColliders()
{
    // Colliders are synced in the sync list's order (the order in which moved ones are searched
    // for new pairs).
    m_sync.Pass([this](uint32_t slot, uint64_t version) { SyncCollider(slot, version, false); });
}

void PhysicsWorld::SyncTransforms()
{
    if (m_sync.NeedsPass())
        SyncMovedColliders();
}

// ---- 5. The fixed step ----

void PhysicsWorld::OnFixedStep(double fixedDeltaTime)
{
    m_bullet->PushBodies();
    SyncMovedColliders();
    m_bullet->UpdateJoints();
    m_bullet->Step(fixedDeltaTime);
    ++m_stepCount;
    m_bullet->WriteBack();
    // Versions are read after every write: a parent's write moves its children's versions too.
    for (Rigidbody* body : m_bullet->simulatedBodies())
    {
        body->m_syncedVersion = body->transform().version();
        for (Collider* c : body->m_colliders)
            SyncCollider(c->m_id.slot(), c->transform().version(), false);
    }
    m_contacts.Find();
    m_contacts.Deliver();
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

    // Layer and trigger filters, read from the record so that rejected colliders (personal-space
    // triggers on "Ignore Raycast") are never touched.
    bool Passes(const ColliderRecord& record) const
    {
        return ((layerMask >> record.object->layer()) & 1u) && (!record.trigger || hitTriggers);
    }
    // The exact hit of one collider within `limit`.
    bool Test(const ColliderRecord& record, float limit, RaycastHit& outHit) const
    {
        const WorldShape& shape = record.shape;
        float distance = 0;
        Vector3 normal;
        if (shape.Contains(origin) || !shape.Raycast(origin, direction, limit, distance, normal))
            return false;
        outHit.point = origin + direction * distance;
        outHit.normal = normal;
        outHit.distance = distance;
        outHit.collider = record.collider;
        outHit.rigidbody = record.body;
        outHit.transform = record.body ? &record.body->transform() : &record.collider->transform();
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
    uint32_t bestOrder = 0;
    // Boxes are walked nearest first and each hit lowers the walk's limit, so the search stops
    // at the first layer of colliders the ray meets instead of visiting everything behind it.
    // Of hits at the same distance the collider registered first wins, whatever the walk's order.
    m_tree.Ray(search.origin, search.direction, std::min(maxDistance, LONGEST_WALK),
               [&](uint32_t slot, float& ioLimit)
               {
                   const ColliderRecord& record = m_colliders.at(slot);
                   RaycastHit hit;
                   if (!search.Passes(record) || !search.Test(record, best, hit))
                       return;
                   const uint32_t order = record.collider->m_order;
                   if (any && (hit.distance > best || (hit.distance == best && order > bestOrder)))
                       return;
                   outHit = hit;
                   best = hit.distance;
                   bestOrder = order;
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
    m_tree.Ray(search.origin, search.direction, std::min(maxDistance, LONGEST_WALK),
               [&](uint32_t slot, float&)
               {
                   const ColliderRecord& record = m_colliders.at(slot);
                   RaycastHit hit;
                   if (search.Passes(record) && search.Test(record, search.maxDistance, hit))
                       hits.push_back(hit);
               });
    // Nearest first; at the same distance, in the order the colliders were registered.
    std::sort(hits.begin(), hits.end(),
              [](const RaycastHit& a, const RaycastHit& b)
              {
                  return a.distance < b.distance ||
                         (a.distance == b.distance && a.collider->m_order < b.collider->m_order);
              });
    return hits;
}

}  // namespace engine
