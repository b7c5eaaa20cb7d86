/*
 * Keeps a binary tree of boxes over numbered proxies, so that those near a given proxy are found
 * without testing them all. A node stores its two children's boxes rather than its own, and a
 * child number carries the LEAF bit when it names a proxy instead of a node. Insert, Update and
 * Remove change one leaf at a time through InsertLeaf and RemoveLeaf, which keep each stored box
 * the exact union of the leaves beneath it. Rebuild throws the nodes away and builds them again
 * from the leaves' stored volumes. Collect walks the tree and leaves its result in m_found, which
 * the next Collect overwrites.
 */
#include "engine/physics/detail/query_tree.h"

#include <cmath>

#include "engine/debug/assert.h"

namespace engine::detail
{
namespace
{
// How far apart two boxes' centres are (doubled, summed over the axes): the insertion descent
// goes towards the nearer child.
float Proximity(const float* lo, const float* hi, size_t stride, const float* otherLo, const float* otherHi)
{
    float sum = 0;
    // The stride lets one side be read straight out of a node, where the two children's values
    // alternate per axis. On one axis, boxes 0..2 and 4..6 give |2 - 10| = 8, twice the centre
    // distance; the factor is harmless because results are only compared with each other.
    for (size_t i = 0; i < 3; ++i)
        sum += std::fabs((lo[i * stride] + hi[i * stride]) - (otherLo[i] + otherHi[i]));
    return sum;
}
}  // namespace

QueryTree::Box QueryTree::Fat(const Bounds& box)
{
    // The margin grows with the box: an extent of 1000 adds 0.01 on that axis, on top of the fixed
    // SLACK.
    const Vector3 grow = box.extents * 1e-5f + Vector3::one * SLACK;
    const Vector3 lo = box.min() - grow, hi = box.max() + grow;
    return {{lo.x, lo.y, lo.z}, {hi.x, hi.y, hi.z}};
}

// Half the surface area: a 2 x 3 x 4 box gives 6 + 12 + 8 = 26. Build only compares these values,
// so the missing factor of two cancels out.
float QueryTree::HalfArea(const Box& b)
{
    const float x = b.hi[0] - b.lo[0], y = b.hi[1] - b.lo[1], z = b.hi[2] - b.lo[2];
    return x * y + y * z + z * x;
}

QueryTree::Box QueryTree::NodeBox(const Node& n)
{
    Box b;
    for (int i = 0; i < 3; ++i)
    {
        b.lo[i] = std::min(n.lo[i][0], n.lo[i][1]);
        b.hi[i] = std::max(n.hi[i][0], n.hi[i][1]);
    }
    return b;
}

// Reuses the node freed last before growing the array. Growing can move m_nodes, so references
// into it must not be used after this call; a reused node still holds its old contents until the
// caller links it.
uint32_t QueryTree::NewNode()
{
    if (!m_freeNodes.empty())
    {
        const uint32_t index = m_freeNodes.back();
        m_freeNodes.pop_back();
        return index;
    }
    m_nodes.emplace_back();
    return static_cast<uint32_t>(m_nodes.size() - 1);
}

// Writes both directions of an edge, the parent's child and box and the child's way back up, so
// the two cannot disagree. It does not touch the boxes above `parent`.
void QueryTree::Link(uint32_t parent, uint32_t side, uint32_t child, const Box& box)
{
    Node& node = m_nodes[parent];
    node.child[side] = child;
    SetChildBox(node, side, box);
    if (child & LEAF)
    {
        m_leaves[child & ~LEAF].parent = parent;
        m_leaves[child & ~LEAF].side = side;
    }
    else
    {
        m_nodes[child].parent = parent;
        m_nodes[child].side = side;
    }
}

void QueryTree::Insert(uint32_t proxy, const Bounds& box)
{
    ENGINE_ASSERT(proxy < LEAF, "query tree: proxy index too large");
    ENGINE_ASSERT(!Contains(proxy), "query tree: proxy inserted twice");
    if (proxy >= m_leaves.size())
        m_leaves.resize(proxy + 1);
    m_leaves[proxy].volume = Fat(box);
    InsertLeaf(proxy);
    ++m_leafCount;
    ++m_inserts;
    ++m_changes;
}

bool QueryTree::Update(uint32_t proxy, const Bounds& box)
{
    ENGINE_ASSERT(Contains(proxy), "query tree: moving a proxy that has no leaf");
    Box volume = Fat(box);
    Box& current = m_leaves[proxy].volume;
    // While the stored volume still contains the new one the tree stays as it is, even if the
    // proxy's box has shrunk a great deal.
    if (current.lo[0] <= volume.lo[0] && current.lo[1] <= volume.lo[1] && current.lo[2] <= volume.lo[2] &&
        current.hi[0] >= volume.hi[0] && current.hi[1] >= volume.hi[1] && current.hi[2] >= volume.hi[2])
        return false;
    // The extra margin is added only on a real move, so that further small moves pass the test
    // above without another reinsertion.
    for (int i = 0; i < 3; ++i)
    {
        volume.lo[i] -= MOVE_MARGIN;
        volume.hi[i] += MOVE_MARGIN;
    }
    RemoveLeaf(proxy);
    // InsertLeaf reads the volume from the leaf, so it has to be stored first. The reference is
    // still valid here, since RemoveLeaf does not resize m_leaves.
    current = volume;
    InsertLeaf(proxy);
    ++m_changes;
    return true;
}

void QueryTree::Remove(uint32_t proxy)
{
    ENGINE_ASSERT(Contains(proxy), "query tree: removing a proxy that has no leaf");
    RemoveLeaf(proxy);
    // RemoveLeaf leaves the old parent in place because Update links the leaf again at once; only
    // a real removal marks it ABSENT, which Rebuild uses to skip it.
    m_leaves[proxy].parent = ABSENT;
    --m_leafCount;
    ++m_changes;
}

void QueryTree::InsertLeaf(uint32_t proxy)
{
    const Box volume = m_leaves[proxy].volume;
    if (m_root == NONE)
    {
        m_root = LEAF | proxy;
        m_leaves[proxy].parent = TOP;
        return;
    }
    // A lone leaf is the root itself, without a node, so the second leaf creates the first node.
    // Link replaces the old root's TOP parent.
    if (m_root & LEAF)
    {
        const uint32_t other = m_root;
        const uint32_t node = NewNode();
        m_nodes[node].parent = TOP;
        m_nodes[node].side = 0;
        Link(node, 0, other, m_leaves[other & ~LEAF].volume);
        Link(node, 1, LEAF | proxy, volume);
        m_root = node;
        return;
    }
    // Down towards the nearer child, widening each box passed to take the new leaf, until a
    // leaf is met: it and the new one get a node of their own in its place.
    uint32_t at = m_root;
    for (;;)
    {
        Node& node = m_nodes[at];
        const uint32_t side = Proximity(&node.lo[0][1], &node.hi[0][1], 2, volume.lo, volume.hi) <
                                      Proximity(&node.lo[0][0], &node.hi[0][0], 2, volume.lo, volume.hi)
                                  ? 1
                                  : 0;
        for (int i = 0; i < 3; ++i)
        {
            node.lo[i][side] = std::min(node.lo[i][side], volume.lo[i]);
            node.hi[i][side] = std::max(node.hi[i][side], volume.hi[i]);
        }
        const uint32_t child = node.child[side];
        if (!(child & LEAF))
        {
            at = child;
            continue;
        }
        // Copied out before NewNode, which can invalidate `node`. Already widened above, it is the
        // union of the old leaf and the new one, just the box the new node needs.
        const Box widened = ChildBox(node, static_cast<int>(side));
        const uint32_t split = NewNode();  // may move the nodes
        Link(at, side, split, widened);
        Link(split, 0, child, m_leaves[child & ~LEAF].volume);
        Link(split, 1, LEAF | proxy, volume);
        return;
    }
}

void QueryTree::RemoveLeaf(uint32_t proxy)
{
    const Leaf& leaf = m_leaves[proxy];
    // A leaf whose parent is TOP is the only one in the tree.
    if (leaf.parent == TOP)
    {
        m_root = NONE;
        return;
    }
    // The sibling takes the parent's place; the boxes above shrink until one does not change.
    const uint32_t parent = leaf.parent;
    const Node& node = m_nodes[parent];
    const uint32_t keep = node.child[1 - leaf.side];
    const Box keepBox = ChildBox(node, static_cast<int>(1 - leaf.side));
    const uint32_t above = node.parent;
    const uint32_t aboveSide = node.side;
    // The freed node's contents stay untouched until NewNode hands it out, but everything needed
    // from it is copied out above anyway, because Link rewrites the neighbours.
    m_freeNodes.push_back(parent);
    if (above == TOP)
    {
        m_root = keep;
        if (keep & LEAF)
            m_leaves[keep & ~LEAF].parent = TOP;
        else
            m_nodes[keep].parent = TOP;
        return;
    }
    Link(above, aboveSide, keep, keepBox);
    // The root's own box is stored nowhere, so the climb ends there.
    for (uint32_t at = above; m_nodes[at].parent != TOP;)
    {
        const Node& n = m_nodes[at];
        const Box box = NodeBox(n);
        Node& up = m_nodes[n.parent];
        const Box old = ChildBox(up, static_cast<int>(n.side));
        // Exact comparison works because min and max pick stored values without rounding. If this
        // box is unchanged, no box further up can change either.
        if (std::equal(std::begin(box.lo), std::end(box.lo), std::begin(old.lo)) &&
            std::equal(std::begin(box.hi), std::end(box.hi), std::begin(old.hi)))
            break;
        SetChildBox(up, n.side, box);
        at = n.parent;
    }
}

void QueryTree::Rebuild()
{
    m_order.clear();
    // Indexed by proxy number, not by position in m_order, so entries of absent proxies are simply
    // left unused. Centres are kept doubled (lo + hi), which changes no comparison.
    m_centers.resize(m_leaves.size() * 3);
    for (uint32_t proxy = 0; proxy < m_leaves.size(); ++proxy)
    {
        const Leaf& leaf = m_leaves[proxy];
        if (leaf.parent == ABSENT)
            continue;
        m_order.push_back(proxy);
        for (size_t i = 0; i < 3; ++i)
            m_centers[proxy * 3 + i] = leaf.volume.lo[i] + leaf.volume.hi[i];
    }
    m_nodes.clear();
    m_freeNodes.clear();
    m_inserts = 0;
    m_changes = 0;
    m_root = NONE;
    if (m_order.empty())
        return;
    // A binary tree of n leaves has n - 1 inner nodes: 5 leaves need 4.
    m_nodes.reserve(m_order.size() - 1);
    m_root = Build(m_order.data(), m_order.data() + m_order.size(), TOP, 0);
}

// Builds the subtree over a non-empty range of m_order, reordering that range in place, and
// returns the child number its parent should store.
uint32_t QueryTree::Build(uint32_t* first, uint32_t* last, uint32_t parent, uint32_t side)
{
    const size_t count = static_cast<size_t>(last - first);
    if (count == 1)
    {
        m_leaves[*first].parent = parent;
        m_leaves[*first].side = side;
        return LEAF | *first;
    }
    // A leaf about as large as all of them together and far larger than any other (a ground, a
    // wall along the level) is split off on its own: inside either half it would widen every
    // box down to it, which each ray and search there would then enter. (Among leaves of like
    // size nothing is split off, so the depth stays logarithmic.)
    uint32_t* largest = first;
    float largestArea = -1, secondArea = -1;
    Box all = m_leaves[*first].volume;
    for (uint32_t* p = first; p != last; ++p)
    {
        const Box& v = m_leaves[*p].volume;
        const float area = HalfArea(v);
        if (area > largestArea)
        {
            secondArea = largestArea;
            largestArea = area;
            largest = p;
        }
        else
            secondArea = std::max(secondArea, area);
        for (size_t i = 0; i < 3; ++i)
        {
            all.lo[i] = std::min(all.lo[i], v.lo[i]);
            all.hi[i] = std::max(all.hi[i], v.hi[i]);
        }
    }
    // For a 100 x 1 x 100 ground (half area 10,200) under a unit crate (3), the whole is 100 x 2 x
    // 100 (10,400): 20,400 >= 10,400 and 10,200 >= 12, so the ground is split off. The range holds
    // at least two leaves here, so the rest is never empty.
    if (largestArea * 2 >= HalfArea(all) && largestArea >= secondArea * 4)
    {
        std::swap(*largest, *(last - 1));
        return Split(first, last - 1, last, parent, side);
    }
    // Halved at the median centre along the axis where the centres spread most.
    float lo[3], hi[3];
    for (size_t i = 0; i < 3; ++i)
        lo[i] = hi[i] = m_centers[*first * 3 + i];
    for (const uint32_t* p = first + 1; p != last; ++p)
        for (size_t i = 0; i < 3; ++i)
        {
            lo[i] = std::min(lo[i], m_centers[*p * 3 + i]);
            hi[i] = std::max(hi[i], m_centers[*p * 3 + i]);
        }
    size_t axis = 0;
    for (size_t i = 1; i < 3; ++i)
        if (hi[i] - lo[i] > hi[axis] - lo[axis])
            axis = i;
    // At the middle of the centres' spread; at the median when that leaves a side empty.
    const float cut = (lo[axis] + hi[axis]) * 0.5f;
    uint32_t* middle =
        std::stable_partition(first, last, [&](uint32_t a) { return m_centers[a * 3 + axis] < cut; });
    if (middle != first && middle != last)
        return Split(first, middle, last, parent, side);
    // Reached, for instance, when all centres coincide, as none is then below the cut. With two or
    // more leaves both halves are non-empty, so the recursion ends. The tie on proxy number makes
    // the halves well defined: equal centres of 3, 7 and 9 split into {3} and {7, 9}.
    middle = first + count / 2;
    std::nth_element(first, middle, last,
                     [&](uint32_t a, uint32_t b)
                     {
                         const float ca = m_centers[a * 3 + axis], cb = m_centers[b * 3 + axis];
                         return ca < cb || (ca == cb && a < b);
                     });
    return Split(first, middle, last, parent, side);
}

uint32_t QueryTree::Split(uint32_t* first, uint32_t* middle, uint32_t* last, uint32_t parent, uint32_t side)
{
    // Depth first: this node, then its first part, then its second.
    const uint32_t node = static_cast<uint32_t>(m_nodes.size());
    m_nodes.emplace_back();
    m_nodes[node].parent = parent;
    m_nodes[node].side = side;
    // Braces guarantee left-to-right evaluation, which function arguments would not, so the first
    // part's nodes come right after this one. Build appends to m_nodes, hence the node is
    // addressed by index throughout.
    const uint32_t children[2] = {Build(first, middle, node, 0), Build(middle, last, node, 1)};
    for (uint32_t s = 0; s < 2; ++s)
    {
        const uint32_t child = children[s];
        m_nodes[node].child[s] = child;
        // Both subtrees are finished by now, so NodeBox can read the child's boxes; they fill in
        // from the bottom up.
        SetChildBox(m_nodes[node], s,
                    (child & LEAF) ? m_leaves[child & ~LEAF].volume : NodeBox(m_nodes[child]));
    }
    return node;
}

// Compares stored, enlarged volumes, so the results are candidates rather than exact overlaps, and
// the proxy itself is not filtered out.
void QueryTree::Collect(uint32_t proxy)
{
    ENGINE_ASSERT(Contains(proxy), "query tree: searching around a proxy that has no leaf");
    m_found.clear();
    if (m_root == NONE)
        return;
    const Box volume = m_leaves[proxy].volume;
    if (m_root & LEAF)
    {
        if (Overlap(m_leaves[m_root & ~LEAF].volume, volume))
            m_found.push_back(m_root & ~LEAF);
        return;
    }
    m_stack.clear();
    uint32_t at = m_root;
    for (;;)
    {
        const Node& node = m_nodes[at];
        uint32_t next = NONE;
        for (int side = 0; side < 2; ++side)
        {
            if (!Overlap(node, side, volume))
                continue;
            const uint32_t child = node.child[side];
            if (child & LEAF)
                m_found.push_back(child & ~LEAF);
            else
            {
                // The first overlapping inner child is entered directly and only a second one is
                // stacked, so a path with a single overlapping branch never uses the stack.
                if (next == NONE)
                    next = child;
                else
                    m_stack.push_back(child);
            }
        }
        if (next == NONE)
        {
            if (m_stack.empty())
                break;
            next = m_stack.back();
            m_stack.pop_back();
        }
        at = next;
    }
}
}  // namespace engine::detail
