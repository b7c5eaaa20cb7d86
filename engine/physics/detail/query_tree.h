// The query tree: a dynamic AABB tree holding one leaf per registered collider (identified by
// its proxy index), for trigger pair searches and ray casts. Private to engine/physics.
//
// It is separate from the dynamics world's broadphase on purpose: the dynamics world then holds
// only what takes part in the simulation, so its per-step pair walk and island bookkeeping do
// not see the thousands of trigger overlaps of a standing crowd, and removing a collider costs
// its own pairs instead of a walk over every pair in the world. Leaves hold fattened boxes so
// that small moves do not restructure the tree; callers re-test the exact boxes.
//
// Nodes live in one array and each holds the boxes of both its children, so a walk reads one
// cache line per node it enters. Rebuild() lays the nodes out depth first, which puts every
// subtree (and so the neighbourhood of a search) in one stretch of memory; moves in between
// reuse freed nodes. Which leaves a search or a ray finds does not depend on the tree's shape;
// the order in which they are found does.
// Main thread only; not copyable.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/debug/assert.h"
#include "engine/physics/bounds.h"

namespace engine::detail
{
class QueryTree
{
public:
    QueryTree() = default;
    QueryTree(const QueryTree&) = delete;
    QueryTree& operator=(const QueryTree&) = delete;

    // Adds the leaf of `proxy` (which must not be in the tree) around `box`.
    void Insert(uint32_t proxy, const Bounds& box);
    // Moves the leaf of `proxy` (which must be in the tree) to `box`. The tree only changes when
    // the box left the leaf's fat volume: then the leaf gets a new fat volume, with room to move,
    // and the call returns true.
    bool Update(uint32_t proxy, const Bounds& box);
    // Removes the leaf of `proxy`, which must be in the tree.
    void Remove(uint32_t proxy);
    bool Contains(uint32_t proxy) const
    {
        return proxy < m_leaves.size() && m_leaves[proxy].parent != ABSENT;
    }
    // The fat volume of `proxy`'s leaf, which holds the box it was last given.
    void GetVolume(uint32_t proxy, Vector3& outMin, Vector3& outMax) const
    {
        ENGINE_ASSERT(Contains(proxy), "query tree: no leaf for this proxy");
        const Box& b = m_leaves[proxy].volume;
        outMin = {b.lo[0], b.lo[1], b.lo[2]};
        outMax = {b.hi[0], b.hi[1], b.hi[2]};
    }
    size_t leafCount() const { return m_leafCount; }
    // Leaves added, and leaves added, removed or moved, since the last rebuild.
    size_t insertsSinceRebuild() const { return m_inserts; }
    size_t changesSinceRebuild() const { return m_changes; }
    // Rebuilds the whole tree top-down from its leaves, nodes in depth-first order. O(n log n).
    void Rebuild();

    // Calls visit(proxy) for every leaf whose fat volume overlaps that of `proxy`'s leaf (itself
    // too; `proxy` must be in the tree), in the tree's order.
    template <class Visit>
    void Query(uint32_t proxy, Visit&& visit)
    {
        Collect(proxy);
        for (const uint32_t found : m_found)
            visit(found);
    }

    // Walks the leaves a ray of unit `direction` crosses within [0, ioLimit], nearest boxes
    // first (ties in the tree's order). visit(proxy, float& ioLimit) may lower the limit (a
    // nearest-hit search does when it finds a hit), which prunes every box entered beyond it;
    // boxes entered exactly at the limit are still visited.
    template <class Visit>
    void Ray(const Vector3& origin, const Vector3& direction, float limit, Visit&& visit);

    // The slab test of Ray: `inverse` holds the per-axis inverse of the direction (RayInverse:
    // a zero component stands for an infinite slope); true, with the entry distance, when the
    // ray enters the box lo/hi (axis i at lo[i * stride]) within [0, limit].
    static void RayInverse(const Vector3& direction, float outInverse[3])
    {
        for (int i = 0; i < 3; ++i)
            outInverse[i] = direction[i] == 0.0f ? 1e18f : 1.0f / direction[i];
    }
    static bool RayEnters(const float* lo, const float* hi, size_t stride, const float* origin,
                          const float* inverse, float limit, float& outT)
    {
        float t0 = 0, t1 = limit;
        for (size_t i = 0; i < 3; ++i)
        {
            float a = (lo[i * stride] - origin[i]) * inverse[i];
            float b = (hi[i * stride] - origin[i]) * inverse[i];
            if (a > b)
                std::swap(a, b);
            t0 = std::max(t0, a);
            t1 = std::min(t1, b);
            if (t0 > t1)
                return false;
        }
        outT = t0;
        return true;
    }

private:
    struct Box
    {
        float lo[3];
        float hi[3];
    };
    // A child reference: a node index, or LEAF | proxy.
    static constexpr uint32_t LEAF = 0x80000000u;
    static constexpr uint32_t NONE = UINT32_MAX;
    static constexpr uint32_t ABSENT = UINT32_MAX;   // Leaf::parent of a proxy not in the tree
    static constexpr uint32_t TOP = UINT32_MAX - 1;  // Leaf::parent / Node::parent of the root

    // One cache line: both children's boxes, per axis, so a walk tests them from this line alone.
    struct alignas(64) Node
    {
        float lo[3][2];
        float hi[3][2];
        uint32_t child[2];
        uint32_t parent;
        uint32_t side;  // which child of the parent this node is
    };
    struct Leaf
    {
        Box volume;
        uint32_t parent = ABSENT;
        uint32_t side = 0;
    };

    // Slack around every leaf, so that rounding in a shape's box never hides part of the shape
    // from a ray; and the extra room a moved leaf gets, so that walking characters restructure
    // the tree (and search for new pairs) every few steps instead of every step.
    static constexpr float SLACK = 1e-3f;
    static constexpr float MOVE_MARGIN = 0.25f;

    static Box Fat(const Bounds& box);
    static bool Overlap(const Node& n, int side, const Box& b)
    {
        // Without early outs: in a tree walk each answer is a coin toss.
        return static_cast<bool>(
            static_cast<int>(n.lo[0][side] <= b.hi[0]) & static_cast<int>(n.hi[0][side] >= b.lo[0]) &
            static_cast<int>(n.lo[1][side] <= b.hi[1]) & static_cast<int>(n.hi[1][side] >= b.lo[1]) &
            static_cast<int>(n.lo[2][side] <= b.hi[2]) & static_cast<int>(n.hi[2][side] >= b.lo[2]));
    }
    static bool Overlap(const Box& a, const Box& b)
    {
        return a.lo[0] <= b.hi[0] && a.hi[0] >= b.lo[0] && a.lo[1] <= b.hi[1] && a.hi[1] >= b.lo[1] &&
               a.lo[2] <= b.hi[2] && a.hi[2] >= b.lo[2];
    }
    static Box ChildBox(const Node& n, int side)
    {
        return {{n.lo[0][side], n.lo[1][side], n.lo[2][side]}, {n.hi[0][side], n.hi[1][side], n.hi[2][side]}};
    }
    static void SetChildBox(Node& n, uint32_t side, const Box& b)
    {
        for (int i = 0; i < 3; ++i)
        {
            n.lo[i][side] = b.lo[i];
            n.hi[i][side] = b.hi[i];
        }
    }
    static Box NodeBox(const Node& n);
    static float HalfArea(const Box& b);

    uint32_t NewNode();
    void Link(uint32_t parent, uint32_t side, uint32_t child, const Box& box);
    void InsertLeaf(uint32_t proxy);
    void RemoveLeaf(uint32_t proxy);
    uint32_t Build(uint32_t* first, uint32_t* last, uint32_t parent, uint32_t side);
    uint32_t Split(uint32_t* first, uint32_t* middle, uint32_t* last, uint32_t parent, uint32_t side);
    void Collect(uint32_t proxy);

    std::vector<Node> m_nodes;
    std::vector<uint32_t> m_freeNodes;
    std::vector<Leaf> m_leaves;  // indexed by proxy
    uint32_t m_root = NONE;
    size_t m_leafCount = 0;
    size_t m_inserts = 0;
    size_t m_changes = 0;
    std::vector<uint32_t> m_stack;
    std::vector<uint32_t> m_found;
    std::vector<uint32_t> m_order;  // rebuild scratch
    std::vector<float> m_centers;   // rebuild scratch: three per proxy
    struct RayEntry
    {
        uint32_t ref;
        float t;
    };
    std::vector<RayEntry> m_rayStack;
};

template <class Visit>
void QueryTree::Ray(const Vector3& origin, const Vector3& direction, float limit, Visit&& visit)
{
    if (m_root == NONE)
        return;
    float inverse[3];
    RayInverse(direction, inverse);
    const float from[3] = {origin.x, origin.y, origin.z};
    // `limit` is read at each call: visits lower it.
    const auto enter = [&](const float* lo, const float* hi, size_t stride, float& outT)
    { return RayEnters(lo, hi, stride, from, inverse, limit, outT); };
    m_rayStack.clear();
    if (m_root & LEAF)
    {
        const Box& b = m_leaves[m_root & ~LEAF].volume;
        float t = 0;
        if (enter(b.lo, b.hi, 1, t))
            visit(m_root & ~LEAF, limit);
        return;
    }
    m_rayStack.push_back({m_root, 0.0f});
    while (!m_rayStack.empty())
    {
        const RayEntry entry = m_rayStack.back();
        m_rayStack.pop_back();
        if (entry.t > limit)
            continue;
        if (entry.ref & LEAF)
        {
            visit(entry.ref & ~LEAF, limit);
            continue;
        }
        const Node& node = m_nodes[entry.ref];
        float t0 = 0, t1 = 0;
        const bool hit0 = enter(&node.lo[0][0], &node.hi[0][0], 2, t0);
        const bool hit1 = enter(&node.lo[0][1], &node.hi[0][1], 2, t1);
        // Pushed far first so that the nearer child is searched first.
        if (hit0 && hit1 && t0 < t1)
        {
            m_rayStack.push_back({node.child[1], t1});
            m_rayStack.push_back({node.child[0], t0});
        }
        else
        {
            if (hit0)
                m_rayStack.push_back({node.child[0], t0});
            if (hit1)
                m_rayStack.push_back({node.child[1], t1});
        }
    }
}
}  // namespace engine::detail
