/*
 * Stores each transform's placement relative to its parent and derives the world placement on
 * demand. Setters reduce to new local values followed by MarkChanged, which marks the cached world
 * values of the subtree stale and draws a new version number from the counter shared by the
 * world's transforms. Getters below a root refresh a stale cache through the parent first, while
 * roots answer straight from their local values. Reparenting rewrites the links, can recompute the
 * local values to hold the world placement, and then passes scene and active state on to the
 * object. Version slots and epochs let other code detect changes without visiting the transforms.
 */
#include "engine/scene/transform.h"

#include <algorithm>

#include "engine/debug/assert.h"
#include "engine/platform/log.h"
#include "engine/runtime/world.h"

namespace engine
{
uint32_t TransformChanges::Acquire(uint64_t version)
{
    // Released slots are reused, last one first, and the table grows only when none is free. With
    // slots 0 to 2 in use and 1 released, the next transform gets 1, not 3.
    if (m_free.empty())
    {
        m_versions.push_back(version);
        return static_cast<uint32_t>(m_versions.size() - 1);
    }
    const uint32_t slot = m_free.back();
    m_free.pop_back();
    m_versions[slot] = version;
    return slot;
}

void TransformChanges::Release(uint32_t slot)
{
    ENGINE_ASSERT(slot < m_versions.size(), "transform: version slot out of range");
    m_free.push_back(slot);
}

Transform::Transform()
{
    // One counter per world: a change anywhere in it gets a number above every earlier one, so
    // the maximum along a parent chain grows whenever anything on the chain changes
    // (reparenting included). A transform made while no world is current numbers its changes
    // alone until it is attached to a world.
    if (World* world = World::Current())
    {
        // Held as a plain pointer and used again in the destructor, so the world's change record
        // must outlive the transforms bound to it.
        m_changes = &world->transformChanges();
        m_versionSlot = m_changes->Acquire(m_version);
    }
}

Transform::~Transform()
{
    if (m_changes)
    {
        m_changes->Release(m_versionSlot);
        // The slot may now pass to an unrelated transform, so parent links noted by slot number
        // can't be relied on any more.
        m_changes->ParentLinksChanged();
    }
}

void Transform::BindChanges(TransformChanges& changes)
{
    if (m_changes == &changes)
        return;
    if (m_changes)
        m_changes->Release(m_versionSlot);
    m_changes = &changes;
    // Version numbers of two worlds can't be compared, so the transform takes a fresh one from the
    // new counter instead of carrying its old one over.
    m_version = changes.Next();
    m_versionSlot = changes.Acquire(m_version);
    changes.ParentLinksChanged();
}

void Transform::MarkChanged()
{
    MarkWorldStale();
    if (m_changes)
    {
        m_version = m_changes->Next();
        // The table entry repeats m_version for readers of the version table; the two must change
        // together.
        m_changes->m_versions[m_versionSlot] = m_version;
    }
    else
    {
        ++m_version;
    }
    // Comes last, so an override already sees the new version and a stale world cache.
    OnTransformChanged();
}

void Transform::MarkWorldStale()
{
    // A stale transform's subtree is stale already (a refresh goes through the parent first),
    // so the walk stops there: moving a root every step costs its subtree once per refresh.
    if (m_worldStale)
        return;
    m_worldStale = true;
    for (Transform* child : m_children)
        child->MarkWorldStale();
}

// Runs from const getters and writes only the cached world values. The formula expects a unit
// quaternion. A 90 degree turn about z has z = w = 0.7071, so zz = wz = 0.5 and the x axis becomes
// (1 - 1, 2 * 0.5, 0) = (0, 1, 0); a local x scale of 2 makes it (0, 2, 0).
void Transform::RefreshWorld() const
{
    // The local placement as a matrix: the rotation's axes, each scaled by the local scale.
    const Quaternion& q = m_localRotation;
    const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    const Affine local{Vector3(1.0f - 2.0f * (yy + zz), 2.0f * (xy + wz), 2.0f * (xz - wy)) * m_localScale.x,
                       Vector3(2.0f * (xy - wz), 1.0f - 2.0f * (xx + zz), 2.0f * (yz + wx)) * m_localScale.y,
                       Vector3(2.0f * (xz + wy), 2.0f * (yz - wx), 1.0f - 2.0f * (xx + yy)) * m_localScale.z,
                       m_localPosition};
    if (!m_parent)
    {
        m_world = local;
        m_worldRotation = m_localRotation;
        m_worldScale = m_localScale;
    }
    else
    {
        // Must come before the lines that read the parent's cached rotation and scale directly,
        // because this call is what brings the parent's cache up to date.
        const Affine& parent = m_parent->WorldMatrix();
        m_world = {parent.Vector(local.x), parent.Vector(local.y), parent.Vector(local.z),
                   parent.Point(local.t)};
        m_worldRotation = m_parent->m_worldRotation * m_localRotation;
        // Multiplied axis by axis, without regard to rotation. Under a parent scaled (2, 1, 1), a
        // child turned 90 degrees about z with scale 1 reports (2, 1, 1), although it is its y
        // axis that is stretched in the world.
        m_worldScale = Vector3::Scale(m_localScale, m_parent->m_worldScale);
    }
    m_worldStale = false;
}

namespace
{
// The static queries below go by the calling thread's current world, not by a particular
// transform, and yield null or 0 when there is none.
const TransformChanges* CurrentChanges()
{
    const World* world = World::Current();
    return world ? &world->transformChanges() : nullptr;
}
}  // namespace

const uint64_t* Transform::versionTable()
{
    const TransformChanges* changes = CurrentChanges();
    return changes ? changes->versionTable() : nullptr;
}

uint64_t Transform::parentEpoch()
{
    const TransformChanges* changes = CurrentChanges();
    return changes ? changes->parentEpoch() : 0;
}

void Transform::ParentLinksChanged()
{
    if (m_changes)
        m_changes->ParentLinksChanged();
}

uint64_t Transform::changeCounter()
{
    const TransformChanges* changes = CurrentChanges();
    return changes ? changes->changeCounter() : 0;
}

uint64_t Transform::hierarchyEpoch()
{
    const TransformChanges* changes = CurrentChanges();
    return changes ? changes->hierarchyEpoch() : 0;
}

void Transform::HierarchyChanged()
{
    if (World* world = World::Current())
        world->transformChanges().HierarchyChanged();
}

uint64_t Transform::version() const
{
    // The highest number on the chain stands for the latest change to it. With the root at 7 and
    // this transform at 12 the result is 12; if the root then moves and draws 13, the result is
    // 13.
    uint64_t v = m_version;
    for (const Transform* p = m_parent; p; p = p->m_parent)
        v = std::max(v, p->m_version);
    return v;
}

void Transform::SetLocalPosition(const Vector3& p)
{
    m_localPosition = p;
    MarkChanged();
}

void Transform::SetLocalRotation(const Quaternion& q)
{
    // Normalized here so that repeated Rotate calls don't let the length drift, which would add
    // scale to the matrix built in RefreshWorld.
    m_localRotation = Quaternion::Normalize(q);
    MarkChanged();
}

void Transform::SetLocalScale(const Vector3& s)
{
    m_localScale = s;
    MarkChanged();
}

Vector3 Transform::localEulerAngles() const
{
    return m_localRotation.eulerAngles();
}

void Transform::SetLocalEulerAngles(const Vector3& degrees)
{
    SetLocalRotation(Quaternion::Euler(degrees));
}

Matrix4x4 Transform::localToWorldMatrix() const
{
    if (!m_parent)
        return Matrix4x4::TRS(m_localPosition, m_localRotation, m_localScale);
    const Affine& w = WorldMatrix();
    Matrix4x4 m;
    // Axis columns end in 0 and the position column in 1, so translation affects points but not
    // directions.
    m.SetColumn(0, {w.x.x, w.x.y, w.x.z, 0.0f});
    m.SetColumn(1, {w.y.x, w.y.y, w.y.z, 0.0f});
    m.SetColumn(2, {w.z.x, w.z.y, w.z.z, 0.0f});
    m.SetColumn(3, {w.t.x, w.t.y, w.t.z, 1.0f});
    return m;
}

Matrix4x4 Transform::worldToLocalMatrix() const
{
    return localToWorldMatrix().inverse();
}

Vector3 Transform::position() const
{
    if (!m_parent)
        return m_localPosition;
    return m_parent->TransformPoint(m_localPosition);
}

void Transform::SetPosition(const Vector3& p)
{
    m_localPosition = m_parent ? m_parent->InverseTransformPoint(p) : p;
    MarkChanged();
}

Quaternion Transform::rotation() const
{
    if (!m_parent)
        return m_localRotation;
    if (m_worldStale)
        RefreshWorld();
    return m_worldRotation;
}

void Transform::SetRotation(const Quaternion& q)
{
    Quaternion n = Quaternion::Normalize(q);
    // World rotation is parent * local, so the parent's inverse goes on the left. With a parent at
    // 30 degrees about y and a wanted 90, the local turn is 60.
    m_localRotation = m_parent ? Quaternion::Normalize(Quaternion::Inverse(m_parent->rotation()) * n) : n;
    MarkChanged();
}

Vector3 Transform::eulerAngles() const
{
    return rotation().eulerAngles();
}

void Transform::SetEulerAngles(const Vector3& degrees)
{
    SetRotation(Quaternion::Euler(degrees));
}

Vector3 Transform::lossyScale() const
{
    if (!m_parent)
        return m_localScale;
    if (m_worldStale)
        RefreshWorld();
    return m_worldScale;
}

void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q)
{
    // The order doesn't matter, since neither value depends on the other, but each call marks a
    // change and so OnTransformChanged runs twice.
    SetPosition(p);
    SetRotation(q);
}

Vector3 Transform::forward() const
{
    return rotation() * Vector3::forward;
}

Vector3 Transform::right() const
{
    return rotation() * Vector3::right;
}

Vector3 Transform::up() const
{
    return rotation() * Vector3::up;
}

void Transform::SetForward(const Vector3& direction)
{
    SetRotation(Quaternion::LookRotation(direction));
}

Vector3 Transform::TransformPoint(const Vector3& p) const
{
    // A root applies its local placement as it is; below a root the cached world matrix does
    // the whole chain at once.
    if (!m_parent)
        return m_localRotation * Vector3::Scale(p, m_localScale) + m_localPosition;
    return WorldMatrix().Point(p);
}

Vector3 Transform::InverseTransformPoint(const Vector3& p) const
{
    // Recurses to the root first, then undoes position, rotation and scale at each level, the
    // reverse of TransformPoint. With position 10 and scale 2 on an axis, 14 gives (14 - 10) / 2 =
    // 2. An axis of zero scale gives 0 instead of a division by zero.
    Vector3 inParent = m_parent ? m_parent->InverseTransformPoint(p) : p;
    Vector3 v = Quaternion::Inverse(m_localRotation) * (inParent - m_localPosition);
    auto safeDiv = [](float a, float b) { return b == 0.0f ? 0.0f : a / b; };
    return {safeDiv(v.x, m_localScale.x), safeDiv(v.y, m_localScale.y), safeDiv(v.z, m_localScale.z)};
}

Vector3 Transform::TransformDirection(const Vector3& d) const
{
    // Rotation only: the length of d is kept and scale ignored, unlike TransformVector, which
    // applies scale too.
    return rotation() * d;
}

Vector3 Transform::InverseTransformDirection(const Vector3& d) const
{
    return Quaternion::Inverse(rotation()) * d;
}

Vector3 Transform::TransformVector(const Vector3& v) const
{
    if (!m_parent)
        return m_localRotation * Vector3::Scale(v, m_localScale);
    return WorldMatrix().Vector(v);
}

Vector3 Transform::InverseTransformVector(const Vector3& v) const
{
    Vector3 inParent = m_parent ? m_parent->InverseTransformVector(v) : v;
    Vector3 r = Quaternion::Inverse(m_localRotation) * inParent;
    auto safeDiv = [](float a, float b) { return b == 0.0f ? 0.0f : a / b; };
    return {safeDiv(r.x, m_localScale.x), safeDiv(r.y, m_localScale.y), safeDiv(r.z, m_localScale.z)};
}

void Transform::Translate(const Vector3& delta, Space relativeTo)
{
    if (relativeTo == Space::World)
        SetPosition(position() + delta);
    else
        SetPosition(position() + TransformDirection(delta));
}

void Transform::Rotate(const Vector3& eulerDegrees, Space relativeTo)
{
    Quaternion q = Quaternion::Euler(eulerDegrees);
    // Multiplying on the right turns about the transform's own axes, on the left about the
    // world's.
    if (relativeTo == Space::Self)
        SetLocalRotation(m_localRotation * q);
    else
        SetRotation(q * rotation());
}

void Transform::Rotate(const Vector3& axis, float angleDegrees, Space relativeTo)
{
    Quaternion q = Quaternion::AngleAxis(angleDegrees, axis);
    if (relativeTo == Space::Self)
        SetLocalRotation(m_localRotation * q);
    else
        SetRotation(q * rotation());
}

void Transform::RotateAround(const Vector3& point, const Vector3& axis, float angleDegrees)
{
    Quaternion q = Quaternion::AngleAxis(angleDegrees, axis);
    // The object swings around the point and turns by the same angle, so it keeps the same side
    // towards the point. For a point at the origin, position (1, 0, 0) and 90 degrees about z, it
    // ends at (0, 1, 0).
    Vector3 offset = position() - point;
    SetPosition(point + q * offset);
    SetRotation(q * rotation());
}

void Transform::LookAt(const Vector3& worldPoint, const Vector3& worldUp)
{
    Vector3 dir = worldPoint - position();
    // Closer than about 1e-6 units there is no usable direction, so the rotation is left alone;
    // the limit is compared with the squared length.
    if (dir.sqrMagnitude() < 1e-12f)
        return;
    SetRotation(Quaternion::LookRotation(dir, worldUp));
}

void Transform::LookAt(const Transform& target, const Vector3& worldUp)
{
    LookAt(target.position(), worldUp);
}

// ---- Hierarchy ----

void Transform::DetachFromParent()
{
    // Draws no new version number itself; SetParent does so through MarkChanged once the new link
    // is in place.
    if (!m_parent)
        return;
    auto& siblings = m_parent->m_children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    m_parent = nullptr;
    MarkWorldStale();
    ParentLinksChanged();
    if (m_changes)
        m_changes->HierarchyChanged();
}

void Transform::SetParent(Transform* parent, bool worldPositionStays)
{
    if (parent == m_parent)
        return;
    // The walk starts at the new parent itself, so parenting to oneself is refused as well. A
    // cycle would make the loops that follow m_parent, such as root and version, run forever.
    for (Transform* p = parent; p; p = p->m_parent)
        if (p == this)
        {
            Log::Error("transform '" + gameObject().name() + "': cannot be parented to its own descendant");
            return;
        }
    if (parent && parent->IsDestroyed())
        return;
    ENGINE_ASSERT(!parent || &parent->GetWorld() == &GetWorld(), "transform: parent from another world");
    // Read while the old parent is still linked; after the detach these getters would answer for a
    // root.
    const Vector3 worldPos = position();
    const Quaternion worldRot = rotation();
    const Vector3 worldScale = lossyScale();
    DetachFromParent();
    m_parent = parent;
    if (parent)
        parent->m_children.push_back(this);
    ParentLinksChanged();
    if (m_changes)
        m_changes->HierarchyChanged();
    // Without this the local values stay as they are and the object moves with its new parent's
    // frame. With it they are recomputed: world scale 3 under a parent of scale 2 becomes 1.5, and
    // a zero parent scale gives 0.
    if (worldPositionStays)
    {
        if (parent)
        {
            m_localPosition = parent->InverseTransformPoint(worldPos);
            m_localRotation = Quaternion::Normalize(Quaternion::Inverse(parent->rotation()) * worldRot);
            const Vector3 ps = parent->lossyScale();
            auto safeDiv = [](float a, float b) { return b == 0.0f ? 0.0f : a / b; };
            m_localScale = {safeDiv(worldScale.x, ps.x), safeDiv(worldScale.y, ps.y),
                            safeDiv(worldScale.z, ps.z)};
        }
        else
        {
            m_localPosition = worldPos;
            m_localRotation = worldRot;
            m_localScale = worldScale;
        }
    }
    // Needed even if the local values came out the same. A child at version 5 under a parent at 9
    // reports 9; once detached it would drop to 5, but the fresh number keeps version() rising.
    MarkChanged();
    GameObject& go = gameObject();
    World& world = GetWorld();
    // A child joins its parent's scene; a new root stays in the scene it was in.
    if (parent)
        world.SetSceneRecursive(&go, parent->gameObject().scene());
    if (!go.m_suspended)
    {
        const bool parentActive = !parent || parent->gameObject().activeInHierarchy();
        // Left to the end because it can run user callbacks, which must find links, placement and
        // scene already settled.
        go.SetActiveInHierarchy(go.activeSelf() && parentActive, true);
    }
}

Transform* Transform::root()
{
    Transform* t = this;
    while (t->m_parent)
        t = t->m_parent;
    return t;
}

Transform* Transform::GetChild(int index) const
{
    if (index < 0 || index >= childCount())
        return nullptr;
    return m_children[static_cast<size_t>(index)];
}

int Transform::GetSiblingIndex() const
{
    if (!m_parent)
    {
        // Roots: position among the roots of the scene, in creation order.
        World& w = GetWorld();
        auto roots = w.GetRootObjects(gameObject().scene());
        for (size_t i = 0; i < roots.size(); ++i)
            if (&roots[i]->transform() == this)
                return static_cast<int>(i);
        // Also the answer when the transform isn't found among the scene's roots.
        return 0;
    }
    auto& s = m_parent->m_children;
    return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::SetSiblingIndex(int index)
{
    if (!m_parent)
        return;
    auto& s = m_parent->m_children;
    s.erase(std::remove(s.begin(), s.end(), this), s.end());
    // The index counts positions with this transform already taken out. Moving the first of three
    // children to 2 leaves two, and inserting at 2 puts it last; an index of 9 is clamped to the
    // same place.
    const size_t at = static_cast<size_t>(std::clamp(index, 0, static_cast<int>(s.size())));
    s.insert(s.begin() + static_cast<std::ptrdiff_t>(at), this);
    MarkChanged();
}

void Transform::SetAsLastSibling()
{
    // The full count is one too high once this transform is taken out, and SetSiblingIndex clamps
    // it to the end.
    if (m_parent)
        SetSiblingIndex(static_cast<int>(m_parent->m_children.size()));
}

Transform* Transform::Find(std::string_view path) const
{
    const Transform* current = this;
    while (!path.empty())
    {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        // Empty parts are skipped, so doubled, leading or trailing slashes have no effect, and an
        // empty path returns this transform.
        if (part.empty())
            continue;
        const Transform* next = nullptr;
        for (Transform* child : current->m_children)
            if (child->gameObject().name() == part)
            {
                // The first child with the name is taken and the search doesn't come back to try a
                // later sibling of the same name, even if the rest of the path exists only there.
                next = child;
                break;
            }
        if (!next)
            return nullptr;
        current = next;
    }
    return const_cast<Transform*>(current);
}

bool Transform::IsChildOf(const Transform& other) const
{
    // Starts at this transform, so a transform counts as a child of itself.
    for (const Transform* t = this; t; t = t->m_parent)
        if (t == &other)
            return true;
    return false;
}

}  // namespace engine
