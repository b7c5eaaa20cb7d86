// Position, rotation and scale of a scene object, and the object hierarchy.
//
// Local values are stored; world values are derived from the parent's, so a change of a parent
// moves its children at once. A transform below a root keeps its world placement (an affine
// matrix, the rotation and the lossy scale) cached: a change marks the transform and its subtree
// stale (the walk down stops at a subtree already stale), and a read refreshes it from the
// parent's cache, so reading world values costs a parent-chain walk only once per change, not
// once per read. Roots read their local values directly. Every scene object has exactly one
// transform, its first component. Change numbers (version() and the static change accessors) belong to the
// transform's world: the static accessors read the current world's numbering.
#pragma once

#include <string_view>
#include <vector>

#include "engine/math/matrix4x4.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "engine/runtime/fwd.h"
#include "engine/scene/component.h"

namespace engine
{
// The change numbering of one world's transforms: a counter that gives every change a number
// above all earlier ones, the epochs of parent links and of the hierarchy, and the table of each
// transform's own change number by slot. Owned by its world (World::transformChanges()); a
// transform belongs to the numbering of the world it is attached to. Same thread as its world.
class TransformChanges
{
public:
    TransformChanges() = default;
    TransformChanges(const TransformChanges&) = delete;
    TransformChanges& operator=(const TransformChanges&) = delete;

    // The newest change number handed out to a transform of this world.
    uint64_t changeCounter() const { return m_counter; }
    // Every live transform's own change number at its versionSlot(). Moves when a transform is
    // made; slots are reused after a transform is gone.
    const uint64_t* versionTable() const { return m_versions.data(); }
    // Changes whenever a parent link changes or a transform goes.
    uint64_t parentEpoch() const { return m_parentEpoch; }
    // Changes whenever a parent link changes or a component is added or released.
    uint64_t hierarchyEpoch() const { return m_hierarchyEpoch; }
    void HierarchyChanged() { ++m_hierarchyEpoch; }
    void ParentLinksChanged() { ++m_parentEpoch; }
    // Transforms holding a slot here (0 once the world's objects and systems are gone).
    size_t liveTransforms() const { return m_versions.size() - m_free.size(); }

private:
    friend class Transform;
    uint64_t Next() { return ++m_counter; }
    uint32_t Acquire(uint64_t version);
    void Release(uint32_t slot);

    uint64_t m_counter = 1;
    uint64_t m_hierarchyEpoch = 1;
    uint64_t m_parentEpoch = 1;
    std::vector<uint64_t> m_versions;
    std::vector<uint32_t> m_free;
};

// Which frame a relative operation (Translate, Rotate) works in.
enum class Space
{
    World,
    Self
};

class Transform : public Component
{
public:
    Transform();
    ~Transform() override;

    // ---- Local values (relative to the parent) ----
    Vector3 localPosition() const { return m_localPosition; }
    void SetLocalPosition(const Vector3& p);
    Quaternion localRotation() const { return m_localRotation; }
    void SetLocalRotation(const Quaternion& q);
    Vector3 localScale() const { return m_localScale; }
    void SetLocalScale(const Vector3& s);
    Vector3 localEulerAngles() const;
    void SetLocalEulerAngles(const Vector3& degrees);

    // ---- World values ----
    Vector3 position() const;
    void SetPosition(const Vector3& p);
    Quaternion rotation() const;
    void SetRotation(const Quaternion& q);
    Vector3 eulerAngles() const;
    void SetEulerAngles(const Vector3& degrees);
    // World scale, ignoring any skew of rotated, non-uniformly scaled parents.
    Vector3 lossyScale() const;
    void SetPositionAndRotation(const Vector3& p, const Quaternion& q);

    // Axes in world space: rotation times (0,0,1), (1,0,0), (0,1,0).
    Vector3 forward() const;
    Vector3 right() const;
    Vector3 up() const;
    // Turns the object so that its forward axis points along `direction`.
    void SetForward(const Vector3& direction);

    Matrix4x4 localToWorldMatrix() const;
    Matrix4x4 worldToLocalMatrix() const;
    Vector3 TransformPoint(const Vector3& p) const;
    Vector3 InverseTransformPoint(const Vector3& p) const;
    Vector3 TransformDirection(const Vector3& d) const;
    Vector3 InverseTransformDirection(const Vector3& d) const;
    Vector3 TransformVector(const Vector3& v) const;
    Vector3 InverseTransformVector(const Vector3& v) const;

    void Translate(const Vector3& delta, Space relativeTo = Space::Self);
    void Rotate(const Vector3& eulerDegrees, Space relativeTo = Space::Self);
    void Rotate(const Vector3& axis, float angleDegrees, Space relativeTo = Space::Self);
    void RotateAround(const Vector3& point, const Vector3& axis, float angleDegrees);
    void LookAt(const Vector3& worldPoint, const Vector3& worldUp = Vector3::up);
    void LookAt(const Transform& target, const Vector3& worldUp = Vector3::up);

    // ---- Hierarchy ----
    Transform* parent() const { return m_parent; }
    // Reparents; with worldPositionStays the world placement is kept, else the local values are.
    // A parent of nullptr makes the object a root of its scene. Refuses cycles (error logged).
    void SetParent(Transform* parent, bool worldPositionStays = true);
    Transform* root();
    int childCount() const { return static_cast<int>(m_children.size()); }
    Transform* GetChild(int index) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    // Finds a descendant by a path of names separated by '/' ("Body/Head"); direct children only
    // for a single name.
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform& other) const;
    const std::vector<Transform*>& children() const { return m_children; }

    // Incremented on every change of this transform or of any parent; cheap change detection
    // for systems that mirror transforms (physics, rendering).
    uint64_t version() const;
    // The newest change number handed out to any transform of the current world: a cheap "has
    // anything moved since" test for systems that mirror transforms. 0 without a current world.
    static uint64_t changeCounter();
    // Starts fetching what version() reads of this transform (its change number and parent
    // link, kept side by side), for systems that check many transforms in a row.
    void PrefetchVersion() const
    {
        __builtin_prefetch(&m_version);
        __builtin_prefetch(&m_parent);
    }
    // Every live transform's own change number (not its parents'), side by side in one table at
    // versionSlot(), for systems that check many transforms of the current world in a row
    // without reading each one. The table moves when transforms are created; slots are reused
    // after a transform is gone. Null without a current world.
    static const uint64_t* versionTable();
    uint32_t versionSlot() const { return m_versionSlot; }
    // Changes whenever a transform's parent changes or a transform is destroyed in the current
    // world: parent chains (and version slots) remembered from the hierarchy are valid while it
    // stays. 0 without a current world.
    static uint64_t parentEpoch();
    // Changes whenever any parent link changes or a component is added or released anywhere in
    // the current world: links cached from the hierarchy (a rectangle's root canvas) are valid
    // while it stays. 0 without a current world.
    static uint64_t hierarchyEpoch();
    static void HierarchyChanged();
    // The numbering this transform belongs to: its world's, or null for a transform made while
    // no world was current and never attached to one.
    const TransformChanges* changes() const { return m_changes; }

protected:
    // Called after any change of local values or parent (for derived transforms).
    virtual void OnTransformChanged() {}

private:
    friend class GameObject;
    friend class World;
    // World placement below a root: a 3x4 affine matrix (columns: the local axes scaled, then
    // the position).
    struct Affine
    {
        Vector3 x, y, z, t;
        Vector3 Point(const Vector3& p) const { return x * p.x + y * p.y + z * p.z + t; }
        Vector3 Vector(const Vector3& v) const { return x * v.x + y * v.y + z * v.z; }
    };
    void MarkChanged();
    // Marks this transform's cached world placement and its subtree's stale.
    void MarkWorldStale();
    // The cached world placement of a transform with a parent, refreshed when stale.
    const Affine& WorldMatrix() const
    {
        if (m_worldStale)
            RefreshWorld();
        return m_world;
    }
    void RefreshWorld() const;
    void DetachFromParent();
    void ParentLinksChanged();
    // Moves this transform into `changes` (its world's numbering), with a fresh change number.
    void BindChanges(TransformChanges& changes);

    Vector3 m_localPosition = Vector3::zero;
    Quaternion m_localRotation = Quaternion::identity;
    Vector3 m_localScale = Vector3::one;
    Transform* m_parent = nullptr;
    // Cached world placement (valid while !m_worldStale; only kept for transforms with a parent).
    mutable Affine m_world{};
    mutable Quaternion m_worldRotation = Quaternion::identity;
    mutable Vector3 m_worldScale = Vector3::one;
    mutable bool m_worldStale = true;
    uint64_t m_version = 1;
    uint32_t m_versionSlot = 0;
    TransformChanges* m_changes = nullptr;
    std::vector<Transform*> m_children;
};

}  // namespace engine
