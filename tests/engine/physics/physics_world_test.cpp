// Registration in a PhysicsWorld: collider ids name one registration each, and pending moves of
// bodies apply in registration order, whatever order the scripts asked for them in.
#include "physics_test_util.h"

namespace engine::test
{
namespace
{
using PhysicsWorldTest = PhysicsTest;

TEST_F(PhysicsWorldTest, ColliderIdsNameOneRegistrationEach)
{
    SphereCollider* a = Sphere("a", {0, 0, 0}, 0.5f);
    const ColliderId first = a->id();
    ASSERT_FALSE(first.IsNull());
    EXPECT_TRUE(physics().Contains(first));

    // Disabled: out of the tables, and its old id names nothing.
    a->SetEnabled(false);
    EXPECT_TRUE(a->id().IsNull());
    EXPECT_FALSE(physics().Contains(first));
    EXPECT_FALSE(physics().Contains(ColliderId{}));

    // The freed slot goes to the next collider, under a new generation.
    SphereCollider* b = Sphere("b", {5, 0, 0}, 0.5f);
    EXPECT_EQ(b->id().index1, first.index1);
    EXPECT_NE(b->id(), first);
    EXPECT_FALSE(physics().Contains(first));

    // Enabled again: a new id, and both answer queries.
    a->SetEnabled(true);
    EXPECT_TRUE(physics().Contains(a->id()));
    EXPECT_NE(a->id(), first);
    EXPECT_NE(a->id(), b->id());
    EXPECT_EQ(physics().colliderCount(), 2u);
    EXPECT_TRUE(Physics::Raycast(Vector3(0, 5, 0), Vector3::down, 10.0f));

    // Destroyed: gone at the end of the frame.
    const ColliderId bId = b->id();
    world->Destroy(&b->gameObject());
    Step();
    EXPECT_FALSE(physics().Contains(bId));
    EXPECT_EQ(physics().colliderCount(), 1u);
}

TEST_F(PhysicsWorldTest, PendingMovesApplyInRegistrationOrder)
{
    // A kinematic parent and child both moved before the same step. The parent registered first
    // moves first, so the child lands where it was sent; the other way round the parent's move
    // carries the child on from there.
    struct Case
    {
        const char* name;
        bool parentFirst;
        bool childMovesFirst;  // the order of the MovePosition calls
        Vector3 child;         // the child's world position after the step
    };
    const Case cases[] = {
        {"parent registered first", true, false, {10, 0, 0}},
        {"parent registered first, calls reversed", true, true, {10, 0, 0}},
        {"child registered first", false, false, {11, 0, 0}},
        {"child registered first, calls reversed", false, true, {11, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ResetWorld();
        GameObject* parent = Make("parent", Vector3::zero);
        GameObject* child = Make("child", Vector3(2, 0, 0), &parent->transform());
        Rigidbody* parentBody = nullptr;
        Rigidbody* childBody = nullptr;
        if (c.parentFirst)
            parentBody = parent->AddComponent<Rigidbody>();
        childBody = child->AddComponent<Rigidbody>();
        if (!c.parentFirst)
            parentBody = parent->AddComponent<Rigidbody>();
        parentBody->SetIsKinematic(true);
        childBody->SetIsKinematic(true);
        child->AddComponent<SphereCollider>()->SetRadius(0.25f);
        Step();
        if (c.childMovesFirst)
            childBody->MovePosition({10, 0, 0});
        parentBody->MovePosition({1, 0, 0});
        if (!c.childMovesFirst)
            childBody->MovePosition({10, 0, 0});
        Step();
        EXPECT_EQ(child->transform().position(), c.child);
        // The collider was pushed from the child's final place.
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast(c.child + Vector3(0, 5, 0), Vector3::down, hit, 10.0f));
        EXPECT_EQ(hit.rigidbody, childBody);
    }
}
}  // namespace
}  // namespace engine::test
