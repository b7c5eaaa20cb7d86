// Ray casts: nearest and all hits, shapes, masks, triggers, start inside, limits, freshness.
#include <cmath>
#include <functional>
#include <vector>

#include "engine/physics/layer_mask.h"
#include "physics_test_util.h"

namespace engine::test
{
namespace
{
// Casts rays at small hand-placed scenes and compares the hit's collider, distance, normal and
// body with values worked out from the geometry. Each test starts with the fresh world of the base
// fixture, builds colliders through its helpers and queries them through the static Physics
// functions. Many tests cast without stepping first, so they also rely on a query seeing colliders
// that were just made or changed. Most scenes lie along the z axis with the ray starting at the
// origin, so an expected distance is the centre's z minus the half size.
class RaycastTest : public PhysicsTest
{
};

TEST_F(RaycastTest, NearestAndAllHitsAlongTheRay)
{
    // Made far to near so that the sorted order is not the creation order.
    auto* far = Box("far", {0, 0, 15});
    auto* mid = Box("mid", {0, 0, 10});
    auto* near = Box("near", {0, 0, 5});

    RaycastHit hit;
    // The unit boxes reach half a unit from their centres, so the nearest face is at 5 - 0.5 = 4.5
    // and the farthest box's face at 15 - 0.5 = 14.5.
    ASSERT_TRUE(Physics::Raycast(Vector3::zero, Vector3::forward, hit));
    EXPECT_EQ(hit.collider, near);
    EXPECT_NEAR(hit.distance, 4.5f, 1e-5f);
    EXPECT_EQ(hit.point, Vector3(0, 0, 4.5f));
    EXPECT_EQ(hit.normal, Vector3(0, 0, -1));
    EXPECT_EQ(hit.transform, &near->transform());
    // With no Rigidbody on the object or above it, the body is null and the transform is the
    // collider's own.
    EXPECT_EQ(hit.rigidbody, nullptr);

    const auto all = Physics::RaycastAll(Ray(Vector3::zero, Vector3::forward));
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].collider, near);
    EXPECT_EQ(all[1].collider, mid);
    EXPECT_EQ(all[2].collider, far);
    EXPECT_NEAR(all[2].distance, 14.5f, 1e-5f);

    // The direction need not be unit length; a zero direction hits nothing.
    EXPECT_TRUE(Physics::Raycast(Vector3::zero, Vector3(0, 0, 7), hit));
    // The distance is in world units, not in multiples of the direction's length: a direction of
    // length 7 still gives 4.5.
    EXPECT_NEAR(hit.distance, 4.5f, 1e-5f);
    EXPECT_FALSE(Physics::Raycast(Vector3::zero, Vector3::zero, hit));
}

TEST_F(RaycastTest, ExactDistanceAndNormalPerShape)
{
    // Each case builds one collider on an object at the origin. The directions are unit vectors,
    // which the check of the hit point needs, since it computes origin + direction * distance.
    struct Case
    {
        const char* name;
        std::function<void(PhysicsTest&, GameObject&)> build;
        Vector3 origin;
        Vector3 direction;
        float distance;
        Vector3 normal;
    };
    const Case cases[] = {
        {"sphere",
         [](PhysicsTest&, GameObject& go) { go.AddComponent<SphereCollider>()->SetRadius(1); },
         {0, 0, -5},
         Vector3::forward,
         4.0f,
         {0, 0, -1}},
        {"scaled sphere (largest axis scales the radius)",
         [](PhysicsTest&, GameObject& go)
         {
             // The largest scale axis is y with 2, so the radius becomes 0.5 * 2 = 1 in all
             // directions and the ray along z travels 5 - 1 = 4, although the z scale is 1.
             go.transform().SetLocalScale({1, 2, 1});
             go.AddComponent<SphereCollider>()->SetRadius(0.5f);
         },
         {0, 0, -5},
         Vector3::forward,
         4.0f,
         {0, 0, -1}},
        {"capsule side",
         [](PhysicsTest&, GameObject& go)
         {
             // The height of 3 includes both caps, so the straight part runs from y = -1 to 1. The
             // ray at y = 0.9 still meets the side, and the distance is 5 - 0.5 = 4.5.
             auto* c = go.AddComponent<CapsuleCollider>();
             c->SetRadius(0.5f);
             c->SetHeight(3);
         },
         {0, 0.9f, -5},
         Vector3::forward,
         4.5f,
         {0, 0, -1}},
        {"capsule cap",
         [](PhysicsTest&, GameObject& go)
         {
             // The top of the cap is at half the height, 1.5, so the ray from y = 10 travels 8.5.
             // Were the caps added on top of the height, it would be 8.
             auto* c = go.AddComponent<CapsuleCollider>();
             c->SetRadius(0.5f);
             c->SetHeight(3);
         },
         {0, 10, 0},
         Vector3::down,
         8.5f,
         {0, 1, 0}},
        {"capsule along x",
         [](PhysicsTest&, GameObject& go)
         {
             // Direction 0 lays the capsule along x, so its tip is at x = 1.5 and the ray from x =
             // 10 travels 8.5.
             auto* c = go.AddComponent<CapsuleCollider>();
             c->SetRadius(0.5f);
             c->SetHeight(3);
             c->SetDirection(0);
         },
         {10, 0, 0},
         Vector3::left,
         8.5f,
         {1, 0, 0}},
        {"long box turned onto the ray",
         [](PhysicsTest&, GameObject& go)
         {
             // The quarter turn about y brings the side of length 3 onto the z axis, so the near
             // face is at z = -1.5 and the distance is 5 - 1.5 = 3.5.
             go.transform().SetRotation(Quaternion::Euler(0, 90, 0));
             go.AddComponent<BoxCollider>()->SetSize({3, 1, 1});
         },
         {0, 0, -5},
         Vector3::forward,
         3.5f,
         {0, 0, -1}},
        {"box face turned 30 degrees",
         [](PhysicsTest&, GameObject& go)
         {
             // The ray meets the tilted face at an angle, so the half thickness of 0.5 counts as
             // 0.5 / cos 30, about 0.577, along the ray. That gives a distance of about 4.423.
             go.transform().SetRotation(Quaternion::Euler(0, 30, 0));
             go.AddComponent<BoxCollider>()->SetSize({4, 1, 1});
         },
         // The near face, 0.5 from the centre along the turned normal (-sin 30, 0, -cos 30).
         {0, 0, -5},
         Vector3::forward,
         5.0f - 0.5f / std::cos(30.0f * Mathf::Deg2Rad),
         Vector3(-0.5f, 0, -std::cos(30.0f * Mathf::Deg2Rad))},
        {"box with centre offset",
         [](PhysicsTest&, GameObject& go)
         {
             // The offset moves the box but not its object: the near face is at 2 - 0.5 = 1.5,
             // which is 6.5 from the origin of the ray at z = -5.
             auto* b = go.AddComponent<BoxCollider>();
             b->SetCenter({0, 0, 2});
         },
         {0, 0, -5},
         Vector3::forward,
         6.5f,
         {0, 0, -1}},
        {"plane",
         [](PhysicsTest&, GameObject& go) { go.AddComponent<PlaneCollider>(); },
         {1, 5, 1},
         Vector3::down,
         5.0f,
         {0, 1, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GameObject* go = Make(c.name, Vector3::zero);
        c.build(*this, *go);
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast(c.origin, c.direction, hit));
        EXPECT_NEAR(hit.distance, c.distance, 1e-4f);
        EXPECT_NEAR(Vector3::Distance(hit.normal, c.normal), 0.0f, 1e-4f);
        EXPECT_NEAR(Vector3::Distance(hit.point, c.origin + c.direction * c.distance), 0.0f, 1e-4f);
        // All cases share the origin, so the object must be gone at once or the next case could
        // hit it instead.
        world->DestroyImmediate(go);
    }
}

TEST_F(RaycastTest, LayerMasksAndIgnoreRaycast)
{
    // Layer 8 gets its name here so that GetMask can find it by name further down.
    LayerMask::SetLayerName(8, "Ground");
    auto* ground = Box("ground", {0, 0, 10});
    ground->gameObject().SetLayer(8);
    auto* ignored = Box("ignored", {0, 0, 5});
    ignored->gameObject().SetLayer(2);

    RaycastHit hit;
    // Layer 2 is skipped by the default mask, so the ray goes on to the ground.
    ASSERT_TRUE(Physics::Raycast(Vector3::zero, Vector3::forward, hit));
    EXPECT_EQ(hit.collider, ground);
    // The full mask includes layer 2, so the nearer box now stops the ray.
    ASSERT_TRUE(Physics::Raycast(Vector3::zero, Vector3::forward, hit, Mathf::Infinity, Physics::ALL_LAYERS));
    EXPECT_EQ(hit.collider, ignored);
    // The two boxes are on layers 8 and 2, so a mask of the default layer alone leaves nothing to
    // hit.
    EXPECT_FALSE(Physics::Raycast(Vector3::zero, Vector3::forward, hit, Mathf::Infinity,
                                  LayerMask::GetMask("Default")));
    // Names combine into one mask, and a named layer that has no colliders does no harm.
    EXPECT_TRUE(Physics::Raycast(Vector3::zero, Vector3::forward, hit, Mathf::Infinity,
                                 LayerMask::GetMask("Ground", "Water")));
    EXPECT_EQ(hit.collider, ground);

    EXPECT_EQ(LayerMask::NameToLayer("Ignore Raycast"), 2);
    EXPECT_EQ(LayerMask::NameToLayer("UI"), 5);
    // An unknown name gives -1, which is not a valid shift count, so callers must check it before
    // building a mask from it.
    EXPECT_EQ(LayerMask::NameToLayer("Nope"), -1);
    // Layers 1 and 4 give the bits 2 and 16, so the mask is 18.
    EXPECT_EQ(LayerMask::GetMask("TransparentFX", "Water"), (1 << 1) | (1 << 4));
}

TEST_F(RaycastTest, TriggersAreHitUnlessOnIgnoreRaycast)
{
    auto* area = Box("area", {0, 0, 5});
    area->SetIsTrigger(true);
    auto* wall = Box("wall", {0, 0, 10});

    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vector3::zero, Vector3::forward, hit));
    EXPECT_EQ(hit.collider, area);
    // Ignoring triggers makes the ray pass through the area and go on to the wall behind it,
    // rather than end with no hit.
    ASSERT_TRUE(Physics::Raycast(Vector3::zero, Vector3::forward, hit, Mathf::Infinity,
                                 Physics::DEFAULT_RAYCAST_LAYERS, QueryTriggerInteraction::Ignore));
    EXPECT_EQ(hit.collider, wall);

    // Triggers are still included in the next cast; it is the default layer mask that now skips
    // the area.
    area->gameObject().SetLayer(2);
    ASSERT_TRUE(Physics::Raycast(Vector3::zero, Vector3::forward, hit));
    EXPECT_EQ(hit.collider, wall);
}

TEST_F(RaycastTest, ARayStartingInsideAColliderDoesNotHitIt)
{
    // The box spans -2 to 2 on each axis, so the ray starts at its centre and leaves through a
    // face at z = 2. That exit must not count as a hit, in the single cast or in the list of all
    // hits.
    auto* outer = Box("outer", {0, 0, 0}, {4, 4, 4});
    auto* other = Box("other", {0, 0, 10});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vector3::zero, Vector3::forward, hit));
    EXPECT_EQ(hit.collider, other);
    const auto all = Physics::RaycastAll(Vector3::zero, Vector3::forward);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].collider, other);
    // From outside, the same box is hit.
    ASSERT_TRUE(Physics::Raycast(Vector3(0, 0, -5), Vector3::forward, hit));
    EXPECT_EQ(hit.collider, outer);
}

TEST_F(RaycastTest, MaxDistanceLimitsTheRay)
{
    // The near face is at 4.5, so a limit of 4.4 falls just short and 4.6 just reaches it. The
    // box's centre at 5 lies beyond both limits, so the limit applies to the surface.
    Box("box", {0, 0, 5});
    EXPECT_FALSE(Physics::Raycast(Vector3::zero, Vector3::forward, 4.4f));
    EXPECT_TRUE(Physics::Raycast(Vector3::zero, Vector3::forward, 4.6f));
    EXPECT_TRUE(Physics::RaycastAll(Vector3::zero, Vector3::forward, 4.4f).empty());
    EXPECT_FALSE(Physics::Raycast(Vector3::zero, Vector3::back));
}

TEST_F(RaycastTest, SeesCollidersMovedSinceTheLastStep)
{
    auto* box = Box("box", {0, 0, 5});
    GameObject* parent = Make("parent", {0, 0, 0});
    auto* child = Make("child", {0, 0, 20}, &parent->transform())->AddComponent<SphereCollider>();
    // The step lets the physics world take in the first poses, so the casts below would show a
    // stale copy if a query did not refresh it.
    Step();

    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vector3::zero, Vector3::forward, hit));
    EXPECT_EQ(hit.collider, box);
    // Moved without a step in between: the next query sees the new place.
    box->transform().SetPosition({0, 0, 30});
    ASSERT_TRUE(Physics::Raycast(Vector3::zero, Vector3::forward, hit));
    EXPECT_EQ(hit.collider, child);
    // The sphere has its default radius of 0.5 and is at z = 20, so the distance is 19.5.
    EXPECT_NEAR(hit.distance, 19.5f, 1e-4f);
    // A parent's move carries its child's collider.
    parent->transform().SetPosition({0, 0, -10});
    ASSERT_TRUE(Physics::Raycast(Vector3::zero, Vector3::forward, hit));
    EXPECT_EQ(hit.collider, child);
    // The parent at -10 puts the child at 20 - 10 = 10, and its surface at 9.5. The box waits
    // behind it at 30.
    EXPECT_NEAR(hit.distance, 9.5f, 1e-4f);
    // A size change too.
    box->transform().SetPosition({0, 0, 5});
    // A depth of 3 brings the near face to 5 - 1.5 = 3.5, in front of the child at 9.5, with the
    // box's position unchanged by the resize.
    box->SetSize({1, 1, 3});
    ASSERT_TRUE(Physics::Raycast(Vector3::zero, Vector3::forward, hit));
    EXPECT_EQ(hit.collider, box);
    EXPECT_NEAR(hit.distance, 3.5f, 1e-4f);
}

TEST_F(RaycastTest, CollidersFollowTheirParentChainThroughReparenting)
{
    // A collider follows its parent; moved under another parent it follows that one and no
    // longer the old one, three levels down it follows the top, and at the root itself.
    GameObject* first = Make("first", {0, 0, 0});
    GameObject* second = Make("second", {0, 0, 0});
    GameObject* top = Make("top", {0, 0, 0});
    GameObject* middle = Make("middle", {0, 0, 0}, &top->transform());
    auto* sphere = Make("sphere", {0, 0, 10}, &first->transform())->AddComponent<SphereCollider>();
    Step();
    RaycastHit hit;
    // A miss returns -1, which no expected distance here comes near, so it fails the comparison
    // instead of passing with a stale hit.
    const auto distance = [&]
    {
        const bool any = Physics::Raycast(Vector3::zero, Vector3::forward, hit);
        return any ? hit.distance : -1.0f;
    };
    EXPECT_NEAR(distance(), 9.5f, 1e-4f);
    first->transform().SetPosition({0, 0, 5});
    EXPECT_NEAR(distance(), 14.5f, 1e-4f);
    // Each pair names the new parent and the transform that then moves. In the second, the sphere
    // hangs below middle while top moves, so the move has to pass through two levels.
    const std::vector<std::pair<Transform*, Transform*>> moves = {
        {&second->transform(), &second->transform()},  // new parent, which then moves
        {&middle->transform(), &top->transform()},     // a chain of three, whose top moves
        {nullptr, &sphere->transform()}};              // the root, moving itself
    // The expected distance starts at 14.5, from the sphere at z = 15, and drops by 2 per pass:
    // 12.5, 10.5, 8.5.
    float z = 14.5f;
    for (const auto& [parent, mover] : moves)
    {
        // The sphere keeps its world position when its parent changes; otherwise the running
        // distance in z would no longer hold.
        sphere->transform().SetParent(parent, true);
        // Stepping under the new parent first means that the move after it is the only thing the
        // next query has to pick up.
        Step();
        mover->SetPosition(mover->position() - Vector3(0, 0, 2));
        z -= 2;
        EXPECT_NEAR(distance(), z, 1e-4f);
        // Only the former parent moves here, so a sphere still tied to it would be found one unit
        // farther away.
        first->transform().SetPosition(first->transform().position() + Vector3(0, 0, 1));
        EXPECT_NEAR(distance(), z, 1e-4f) << "the old parent moved";
    }
}

TEST_F(RaycastTest, HitsAtTheSameDistanceGoToTheColliderRegisteredFirst)
{
    // The four boxes coincide exactly, so every distance is equal and only the rule for ties
    // decides the result.
    std::vector<BoxCollider*> boxes;
    for (const char* name : {"first", "second", "third", "fourth"})
        boxes.push_back(Box(name, {0, 0, 5}));
    // Switched off and on again: a collider keeps its place in the order.
    boxes[0]->SetEnabled(false);
    boxes[0]->SetEnabled(true);
    Step();
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vector3::zero, Vector3::forward, hit));
    EXPECT_EQ(hit.collider, boxes[0]);
    // The list of all hits must break ties the same way as the single cast, so its order is
    // checked in full.
    const std::vector<RaycastHit> all = Physics::RaycastAll(Vector3::zero, Vector3::forward);
    ASSERT_EQ(all.size(), boxes.size());
    for (size_t i = 0; i < boxes.size(); ++i)
        EXPECT_EQ(all[i].collider, boxes[i]) << i;
}

TEST_F(RaycastTest, DisabledCollidersAndInactiveObjectsAreNeverHit)
{
    auto* box = Box("box", {0, 0, 5});
    box->SetEnabled(false);
    // There is no step between a switch and the cast after it, so each change has to show in the
    // very next query.
    EXPECT_FALSE(Physics::Raycast(Vector3::zero, Vector3::forward));
    box->SetEnabled(true);
    EXPECT_TRUE(Physics::Raycast(Vector3::zero, Vector3::forward));
    box->gameObject().SetActive(false);
    EXPECT_FALSE(Physics::Raycast(Vector3::zero, Vector3::forward));
    box->gameObject().SetActive(true);
    EXPECT_TRUE(Physics::Raycast(Vector3::zero, Vector3::forward));
    world->Destroy(&box->gameObject());
    // A step runs between Destroy and the last cast, so the test does not demand that the collider
    // vanish at the call itself.
    Step();
    EXPECT_FALSE(Physics::Raycast(Vector3::zero, Vector3::forward));
}

// The root has a body but no collider, and the limb has a collider but no body of its own. The hit
// names the limb as collider but takes both its body and its transform from the root, unlike a hit
// on a collider without a body.
TEST_F(RaycastTest, HitReportsTheBodyOfAChildCollider)
{
    GameObject* root = Make("body", {0, 0, 5});
    auto* body = root->AddComponent<Rigidbody>();
    body->SetIsKinematic(true);
    auto* limb = Make("limb", {0, 0, 1}, &root->transform())->AddComponent<SphereCollider>();
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vector3::zero, Vector3::forward, hit));
    EXPECT_EQ(hit.collider, limb);
    EXPECT_EQ(limb->attachedRigidbody(), body);
    EXPECT_EQ(hit.rigidbody, body);
    EXPECT_EQ(hit.transform, &root->transform());
    // The limb is at 5 + 1 = 6 in the world, less its radius of 0.5.
    EXPECT_NEAR(hit.distance, 5.5f, 1e-4f);
}

}  // namespace
}  // namespace engine::test
