// Direct trigger overlap tests against Bullet's own narrowphase: for every sphere, capsule and
// box pairing, in both orders, rotated and under lossy (non-uniform, parent-rotated) scale, the
// direct answer must be Bullet's whenever one is given, and one must be given away from the
// surfaces.
#include "engine/physics/detail/shape_overlap.h"

#include <btBulletCollisionCommon.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/world/world_fixture.h"
#include "engine/physics/collider.h"
#include "engine/physics/detail/bullet_context.h"
#include "engine/physics/detail/bullet_math.h"
#include "engine/runtime/world.h"

using namespace engine;
using engine::detail::WorldShape;
using testing_support::WorldTest;

namespace
{
// Bullet's general pair test, as the physics world calls it.
class BulletReference
{
public:
    // Each member is built from pointers to the ones declared above it, so this relies on the
    // declaration order of the members, not on the order written here.
    BulletReference()
        : m_dispatcher(&m_configuration), m_world(&m_dispatcher, &m_broadphase, &m_configuration)
    {
    }
    // Neither object is added to m_world: contactPairTest runs the narrowphase on just this pair,
    // with no broadphase entry and no simulation step. Nothing is carried over between calls, so
    // one instance can serve thousands of pairs.
    bool Overlap(const WorldShape& a, const WorldShape& b)
    {
        // setCollisionShape keeps only a raw pointer, so these owners must outlive the pair test.
        // Declared before the objects, they are also destroyed after them.
        auto shapeA = detail::MakeBulletShape(a), shapeB = detail::MakeBulletShape(b);
        btCollisionObject objectA, objectB;
        objectA.setCollisionShape(shapeA.get());
        objectB.setCollisionShape(shapeB.get());
        objectA.setWorldTransform(detail::ToBt(a.position, a.rotation));
        objectB.setWorldTransform(detail::ToBt(b.position, b.rotation));
        detail::OverlapCallback touch;
        // The call returns nothing; the answer is whatever the callback recorded, so the flag must
        // be read after it.
        m_world.contactPairTest(&objectA, &objectB, touch);
        return touch.overlapping;
    }
    // Takes half extents, as btBoxShape does, not the full size a Side holds. The constructor
    // itself picks the margin, so a temporary shape is enough to read it.
    float BoxMargin(const Vector3& halfExtents) { return btBoxShape(detail::ToBt(halfExtents)).getMargin(); }

private:
    // Keep this order: the dispatcher points to the configuration, and the world to all three
    // above it. Destruction in reverse then takes the world down first.
    btDefaultCollisionConfiguration m_configuration;
    btCollisionDispatcher m_dispatcher;
    btDbvtBroadphase m_broadphase;
    btCollisionWorld m_world;
};

// A collider side of a case: the shape's own size, its object's pose and scale, and the
// rotation and scale of a parent (lossy scale when the parent is rotated and stretched).
struct Side
{
    WorldShape::Kind kind;
    Vector3 size;  // box: size; sphere: x = radius; capsule: x = radius, y = height, z = direction
    // Goes to SetPosition, while the rotation and scale below go to the local setters and so
    // combine with the parent's.
    Vector3 position;
    Vector3 euler;
    Vector3 scale = Vector3::one;
    Vector3 parentEuler = Vector3::zero;
    Vector3 parentScale = Vector3::one;
};

struct Case
{
    std::string name;
    Side a;
    Side b;
    // The expected answer, worked out by hand. It is checked against Bullet, so that a badly
    // placed case shows up as such and is not blamed on the direct test.
    bool overlap;
};

class ShapeOverlapTest : public WorldTest
{
protected:
    // Builds real objects and a real collider instead of filling in a WorldShape, so the engine's
    // own handling of parent rotation and scale is part of what is tested. The shape comes back by
    // value.
    WorldShape Make(const Side& side)
    {
        GameObject* parent = world->CreateGameObject("parent");
        parent->transform().SetLocalRotation(
            Quaternion::Euler(side.parentEuler.x, side.parentEuler.y, side.parentEuler.z));
        parent->transform().SetLocalScale(side.parentScale);
        GameObject* go = world->CreateGameObject("shape");
        go->transform().SetParent(&parent->transform(), false);
        // Set after SetParent, so that the position is resolved against the parent's rotation and
        // scale.
        go->transform().SetPosition(side.position);
        go->transform().SetLocalRotation(Quaternion::Euler(side.euler.x, side.euler.y, side.euler.z));
        go->transform().SetLocalScale(side.scale);
        // Each kind must have a case below that sets this, as it is dereferenced at the end; a new
        // kind needs its own case.
        Collider* collider = nullptr;
        switch (side.kind)
        {
            case WorldShape::Kind::Box:
            {
                auto* box = go->AddComponent<BoxCollider>();
                box->SetSize(side.size);
                collider = box;
                break;
            }
            case WorldShape::Kind::Sphere:
            {
                auto* sphere = go->AddComponent<SphereCollider>();
                sphere->SetRadius(side.size.x);
                collider = sphere;
                break;
            }
            case WorldShape::Kind::Capsule:
            {
                auto* capsule = go->AddComponent<CapsuleCollider>();
                capsule->SetRadius(side.size.x);
                capsule->SetHeight(side.size.y);
                // Direction 0, 1 or 2 is the x, y or z axis, carried in a float only because it
                // shares the size vector.
                capsule->SetDirection(static_cast<int>(side.size.z));
                collider = capsule;
                break;
            }
        }
        // No frame runs between the setup and this call, so the shape has to come from the
        // transforms as they were just set.
        return detail::ColliderAccess::ShapeNow(*collider);
    }
    BulletReference bullet;
};

constexpr auto SPHERE = WorldShape::Kind::Sphere;
constexpr auto BOX = WorldShape::Kind::Box;
constexpr auto CAPSULE = WorldShape::Kind::Capsule;

TEST_F(ShapeOverlapTest, TableOfPairsMatchesBulletInBothOrders)
{
    const Vector3 unitBox{1, 1, 1};
    // The cases sit clearly on one side of touching. Against the unit box (half extent 0.5), a
    // sphere of radius 0.5 at x = 0.98 is 0.48 from the face and overlaps; at 1.1 it is 0.6 away
    // and does not. At the corner, 0.2 of offset on each axis makes about 0.35, more than the
    // radius 0.3, although the bounding boxes do overlap. Turned by 45 degrees, the box reaches
    // out to about 0.71, so a sphere of radius 0.3 touches it from 0.9 but not from 1.05.
    const std::vector<Case> cases = {
        {"sphere near a box face", {SPHERE, {0.5f, 0, 0}, {0.98f, 0, 0}, {}}, {BOX, unitBox, {}, {}}, true},
        {"sphere off a box face", {SPHERE, {0.5f, 0, 0}, {1.1f, 0, 0}, {}}, {BOX, unitBox, {}, {}}, false},
        {"sphere centre inside a box",
         {SPHERE, {0.1f, 0, 0}, {0.1f, 0.2f, 0}, {}},
         {BOX, unitBox, {}, {}},
         true},
        {"sphere off a box's rounded corner",
         {SPHERE, {0.3f, 0, 0}, {0.5f + 0.2f, 0.5f + 0.2f, 0.5f + 0.2f}, {}},
         {BOX, unitBox, {}, {}},
         false},
        {"sphere by the corner of a rotated box",
         {SPHERE, {0.3f, 0, 0}, {0.9f, 0, 0}, {}},
         {BOX, unitBox, {}, {0, 45, 0}},
         true},
        {"sphere beside a rotated box",
         {SPHERE, {0.3f, 0, 0}, {1.05f, 0, 0}, {}},
         {BOX, unitBox, {}, {0, 45, 0}},
         false},
        {"sphere by a stretched box",
         {SPHERE, {0.25f, 0, 0}, {0, 1.7f, 0}, {}},
         {BOX, unitBox, {}, {}, {1, 3, 1}},
         true},
        {"sphere by a box under a rotated stretched parent",
         {SPHERE, {0.25f, 0, 0}, {-1.5f, 1.5f, 0}, {}},
         {BOX, unitBox, {}, {}, Vector3::one, {0, 0, 45}, {1, 4, 1}},
         true},
        {"sphere clear of a box under a rotated stretched parent",
         {SPHERE, {0.25f, 0, 0}, {1.4f, 1.4f, 0}, {}},
         {BOX, unitBox, {}, {}, Vector3::one, {0, 0, 45}, {1, 4, 1}},
         false},
        {"sphere by a thin box (small margin)",
         {SPHERE, {0.2f, 0, 0}, {0, 0.2f, 0}, {}},
         {BOX, {2, 0.02f, 2}, {}, {}},
         true},
        {"sphere off a thin box",
         {SPHERE, {0.2f, 0, 0}, {0, 0.25f, 0}, {}},
         {BOX, {2, 0.02f, 2}, {}, {}},
         false},
        {"capsule across a box edge",
         {CAPSULE, {0.2f, 2, 0}, {0.65f, 0, 0.65f}, {}},
         {BOX, unitBox, {}, {}},
         true},
        {"capsule beside a box edge",
         {CAPSULE, {0.2f, 2, 0}, {0.75f, 0, 0.75f}, {}},
         {BOX, unitBox, {}, {}},
         false},
        {"tilted capsule tip into a box",
         {CAPSULE, {0.1f, 2, 2}, {0, 1.4f, 0}, {90, 0, 0}},
         {BOX, unitBox, {}, {}},
         true},
        {"tilted capsule over a box",
         {CAPSULE, {0.1f, 2, 2}, {0, 1.7f, 0}, {90, 0, 0}},
         {BOX, unitBox, {}, {}},
         false},
        {"capsule through a rotated box",
         {CAPSULE, {0.1f, 4, 0}, {0, 0, 0}, {}},
         {BOX, unitBox, {}, {30, 20, 10}},
         true},
        {"x capsule by a rotated box's corner",
         {CAPSULE, {0.1f, 1, 0}, {1.0f, 0, 0}, {0, 0, 10}},
         {BOX, unitBox, {}, {0, 0, 45}},
         true},
        {"x capsule clear of a rotated box's corner",
         {CAPSULE, {0.1f, 1, 0}, {1.5f, 0.3f, 0}, {0, 0, 10}},
         {BOX, unitBox, {}, {0, 0, 45}},
         false},
        {"capsule by a box, both under scaled parents",
         {CAPSULE, {0.2f, 1, 2}, {0, 0, 1.0f}, {}, Vector3::one, {0, 30, 0}, {2, 1, 1}},
         {BOX, unitBox, {}, {0, 10, 0}, {1, 1, 1.5f}},
         true},
        {"spheres", {SPHERE, {0.5f, 0, 0}, {0.9f, 0, 0}, {}}, {SPHERE, {0.5f, 0, 0}, {}, {}}, true},
        {"sphere and capsule",
         {SPHERE, {0.5f, 0, 0}, {0, 1.8f, 0}, {}},
         {CAPSULE, {0.3f, 2, 1}, {}, {}},
         false},
        {"boxes", {BOX, unitBox, {0.9f, 0, 0}, {0, 30, 0}}, {BOX, unitBox, {}, {}}, true},
        {"boxes apart", {BOX, unitBox, {1.8f, 0, 0}, {0, 10, 0}}, {BOX, unitBox, {}, {}}, false},
        {"boxes apart across an edge pair",
         {BOX, unitBox, {1.0f, 1.0f, 0}, {0, 0, 45}},
         {BOX, unitBox, {}, {45, 0, 0}},
         false},
        {"box in a flat box",
         {BOX, {0.5f, 0.5f, 0.5f}, {0, 0.1f, 0}, {10, 20, 30}},
         {BOX, {4, 0, 4}, {}, {}},
         true},
        {"sphere on a flat box", {SPHERE, {0.3f, 0, 0}, {1, 0.25f, 1}, {}}, {BOX, {4, 0, 4}, {}, {}}, true},
        {"sphere over a flat box",
         {SPHERE, {0.3f, 0, 0}, {1, 0.35f, 1}, {}},
         {BOX, {4, 0, 4}, {}, {}},
         false},
    };
    for (const Case& c : cases)
    {
        const WorldShape a = Make(c.a), b = Make(c.b);
        for (const bool swapped : {false, true})
        {
            const WorldShape& first = swapped ? b : a;
            const WorldShape& second = swapped ? a : b;
            SCOPED_TRACE(c.name + (swapped ? " (swapped)" : ""));
            const bool reference = bullet.Overlap(first, second);
            // Only an EXPECT: if the table is wrong, the direct answer can still be compared with
            // Bullet's below.
            EXPECT_EQ(reference, c.overlap) << "the case does not show what it says";
            const std::optional<bool> direct = detail::ShapesOverlap(first, second);
            // Must be an ASSERT, since the next line dereferences the optional.
            ASSERT_TRUE(direct.has_value()) << "a clear case must be answered directly";
            EXPECT_EQ(*direct, reference);
        }
    }
}

// These are half extents. Smallest sides of 0.2, 0.1 and 0.01 give margins of 0.02, 0.01 and
// 0.001, below Bullet's default of 0.04; {1, 1, 1} would give 0.1 and so keeps the default. The
// formula is written out here, so a change to the margin rule must be repeated in this test.
TEST_F(ShapeOverlapTest, BoxMarginIsBulletsIncludingThinBoxes)
{
    // The direct test rounds the box by this margin; Bullet lowers it on thin boxes.
    for (const Vector3& h :
         {Vector3{1, 1, 1}, Vector3{0.5f, 0.2f, 3}, Vector3{0.1f, 2, 2}, Vector3{0.01f, 1, 1}})
        EXPECT_FLOAT_EQ(std::min(detail::BOX_MARGIN, 0.1f * std::min({h.x, h.y, h.z})), bullet.BoxMargin(h));
}

// The seed is fixed, so a failing sample number leads to the same pair on each run. Adding or
// removing a next() call changes all samples after it.
TEST_F(ShapeOverlapTest, SweepsAcrossBoxSurfacesAgreeWithBullet)
{
    // Spheres and capsules of random sizes and poses around rotated boxes under stretched,
    // rotated parents: every direct answer is Bullet's, and nearly all are answered directly.
    uint32_t seed = 12345;
    auto next = [&seed]
    {
        // Unsigned arithmetic wraps modulo 2^32, which the generator relies on.
        seed = seed * 1664525u + 1013904223u;
        // Drops the weak low bits and keeps 24, which a float holds exactly, so the result is at
        // least 0 and always below 1.
        return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    int roundPairsLeft = 0, boxPairsLeft = 0;
    for (int i = 0; i < 4500; ++i)
    {
        Side box{BOX,
                 {0.2f + 2 * next(), 0.2f + 2 * next(), 0.2f + 2 * next()},
                 {},
                 {360 * next(), 360 * next(), 360 * next()}};
        // 7 and 3 share no factor, so flat boxes meet all three kinds. The height was already
        // drawn, so the random sequence does not shift.
        if (i % 7 == 0)
            box.size.y = 0;  // a flat box (a plane's shape)
        box.scale = Vector3{0.5f + next(), 0.5f + next(), 0.5f + next()};
        box.parentEuler = Vector3{90 * next(), 0, 90 * next()};
        // Stretching one axis under a rotated parent is what makes the box's scale lossy.
        box.parentScale = Vector3{1, 0.5f + next(), 1};
        const WorldShape::Kind kinds[3] = {SPHERE, CAPSULE, BOX};
        const WorldShape::Kind kind = kinds[i % 3];
        // Height may come out below twice the radius (0.6 with radius 0.5), so stubby capsules are
        // sampled too. A sphere uses only the first value.
        const Vector3 size =
            kind == BOX ? Vector3{0.1f + next(), 0.1f + next(), 0.1f + next()}
                        : Vector3{0.05f + 0.5f * next(), 0.5f + 2 * next(), static_cast<float>(i % 3)};
        // Each coordinate lies from -2 up to 2 around the box at the origin, which gives both hits
        // and misses.
        Side other{
            kind, size, {4 * next() - 2, 4 * next() - 2, 4 * next() - 2}, {360 * next(), 360 * next(), 0}};
        const WorldShape a = Make(other), b = Make(box);
        // Bullet is asked in one order only, and both direct orders must match that answer.
        const bool reference = bullet.Overlap(a, b);
        for (const std::optional<bool>& direct : {detail::ShapesOverlap(a, b), detail::ShapesOverlap(b, a)})
        {
            // An empty answer leaves the pair to Bullet and is no failure in itself; it is counted
            // once per order and limited below.
            if (!direct)
            {
                boxPairsLeft += kind == BOX;
                roundPairsLeft += kind != BOX;
                continue;
            }
            ASSERT_EQ(*direct, reference) << "sample " << i;
        }
    }
    // Out of 6,000 sphere and capsule answers and 3,000 box ones; two boxes go to Bullet when
    // only their rounded edges can decide (within both margins of touching).
    EXPECT_LT(roundPairsLeft, 6000 / 100);
    // These limits, under 60 and under 300, keep the test from passing when the direct test simply
    // declines to answer.
    EXPECT_LT(boxPairsLeft, 3000 / 10);
}
}  // namespace
