// Transforms: world and local placement through parents, reparenting rules, sibling order.
#include <gtest/gtest.h>

#include "common/world/world_fixture.h"
#include "engine/runtime/world.h"

using namespace engine;
using testing_support::WorldTest;

namespace
{
void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-4f)
{
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
}  // namespace

TEST_F(WorldTest, WorldPlacementComposesThroughParents)
{
    Transform& parent = world->CreateGameObject("p")->transform();
    Transform& child = world->CreateGameObject("c")->transform();
    parent.SetPosition({10, 0, 0});
    parent.SetRotation(Quaternion::Euler(0, 90, 0));  // forward becomes +x
    parent.SetLocalScale({2, 2, 2});
    child.SetParent(&parent, false);
    child.SetLocalPosition({0, 0, 1});
    ExpectNear(child.position(), {12, 0, 0});
    ExpectNear(child.forward(), {1, 0, 0});
    ExpectNear(parent.InverseTransformPoint(child.position()), {0, 0, 1});
    child.SetPosition({10, 4, 0});
    ExpectNear(child.localPosition(), {0, 2, 0});
}

TEST_F(WorldTest, ReparentingKeepsWorldPlacementOnlyWhenAsked)
{
    Transform& parent = world->CreateGameObject("p")->transform();
    parent.SetPosition({0, 5, 0});
    Transform& a = world->CreateGameObject("a")->transform();
    a.SetPosition({1, 0, 0});
    a.SetParent(&parent, true);
    ExpectNear(a.position(), {1, 0, 0});
    ExpectNear(a.localPosition(), {1, -5, 0});
    Transform& b = world->CreateGameObject("b")->transform();
    b.SetPosition({1, 0, 0});
    b.SetParent(&parent, false);
    ExpectNear(b.position(), {1, 5, 0});
    // A cycle is refused and leaves the hierarchy as it was.
    parent.SetParent(&a);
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
    const uint64_t before = child.version();
    parent.SetPosition({1, 2, 3});
    EXPECT_GT(child.version(), before);
}
