// Objects and components: destruction rules, handles, active rules, lookups.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/world/world_fixture.h"
#include "engine/runtime/world.h"

using namespace engine;
using testing_support::WorldTest;

namespace
{
// Tests how objects and components are destroyed, tracked by handles, switched active and looked
// up. Components made by the fixture's helper append their disable and destroy callbacks to this
// list, so a test can compare the exact order. Destroy needs a Step before its effects show, while
// DestroyImmediate works within the call. The list is global and outlives each test, so the
// fixture empties it during set-up.
std::vector<std::string> g_events;

struct Tracked : Component
{
    std::string id;
    void OnDisable() override { g_events.push_back(id + ".OnDisable"); }
    void OnDestroy() override { g_events.push_back(id + ".OnDestroy"); }
};

struct Other : Component
{
};

class ObjectTest : public WorldTest
{
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        g_events.clear();
    }
    // Names the object and its Tracked component alike, so events can be matched to objects. The
    // parent is set before the component is added, so the component starts out in its final place
    // in the hierarchy. Without a parent the object stays at the root.
    Tracked* Make(const std::string& id, GameObject* parent = nullptr)
    {
        GameObject* go = world->CreateGameObject(id);
        if (parent)
            go->transform().SetParent(&parent->transform());
        auto* t = go->AddComponent<Tracked>();
        t->id = id;
        return t;
    }
};
}  // namespace

TEST_F(ObjectTest, DestroyTakesEffectAtTheEndOfTheFrameChildrenFirst)
{
    Tracked* root = Make("root");
    Tracked* child = Make("child", &root->gameObject());
    // No pointer is kept: its two events are enough to show that it went down with the root.
    Make("grandchild", &child->gameObject());
    Handle<GameObject> handle(&root->gameObject());
    Handle<Tracked> childHandle(child);

    Destroy(&root->gameObject());
    EXPECT_TRUE(handle.IsAlive()) << "destruction is deferred to the end of the frame";
    EXPECT_TRUE(g_events.empty());
    Step();
    EXPECT_FALSE(handle.IsAlive());
    EXPECT_FALSE(childHandle.IsAlive());
    // Each object finishes both OnDisable and OnDestroy before its parent's callbacks begin; the
    // tree is not disabled as a whole first.
    EXPECT_EQ(g_events,
              (std::vector<std::string>{"grandchild.OnDisable", "grandchild.OnDestroy", "child.OnDisable",
                                        "child.OnDestroy", "root.OnDisable", "root.OnDestroy"}));
    EXPECT_EQ(world->ObjectCount(), 0u);
}

TEST_F(ObjectTest, HandlesStayEmptyWhenSlotsAreReused)
{
    Tracked* a = Make("a");
    Handle<Tracked> stale(a);
    // Takes effect without a Step, so the slots are free before b is created. The old handle must
    // then stay empty instead of resolving to b.
    DestroyImmediate(&a->gameObject());
    Tracked* b = Make("b");  // likely reuses the freed slots
    EXPECT_FALSE(stale.IsAlive());
    EXPECT_EQ(stale.Get(), nullptr);
    EXPECT_TRUE(Handle<Tracked>(b).IsAlive());
    // Comparing with nullptr asks whether the target is alive, not whether the handle was ever
    // set; this one did point at an object.
    EXPECT_TRUE(stale == nullptr);
}

TEST_F(ObjectTest, HandlesFromAnotherWorldReadAsEmpty)
{
    Tracked* a = Make("a");
    Handle<Tracked> h(a);
    Reset();
    // The handle was made before Reset and must not resolve to anything in the world that follows.
    EXPECT_FALSE(h.IsAlive());
}

TEST_F(ObjectTest, DestroyingAComponentLeavesTheObject)
{
    Tracked* a = Make("a");
    a->gameObject().AddComponent<Other>();
    Destroy(a);
    Step();
    // The pointer a is no longer valid after the Step, so the object is fetched again by name.
    GameObject* go = world->Find("a");
    ASSERT_NE(go, nullptr);
    EXPECT_EQ(go->GetComponent<Tracked>(), nullptr);
    EXPECT_NE(go->GetComponent<Other>(), nullptr);
    EXPECT_EQ(g_events, (std::vector<std::string>{"a.OnDisable", "a.OnDestroy"}));
}

TEST_F(ObjectTest, DelayedDestroyWaitsForGameTime)
{
    Tracked* a = Make("a");
    Handle<Tracked> h(a);
    // At 1/60 s per frame, 0.5 s is 30 frames: after 29 the clock has moved 0.483 s and the object
    // lives, and the 30th frame removes it.
    Destroy(&a->gameObject(), 0.5);
    Step(29);
    EXPECT_TRUE(h.IsAlive());
    Step(1);
    EXPECT_FALSE(h.IsAlive());
}

TEST_F(ObjectTest, ActiveInHierarchyFollowsParents)
{
    Tracked* root = Make("root");
    Tracked* child = Make("child", &root->gameObject());
    root->gameObject().SetActive(false);
    EXPECT_FALSE(child->gameObject().activeInHierarchy());
    // activeSelf is the object's own switch and keeps its value; activeInHierarchy also needs
    // every ancestor to be active.
    EXPECT_TRUE(child->gameObject().activeSelf());
    // Deactivation runs from the parent down, the reverse of the order used for destruction.
    EXPECT_EQ(g_events, (std::vector<std::string>{"root.OnDisable", "child.OnDisable"}));
    EXPECT_EQ(world->Find("child"), nullptr) << "Find sees active objects only";
    EXPECT_EQ(world->FindObjectOfType<Tracked>(), nullptr);
    // The true argument includes inactive objects, which the plain search above leaves out.
    EXPECT_NE(world->FindObjectOfType<Tracked>(true), nullptr);
    // Reparenting an object under an inactive parent deactivates it.
    Tracked* loose = Make("loose");
    loose->transform().SetParent(&root->transform());
    EXPECT_FALSE(loose->gameObject().activeInHierarchy());
}

TEST_F(ObjectTest, ComponentLookupsWalkTheHierarchy)
{
    Tracked* root = Make("root");
    Tracked* child = Make("child", &root->gameObject());
    child->gameObject().AddComponent<Other>();
    EXPECT_EQ(child->GetComponentInParent<Tracked>(), child) << "self first";
    EXPECT_EQ(child->gameObject().GetComponentInParent<Other>(), child->GetComponent<Other>());
    EXPECT_EQ(root->GetComponentInChildren<Other>(), child->GetComponent<Other>());
    // The search includes the object it starts from, so root and child make 2. Once the child is
    // inactive it counts only when true is passed.
    EXPECT_EQ(root->GetComponentsInChildren<Tracked>().size(), 2u);
    child->gameObject().SetActive(false);
    EXPECT_EQ(root->GetComponentsInChildren<Tracked>().size(), 1u);
    EXPECT_EQ(root->GetComponentsInChildren<Tracked>(true).size(), 2u);
    // The path form of Find skips inactive objects as well; the same path works again once the
    // child is active.
    EXPECT_EQ(world->Find("root/child"), nullptr);
    child->gameObject().SetActive(true);
    EXPECT_EQ(world->Find("root/child"), &child->gameObject());
}

TEST_F(ObjectTest, PersistentObjectsKeepTheirOwnScene)
{
    Tracked* keep = Make("keep");
    DontDestroyOnLoad(&keep->gameObject());
    // Created after its parent became persistent, so it is the parenting that has to carry it into
    // the persistent scene.
    Tracked* child = Make("child", &keep->gameObject());
    EXPECT_EQ(child->gameObject().scene(), world->persistentScene());
}

TEST_F(ObjectTest, DestroyInsideOnDestroyIsSafe)
{
    // Destroying a runs its OnDestroy, which destroys b at once, and b's OnDestroy may come back
    // to a while a is still going down. That nested call has to stop there instead of recursing,
    // and an object count of 0 shows that both are gone.
    struct Chain : Component
    {
        Handle<GameObject> next;
        void OnDestroy() override
        {
            if (next)
                DestroyImmediate(next.Get());
        }
    };
    GameObject* a = world->CreateGameObject("a");
    GameObject* b = world->CreateGameObject("b");
    a->AddComponent<Chain>()->next = b;
    b->AddComponent<Chain>()->next = a;  // a cycle: each destroys the other
    Destroy(a);
    Step();
    EXPECT_EQ(world->ObjectCount(), 0u);
}
