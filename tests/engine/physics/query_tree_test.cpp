// The query tree against a brute-force pass over every leaf: after random inserts, moves,
// removals and rebuilds, a search must find exactly the leaves whose volumes overlap its own,
// and a ray exactly the leaves whose volumes it crosses. In checked builds, calls naming a proxy
// without a leaf are refused.
#include "engine/physics/detail/query_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <set>
#include <stdexcept>
#include <utility>
#include <vector>

#include "engine/debug/assert.h"

namespace
{
using engine::Bounds;
using engine::Vector3;
using engine::detail::QueryTree;

struct Volume
{
    Vector3 min, max;
};

// The proxy must have a leaf, as GetVolume asserts on an absent one; callers test Contains first
// or use a proxy the tree has just reported.
Volume VolumeOf(const QueryTree& tree, uint32_t proxy)
{
    Volume v;
    tree.GetVolume(proxy, v.min, v.max);
    return v;
}

// Bounds are inclusive, so boxes that only touch overlap: one ending at x = 1 meets one starting
// at x = 1. The results are compared exactly, so the tree's own test has to treat touching the
// same way.
bool Overlap(const Volume& a, const Volume& b)
{
    return a.min.x <= b.max.x && a.max.x >= b.min.x && a.min.y <= b.max.y && a.max.y >= b.min.y &&
           a.min.z <= b.max.z && a.max.z >= b.min.z;
}

// Exact containment without tolerance; a volume equal to the box passes.
bool Holds(const Volume& v, const Bounds& box)
{
    const Vector3 lo = box.min(), hi = box.max();
    return v.min.x <= lo.x && v.min.y <= lo.y && v.min.z <= lo.z && v.max.x >= hi.x && v.max.y >= hi.y &&
           v.max.z >= hi.z;
}

// Where a ray enters a volume within [0, limit], by the tree's own slab test (the check is of
// which volumes the walk reaches, so both sides must round alike).
bool Enters(const Volume& v, const Vector3& origin, const Vector3& direction, float limit, float& outT)
{
    float inverse[3];
    QueryTree::RayInverse(direction, inverse);
    const float lo[3] = {v.min.x, v.min.y, v.min.z}, hi[3] = {v.max.x, v.max.y, v.max.z};
    const float from[3] = {origin.x, origin.y, origin.z};
    return QueryTree::RayEnters(lo, hi, 1, from, inverse, limit, outT);
}

class QueryTreeTest : public ::testing::Test
{
protected:
    static constexpr uint32_t PROXIES = 400;

    // A crowd-sized box, a point, a long thin wall or a ground plane, anywhere in a 60 m square;
    // a few share one place exactly (ties for the rebuild's split).
    Bounds RandomBox()
    {
        std::uniform_real_distribution<float> where(-30.0f, 30.0f), size(0.0f, 2.0f);
        // Kinds 0 to 3 come up once in twenty draws each; the other sixteen values give the
        // ordinary box at the end.
        const int kind = std::uniform_int_distribution<int>(0, 19)(rng);
        if (kind == 0)
            return Bounds({0, 0, 0}, {500, 0.1f, 500});
        if (kind == 1)
            return Bounds({where(rng), 0, where(rng)}, Vector3::zero);
        if (kind == 2)
            return Bounds({where(rng), 1, where(rng)}, {20, 2, 0.2f});
        if (kind == 3)
            return Bounds({5, 1, 5}, {1, 2, 1});
        // C++ leaves open which of the two arguments is evaluated first, so the same seed may give
        // other boxes under another compiler. The checks compare with brute force and rely on no
        // particular box.
        return Bounds({where(rng), size(rng), where(rng)}, {size(rng), size(rng) * 2, size(rng)});
    }

    // Searches around each leaf in turn. The search volume is the leaf's stored one, not the box
    // last passed in, so the expected set is built from stored volumes too, and it includes the
    // searching leaf itself.
    void CheckSearches()
    {
        for (uint32_t p = 0; p < PROXIES; ++p)
        {
            if (!tree.Contains(p))
                continue;
            // A multiset, so that a leaf reported twice fails the comparison; a set would hide it.
            std::multiset<uint32_t> found;
            tree.Query(p, [&](uint32_t q) { found.insert(q); });
            std::multiset<uint32_t> expected;
            const Volume mine = VolumeOf(tree, p);
            for (uint32_t q = 0; q < PROXIES; ++q)
                if (tree.Contains(q) && Overlap(mine, VolumeOf(tree, q)))
                    expected.insert(q);
            ASSERT_EQ(found, expected) << "search of " << p;
        }
    }

    // Draws from the same generator as the edits, so changing the number of rays or how often this
    // runs also changes the edits that follow.
    void CheckRays()
    {
        std::uniform_real_distribution<float> where(-40.0f, 40.0f), dir(-1.0f, 1.0f);
        for (int i = 0; i < 20; ++i)
        {
            const Vector3 origin(where(rng), dir(rng) * 3 + 1, where(rng));
            Vector3 direction(dir(rng), dir(rng) * 0.2f, dir(rng));
            if (i % 5 == 0)
                direction = Vector3(1, 0, 0);  // zero components take the slabs' infinite side
            direction = direction.normalized();
            const float limit = 60.0f;
            std::multiset<uint32_t> crossed;
            // This callback leaves the limit alone, so the walk has to report every leaf entered
            // within it.
            tree.Ray(origin, direction, limit, [&](uint32_t q, float&) { crossed.insert(q); });
            std::multiset<uint32_t> expected;
            float nearest = limit;
            bool any = false;
            for (uint32_t q = 0; q < PROXIES; ++q)
            {
                float t = 0;
                if (tree.Contains(q) && Enters(VolumeOf(tree, q), origin, direction, limit, t))
                {
                    expected.insert(q);
                    nearest = std::min(nearest, t);
                    any = true;
                }
            }
            ASSERT_EQ(crossed, expected) << "ray " << i;
            // A nearest-entry search that lowers the limit as it goes prunes nothing it needs.
            float best = limit;
            bool hit = false;
            // Leaves may arrive in any order. With entries at 12, 7 and 9, best becomes 12, then
            // 7; the leaf at 9 is then either skipped by the tree or turned down by Enters, whose
            // limit is now 7.
            tree.Ray(origin, direction, limit,
                     [&](uint32_t q, float& ioLimit)
                     {
                         float t = 0;
                         if (Enters(VolumeOf(tree, q), origin, direction, ioLimit, t) && t <= best)
                         {
                             best = t;
                             hit = true;
                             ioLimit = t;
                         }
                     });
            ASSERT_EQ(hit, any) << "ray " << i;
            if (any)
            {
                EXPECT_EQ(best, nearest) << "ray " << i;
            }
        }
    }

    std::mt19937 rng{20261225};
    QueryTree tree;
    // The box last given for each proxy. An entry is meaningful only while the tree contains that
    // proxy; after a removal it is stale until the next insert overwrites it.
    std::vector<Bounds> boxes = std::vector<Bounds>(PROXIES);
};

TEST_F(QueryTreeTest, RandomEditsKeepSearchesAndRaysExact)
{
    std::uniform_int_distribution<uint32_t> pick(0, PROXIES - 1);
    std::uniform_real_distribution<float> nudge(-0.2f, 0.2f), jump(-8.0f, 8.0f);
    for (int round = 0; round < 3000; ++round)
    {
        const uint32_t p = pick(rng);
        // For a proxy with a leaf: 0 to 9 remove it, 10 rebuilds the tree, 11 to 59 nudge the box,
        // 60 to 99 make it jump, and 96 to 99 also enlarge it. An absent proxy is inserted
        // whatever the draw.
        const int op = std::uniform_int_distribution<int>(0, 99)(rng);
        if (!tree.Contains(p))
        {
            boxes[p] = RandomBox();
            tree.Insert(p, boxes[p]);
        }
        else if (op < 10)
            tree.Remove(p);
        else if (op == 10)
            tree.Rebuild();
        else
        {
            // Has to be read before Update, which may replace the volume.
            const Volume before = VolumeOf(tree, p);
            Bounds moved = boxes[p];
            moved.center += op < 60 ? Vector3(nudge(rng), 0, nudge(rng)) : Vector3(jump(rng), 0, jump(rng));
            if (op > 95)
                moved.extents = moved.extents * 1.5f;
            // The checks below run one way only: a box that left its volume must report a change,
            // but one that still fits may report either result.
            const bool changed = tree.Update(p, moved);
            const Volume after = VolumeOf(tree, p);
            // A box that left the leaf's volume moves the leaf; a leaf that stays keeps its volume.
            if (!Holds(before, moved))
            {
                EXPECT_TRUE(changed);
            }
            if (!changed)
            {
                EXPECT_TRUE(before.min == after.min && before.max == after.max);
            }
            boxes[p] = moved;
        }
        // Containment is cheap enough to test after each edit; the brute-force comparisons run
        // every hundredth round.
        if (tree.Contains(p))
        {
            ASSERT_TRUE(Holds(VolumeOf(tree, p), boxes[p])) << "round " << round;
        }
        if (round % 100 == 0)
        {
            CheckSearches();
            CheckRays();
        }
    }
    // The last round, 2999, is no multiple of 100, so this covers the 99 edits made since round
    // 2900.
    CheckSearches();
    CheckRays();
}

// The counter runs through the whole test: 0 after the ray through the empty tree, 1 after the
// search, 2 after the first ray that hits, 3 after the ray following the rebuild, and still 3 once
// the leaf is removed.
TEST_F(QueryTreeTest, EmptyAndSingleLeafTrees)
{
    tree.Rebuild();
    int visits = 0;
    tree.Ray(Vector3::zero, Vector3::forward, 10, [&](uint32_t, float&) { ++visits; });
    EXPECT_EQ(visits, 0);
    tree.Insert(3, Bounds({0, 0, 5}, Vector3::one));
    tree.Query(3,
               [&](uint32_t q)
               {
                   EXPECT_EQ(q, 3u);
                   ++visits;
               });
    tree.Ray(Vector3::zero, Vector3::forward, 10,
             [&](uint32_t q, float&)
             {
                 EXPECT_EQ(q, 3u);
                 ++visits;
             });
    tree.Rebuild();
    tree.Ray(Vector3::zero, Vector3::forward, 10, [&](uint32_t, float&) { ++visits; });
    EXPECT_EQ(visits, 3);
    tree.Remove(3);
    EXPECT_EQ(tree.leafCount(), 0u);
    tree.Ray(Vector3::zero, Vector3::forward, 10, [&](uint32_t, float&) { ++visits; });
    EXPECT_EQ(visits, 3);
}
}  // namespace

namespace
{
// A type of its own, so that EXPECT_THROW cannot be satisfied by some other exception from the
// tree or the standard library.
struct Misuse : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// Throwing leaves the refused call at the failed assertion, so the rest of that call does not run.
void Throw(const char*, int, const char*, const char* message)
{
    throw Misuse(message);
}

TEST(QueryTreeChecks, IndexesOfAbsentLeavesAreCaught)
{
    if (!engine::AssertsEnabled())
        GTEST_SKIP() << "ENGINE_ASSERT is compiled out";
    // The previous handler is put back on the last line. The checks in between are EXPECTs, which
    // carry on after a failure; a failing ASSERT would return early and leave Throw installed for
    // later tests.
    const engine::AssertHandler previous = engine::SetAssertHandler(&Throw);
    QueryTree tree;
    const Bounds box({0, 0, 0}, Vector3::one);
    tree.Insert(2, box);
    // Only proxy 2 has a leaf, so the absent indexes lie on both sides of it: 0 and 1 below, 5, 7
    // and 40 above.
    const std::vector<std::pair<const char*, std::function<void()>>> misuses = {
        {"insert twice", [&] { tree.Insert(2, box); }},
        {"move an absent proxy", [&] { tree.Update(1, box); }},
        {"move past the leaves", [&] { tree.Update(40, box); }},
        {"remove an absent proxy", [&] { tree.Remove(0); }},
        {"search around an absent proxy", [&] { tree.Query(7, [](uint32_t) {}); }},
        {"volume of an absent proxy",
         [&]
         {
             Vector3 lo, hi;
             tree.GetVolume(5, lo, hi);
         }},
    };
    for (const auto& [name, misuse] : misuses)
        EXPECT_THROW(misuse(), Misuse) << name;
    // The tree is untouched by the refused calls.
    EXPECT_EQ(tree.leafCount(), 1u);
    EXPECT_TRUE(tree.Contains(2));
    engine::SetAssertHandler(previous);
}
}  // namespace
