// The query tree: a Bullet dynamic AABB tree (btDbvt) holding one leaf per registered collider
// (identified by its proxy index), for trigger pair searches and ray casts. Private to engine/physics.
//
// It is separate from the dynamics world's broadphase on purpose: the dynamics world then holds
// only what takes part in the simulation, so its per-step pair walk and island bookkeeping do
// not see the thousands of trigger overlaps of a standing crowd, and removing a collider costs
// its own pairs instead of a walk over every pair in the world. Leaves hold fattened boxes so
// that small moves do not restructure the tree; callers re-test the exact boxes. Main thread
// only; not copyable.
#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/physics/bounds.h"
#include "engine/physics/detail/bullet_math.h"

namespace engine::detail
{
class QueryTree
{
public:
    QueryTree() = default;
    QueryTree(const QueryTree&) = delete;
    QueryTree& operator=(const QueryTree&) = delete;

    btDbvtNode* Insert(uint32_t proxy, const Bounds& box)
    {
        return m_tree.insert(Fat(box, SLACK), reinterpret_cast<void*>(static_cast<uintptr_t>(proxy)));
    }
    // Moves a leaf to `box`. The tree only changes when the box left the leaf's fat volume: then
    // the leaf gets a new fat volume and the call returns true.
    bool Update(btDbvtNode* leaf, const Bounds& box)
    {
        btDbvtVolume volume = Fat(box, SLACK);
        return m_tree.update(leaf, volume, MOVE_MARGIN);
    }
    // True when the fat volumes of two leaves overlap.
    static bool Overlap(const btDbvtNode* a, const btDbvtNode* b) { return Intersect(a->volume, b->volume); }
    void Remove(btDbvtNode* leaf) { m_tree.remove(leaf); }
    // A few incremental rebalancing passes (cheap, once per step).
    void Optimize(int passes) { m_tree.optimizeIncremental(passes); }
    // Rebuilds the inner nodes top-down; leaves stay where they are in memory. O(n log n): the
    // default bottom-up finish on groups of 128 leaves is cubic in the group size and dominated
    // the load of a large crowd.
    void Rebuild() { m_tree.optimizeTopDown(4); }

    // Calls visit(proxy) for every leaf whose fat volume overlaps that of `leaf` (itself too),
    // depth first, the second child of a node before the first. Children are tested before they
    // are pushed, which visits the same leaves in the same order as testing them when popped.
    // The leaves are gathered first and visited after the walk, with the proxy data of the
    // leaves a few places ahead fetched early: `ahead(proxy)` is called for them.
    template <class Visit, class Ahead>
    void Query(const btDbvtNode* leaf, Visit&& visit, Ahead&& ahead)
    {
        Collect(leaf);
        constexpr size_t AHEAD = 4;
        const size_t count = m_found.size();
        for (size_t i = 0; i < count && i < AHEAD; ++i)
            ahead(m_found[i]);
        for (size_t i = 0; i < count; ++i)
        {
            if (i + AHEAD < count)
                ahead(m_found[i + AHEAD]);
            visit(m_found[i]);
        }
    }

    // The proxies Query visits, in its order, into m_found.
    void Collect(const btDbvtNode* leaf)
    {
        m_found.clear();
        const btDbvtNode* root = m_tree.m_root;
        if (!root || !Overlap(root->volume, leaf->volume))
            return;
        const btDbvtVolume volume = leaf->volume;
        m_stack.clear();
        m_stack.push_back(root);
        while (!m_stack.empty())
        {
            const btDbvtNode* node = m_stack.back();
            m_stack.pop_back();
            while (!node->isleaf())
            {
                // Nodes are scattered over the heap: the walk would wait for each level in
                // turn. The children of every node it will enter are fetched as soon as that
                // node is known, so that one level's loads overlap the next one's tests.
                const btDbvtNode* first = node->childs[0];
                const btDbvtNode* second = node->childs[1];
                const bool hitFirst = Overlap(first->volume, volume);
                const bool hitSecond = Overlap(second->volume, volume);
                if (hitFirst && hitSecond)
                {
                    FetchChildren(first);
                    FetchChildren(second);
                    m_stack.push_back(first);
                    node = second;
                }
                else if (hitFirst || hitSecond)
                {
                    node = hitSecond ? second : first;
                    FetchChildren(node);
                }
                else
                    break;
            }
            if (node->isleaf())
                m_found.push_back(ProxyOf(node));
        }
    }

    // Walks the leaves a ray of unit `direction` crosses within [0, ioLimit], nearest boxes
    // first. visit(proxy, float& ioLimit) may lower the limit (a nearest-hit search does when
    // it finds a hit), which prunes every box entered beyond it.
    template <class Visit>
    void Ray(const Vector3& origin, const Vector3& direction, float limit, Visit&& visit)
    {
        if (!m_tree.m_root)
            return;
        float inverse[3];
        for (int i = 0; i < 3; ++i)
            inverse[i] = direction[i] == 0.0f ? BT_LARGE_FLOAT : 1.0f / direction[i];
        const auto enter = [&](const btDbvtNode* node, float& outT)
        {
            const btVector3& lo = node->volume.Mins();
            const btVector3& hi = node->volume.Maxs();
            float t0 = 0, t1 = limit;
            for (int i = 0; i < 3; ++i)
            {
                float a = (lo[i] - origin[i]) * inverse[i];
                float b = (hi[i] - origin[i]) * inverse[i];
                if (a > b)
                    std::swap(a, b);
                t0 = std::max(t0, a);
                t1 = std::min(t1, b);
                if (t0 > t1)
                    return false;
            }
            outT = t0;
            return true;
        };
        m_rayStack.clear();
        float t = 0;
        if (enter(m_tree.m_root, t))
            m_rayStack.push_back({m_tree.m_root, t});
        while (!m_rayStack.empty())
        {
            const RayEntry entry = m_rayStack.back();
            m_rayStack.pop_back();
            if (entry.t > limit)
                continue;
            const btDbvtNode* node = entry.node;
            if (node->isleaf())
            {
                visit(ProxyOf(node), limit);
                continue;
            }
            float t0 = 0, t1 = 0;
            const bool hit0 = enter(node->childs[0], t0);
            const bool hit1 = enter(node->childs[1], t1);
            // Pushed far first so that the nearer child is searched first.
            if (hit0 && hit1 && t0 < t1)
            {
                m_rayStack.push_back({node->childs[1], t1});
                m_rayStack.push_back({node->childs[0], t0});
            }
            else
            {
                if (hit0)
                    m_rayStack.push_back({node->childs[0], t0});
                if (hit1)
                    m_rayStack.push_back({node->childs[1], t1});
            }
        }
    }

private:
    struct RayEntry
    {
        const btDbvtNode* node;
        float t;
    };
    // Slack around every leaf, so that rounding in a shape's box never hides part of the shape
    // from a ray; and the extra room a moved leaf gets, so that walking characters restructure
    // the tree (and search for new pairs) every few steps instead of every step.
    static constexpr float SLACK = 1e-3f;
    static constexpr float MOVE_MARGIN = 0.25f;

    // Bullet's Intersect without its early outs: the six comparisons combined without branches,
    // which a walk over a tree (where each answer is a coin toss) takes far fewer mispredictions.
    static bool Overlap(const btDbvtVolume& a, const btDbvtVolume& b)
    {
        const btVector3 &amin = a.Mins(), &amax = a.Maxs(), &bmin = b.Mins(), &bmax = b.Maxs();
        return static_cast<bool>(
            static_cast<int>(amin.x() <= bmax.x()) & static_cast<int>(amax.x() >= bmin.x()) &
            static_cast<int>(amin.y() <= bmax.y()) & static_cast<int>(amax.y() >= bmin.y()) &
            static_cast<int>(amin.z() <= bmax.z()) & static_cast<int>(amax.z() >= bmin.z()));
    }

    static void FetchChildren(const btDbvtNode* node)
    {
        if (node->isinternal())
        {
            __builtin_prefetch(node->childs[0]);
            __builtin_prefetch(node->childs[1]);
        }
    }
    static uint32_t ProxyOf(const btDbvtNode* leaf)
    {
        return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(leaf->data));
    }
    static btDbvtVolume Fat(const Bounds& box, float slack)
    {
        const Vector3 grow = box.extents * 1e-5f + Vector3::one * slack;
        return btDbvtVolume::FromMM(ToBt(box.min() - grow), ToBt(box.max() + grow));
    }

    btDbvt m_tree;
    std::vector<const btDbvtNode*> m_stack;
    std::vector<uint32_t> m_found;
    std::vector<RayEntry> m_rayStack;
};
}  // namespace engine::detail
