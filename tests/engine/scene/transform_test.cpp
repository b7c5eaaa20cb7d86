// Transforms: world and local placement through parents, reparenting rules, sibling order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "common/world/world_fixture.h"
#include "engine/runtime/world.h"

using namespace engine;
using testing_support::WorldTest;

namespace
{
// Compares component by component with an absolute tolerance, since rotations built from Euler
// angles leave small rounding errors. The checks are non-fatal, so one failure still reports the
// other axes.
void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-4f)
{
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
}  // namespace

// Placement applies scale, then rotation, then translation of the parent: local (0, 0, 1) doubles
// to (0, 0, 2), turns to (2, 0, 0) and lands at (12, 0, 0).
TEST_F(WorldTest, WorldPlacementComposesThroughParents)
{
    Transform& parent = world->CreateGameObject("p")->transform();
    Transform& child = world->CreateGameObject("c")->transform();
    parent.SetPosition({10, 0, 0});
    parent.SetRotation(Quaternion::Euler(0, 90, 0));  // forward becomes +x
    parent.SetLocalScale({2, 2, 2});
    // Passing false leaves the child's local rotation at identity, so it takes on the parent's
    // turn. Keeping the world placement would leave its forward along +z and fail the check on
    // forward below.
    child.SetParent(&parent, false);
    child.SetLocalPosition({0, 0, 1});
    ExpectNear(child.position(), {12, 0, 0});
    ExpectNear(child.forward(), {1, 0, 0});
    ExpectNear(parent.InverseTransformPoint(child.position()), {0, 0, 1});
    // Setting a world position solves for the local one by undoing the parent: (10, 4, 0) less
    // (10, 0, 0) is (0, 4, 0), the turn about y leaves that alone, and halving gives (0, 2, 0).
    child.SetPosition({10, 4, 0});
    ExpectNear(child.localPosition(), {0, 2, 0});
}

TEST_F(WorldTest, ReparentingKeepsWorldPlacementOnlyWhenAsked)
{
    Transform& parent = world->CreateGameObject("p")->transform();
    parent.SetPosition({0, 5, 0});
    Transform& a = world->CreateGameObject("a")->transform();
    a.SetPosition({1, 0, 0});
    // With true the local position is recomputed so that the object stays put: (1, 0, 0) less the
    // parent's (0, 5, 0) is (1, -5, 0).
    a.SetParent(&parent, true);
    ExpectNear(a.position(), {1, 0, 0});
    ExpectNear(a.localPosition(), {1, -5, 0});
    Transform& b = world->CreateGameObject("b")->transform();
    b.SetPosition({1, 0, 0});
    // With false the local values are kept and read anew under the parent, so the same (1, 0, 0)
    // now means (1, 5, 0) in the world.
    b.SetParent(&parent, false);
    ExpectNear(b.position(), {1, 5, 0});
    // A cycle is refused and leaves the hierarchy as it was.
    parent.SetParent(&a);
    // a is already a child of parent, so accepting the call would have closed a loop and left the
    // walk up the parents without an end.
    EXPECT_EQ(parent.parent(), nullptr);
}

TEST_F(WorldTest, SiblingIndexOrdersChildren)
{
    Transform& parent = world->CreateGameObject("p")->transform();
    Transform& a = world->CreateGameObject("a")->transform();
    Transform& b = world->CreateGameObject("b")->transform();
    Transform& c = world->CreateGameObject("c")->transform();
    a.SetParent(&parent);
    b.SetParent(&parent);
    c.SetParent(&parent);
    // Children start in the order they were attached: a, b, c. This makes it c, a, b, and moving a
    // last then gives c, b, a.
    c.SetAsFirstSibling();
    EXPECT_EQ(parent.GetChild(0), &c);
    EXPECT_EQ(a.GetSiblingIndex(), 1);
    a.SetAsLastSibling();
    EXPECT_EQ(parent.GetChild(2), &a);
    EXPECT_EQ(parent.Find("b"), &b);
    EXPECT_EQ(parent.Find("missing"), nullptr);
}

TEST_F(WorldTest, VersionChangesWhenAnAncestorMoves)
{
    Transform& parent = world->CreateGameObject("p")->transform();
    Transform& child = world->CreateGameObject("c")->transform();
    child.SetParent(&parent);
    // Nothing is written to the child after this point, so a larger number can only come from its
    // ancestor. Code that caches by version relies on that to notice inherited movement.
    const uint64_t before = child.version();
    parent.SetPosition({1, 2, 3});
    EXPECT_GT(child.version(), before);
}

TEST_F(WorldTest, VersionTableHoldsEachTransformsOwnChanges)
{
    Transform& parent = world->CreateGameObject("p")->transform();
    Transform& child = world->CreateGameObject("c")->transform();
    // Reads the entry stored for this transform alone, without its ancestors, whereas version()
    // takes them into account. The table is fetched again on each call, through the current world.
    const auto own = [](const Transform& t) { return Transform::versionTable()[t.versionSlot()]; };
    EXPECT_NE(parent.versionSlot(), child.versionSlot());
    uint64_t epoch = Transform::parentEpoch();
    child.SetParent(&parent);
    EXPECT_NE(Transform::parentEpoch(), epoch);
    // Taken after the reparenting, so that the comparison below sees only the effect of the
    // parent's move.
    const uint64_t childOwn = own(child);
    parent.SetPosition({1, 2, 3});
    // A parent's move changes the child's version but not the child's own entry.
    EXPECT_EQ(own(parent), parent.version());
    EXPECT_EQ(own(child), childOwn);
    EXPECT_EQ(child.version(), std::max(own(child), own(parent)));
    child.SetLocalPosition({0, 1, 0});
    // The child's change is now newer than the parent's, so its own entry is the larger of the two
    // and equals its version.
    EXPECT_EQ(own(child), child.version());

    // A destroyed transform moves the epoch; its slot goes to a later transform, whose own
    // number it then holds.
    epoch = Transform::parentEpoch();
    // Read before the destruction, because the child reference must not be used afterwards.
    const uint32_t slot = child.versionSlot();
    // Destroyed at once, not at the end of a frame, so the slot is already free when the next
    // transform is made.
    world->DestroyImmediate(&child.gameObject());
    EXPECT_NE(Transform::parentEpoch(), epoch);
    Transform& later = world->CreateGameObject("later")->transform();
    EXPECT_EQ(later.versionSlot(), slot);
    EXPECT_EQ(own(later), later.version());
}

TEST(TransformChangesTest, EachWorldNumbersItsOwnTransforms)
{
    World a;
    Transform& inA = a.CreateGameObject("a")->transform();
    World b;
    Transform& inB = b.CreateGameObject("b")->transform();
    // The static functions answer for the current world, here b. World a has to be asked through
    // its transformChanges().
    const uint64_t counterB = Transform::changeCounter();
    const uint64_t hierarchyB = Transform::hierarchyEpoch();
    const uint64_t parentB = Transform::parentEpoch();
    // Moving, reparenting and adding objects in a (b current) leaves b's numbering alone.
    inA.SetPosition({1, 0, 0});
    // The counter stands at the number given to the latest change, and that was the move of inA.
    EXPECT_EQ(a.transformChanges().changeCounter(), inA.version());
    Transform& childA = a.CreateGameObject("child")->transform();
    childA.SetParent(&inA);
    a.DestroyImmediate(&childA.gameObject());
    EXPECT_EQ(Transform::changeCounter(), counterB);
    EXPECT_EQ(Transform::hierarchyEpoch(), hierarchyB);
    EXPECT_EQ(Transform::parentEpoch(), parentB);
    EXPECT_EQ(&a.transformChanges(), inA.changes());
    EXPECT_EQ(&b.transformChanges(), inB.changes());
    // Each world's version table is its own: the same slot holds each world's transform.
    EXPECT_EQ(inA.versionSlot(), inB.versionSlot());
    EXPECT_EQ(a.transformChanges().versionTable()[inA.versionSlot()], inA.version());
    EXPECT_EQ(Transform::versionTable()[inB.versionSlot()], inB.version());
}

TEST(TransformChangesTest, AnObjectMadeWhileAnotherWorldIsCurrentJoinsItsOwnWorld)
{
    World a;
    World b;  // current
    Transform& t = a.CreateGameObject("x")->transform();
    // Membership follows the world whose CreateGameObject was called, not the current one.
    EXPECT_EQ(t.changes(), &a.transformChanges());
    const size_t liveInB = b.transformChanges().liveTransforms();
    t.SetPosition({0, 1, 0});
    EXPECT_EQ(b.transformChanges().liveTransforms(), liveInB);
    // The move is recorded in a's table although b is current, because a transform reports to the
    // changes object of its own world.
    EXPECT_EQ(a.transformChanges().versionTable()[t.versionSlot()], t.version());
}

namespace
{
// The world placement worked out from the local values alone, walking the parents: what the
// cached world values must agree with after any change.
Matrix4x4 ReferenceMatrix(const Transform& t)
{
    // Starts with the transform's own matrix and multiplies each parent in on the left, giving
    // root * ... * parent * local. The reverse order would apply the outermost placement first.
    Matrix4x4 m = Matrix4x4::TRS(t.localPosition(), t.localRotation(), t.localScale());
    for (const Transform* p = t.parent(); p; p = p->parent())
        m = Matrix4x4::TRS(p->localPosition(), p->localRotation(), p->localScale()) * m;
    return m;
}

Quaternion ReferenceRotation(const Transform& t)
{
    // Composes rotations alone, in the same parent-on-the-left order. Scale is left out, so skew
    // in the matrix does not enter the expected rotation.
    Quaternion q = t.localRotation();
    for (const Transform* p = t.parent(); p; p = p->parent())
        q = p->localRotation() * q;
    return q;
}

// Checks the different ways of reading a world placement against the reference, so that a stale
// value in one of them shows even when the others are fresh.
void ExpectPlacement(const Transform& t, const std::string& when)
{
    const Matrix4x4 m = ReferenceMatrix(t);
    // Three different non-zero components, so a swapped axis or a scale missing on one axis
    // changes the result.
    const Vector3 probe{0.3f, -1.2f, 2.5f};
    SCOPED_TRACE(t.gameObject().name() + ", " + when);
    ExpectNear(t.position(), m.MultiplyPoint3x4(Vector3::zero));
    ExpectNear(t.TransformPoint(probe), m.MultiplyPoint3x4(probe));
    // A vector takes rotation and scale but no translation, hence MultiplyVector here and
    // MultiplyPoint3x4 for points.
    ExpectNear(t.TransformVector(probe), m.MultiplyVector(probe));
    ExpectNear(t.localToWorldMatrix().MultiplyPoint3x4(probe), m.MultiplyPoint3x4(probe));
    // q and -q are the same rotation, so the sign of the dot product is dropped. For unit
    // quaternions a limit of 0.99999 allows about half a degree of difference.
    EXPECT_GT(std::fabs(Quaternion::Dot(t.rotation(), ReferenceRotation(t))), 0.99999f);
    ExpectNear(t.forward(), ReferenceRotation(t) * Vector3::forward);
}
}  // namespace

TEST_F(WorldTest, CachedWorldPlacementFollowsEveryKindOfChange)
{
    // A chain of four, rotated and scaled unevenly (so a child of a scaled, rotated parent is
    // skewed), and a second root to move a branch to.
    Transform& root = world->CreateGameObject("root")->transform();
    Transform& mid = world->CreateGameObject("mid")->transform();
    Transform& leaf = world->CreateGameObject("leaf")->transform();
    Transform& tip = world->CreateGameObject("tip")->transform();
    Transform& other = world->CreateGameObject("other")->transform();
    mid.SetParent(&root, false);
    leaf.SetParent(&mid, false);
    tip.SetParent(&leaf, false);
    root.SetLocalPosition({1, 2, 3});
    root.SetLocalRotation(Quaternion::Euler(10, 20, 30));
    root.SetLocalScale({2, 1, 0.5f});
    mid.SetLocalPosition({0, 1, 0});
    mid.SetLocalRotation(Quaternion::Euler(0, 45, 0));
    leaf.SetLocalPosition({1, 0, 1});
    leaf.SetLocalScale({1, 3, 1});
    tip.SetLocalPosition({0, 0, 2});
    other.SetLocalPosition({-5, 0, 0});
    other.SetLocalRotation(Quaternion::Euler(0, 90, 0));
    const std::vector<Transform*> all{&root, &mid, &leaf, &tip, &other};
    const auto expectAll = [&](const std::string& when)
    {
        for (const Transform* t : all)
            ExpectPlacement(*t, when);
    };
    // Reading all five transforms here also fills their cached values, so the first change below
    // has something to make stale.
    expectAll("built");

    // Each change is read back at once (the read refreshes what the change made stale) and
    // again after a further change above it.
    const std::vector<std::pair<std::string, std::function<void()>>> changes{
        {"root moved",
         [&] {
             root.SetPosition({4, -1, 0});
         }},
        {"mid turned",
         [&] {
             mid.Rotate({0, 0, 25});
         }},
        {"root scaled",
         [&] {
             root.SetLocalScale({1, 2, 1});
         }},
        {"leaf placed in world",
         [&] {
             leaf.SetPosition({0, 5, 5});
         }},
        {"tip turned in world", [&] { tip.SetRotation(Quaternion::Euler(0, 0, 90)); }},
        {"mid to other, world kept", [&] { mid.SetParent(&other, true); }},
        {"other moved",
         [&] {
             // Moves other from (-5, 0, 0) to (-5, 0, 3). In its own space the same step would go
             // along +x, because it is turned by 90 degrees. The branch from mid down hangs under
             // it at this point and must follow.
             other.Translate({0, 0, 3}, Space::World);
         }},
        {"mid back, local kept", [&] { mid.SetParent(&root, false); }},
        {"leaf made a root", [&] { leaf.SetParent(nullptr); }},
        {"leaf back under mid", [&] { leaf.SetParent(&mid); }},
        {"mid made a root, world kept", [&] { mid.SetParent(nullptr, true); }},
    };
    // The steps build on each other: each starts from the hierarchy the previous one left, so
    // their order matters.
    for (const auto& [what, change] : changes)
    {
        change();
        // The reference comes from the current local values, so this proves that cached and local
        // values agree, not that a reparented branch stayed exactly in place. Position, rotation
        // and scale alone cannot always reproduce a skewed placement.
        expectAll(what);
    }
}
