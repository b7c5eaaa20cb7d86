// Per-phase component lists and typed component lookup: components are called exactly in the
// phases their class overrides, in creation order, through destruction and list compaction; a
// lookup gives dynamic_cast's answer whatever was looked up before on the same class.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/world/world_fixture.h"
#include "engine/runtime/world.h"

using namespace engine;
using testing_support::WorldTest;

namespace
{
std::vector<std::string> g_calls;

struct UpdateOnly : Component
{
    std::string id;
    void Update() override { g_calls.push_back(id + ".Update"); }
};
struct LateOnly : Component
{
    std::string id;
    void LateUpdate() override { g_calls.push_back(id + ".LateUpdate"); }
};
struct FixedOnly : Component
{
    std::string id;
    void FixedUpdate() override { g_calls.push_back(id + ".FixedUpdate"); }
};
// Inherits an Update override without declaring one.
struct DerivedUpdate : UpdateOnly
{
};
struct Nothing : Component
{
};
// Destroys a later component during Update: it must not be called afterwards.
struct Killer : Component
{
    Component* victim = nullptr;
    void Update() override
    {
        g_calls.push_back("killer.Update");
        if (victim)
            DestroyImmediate(victim);
        victim = nullptr;
    }
};

static_assert(detail::ComponentHooks::PhaseHooksOf<UpdateOnly>() == PHASE_HOOK_UPDATE);
static_assert(detail::ComponentHooks::PhaseHooksOf<DerivedUpdate>() == PHASE_HOOK_UPDATE);
static_assert(detail::ComponentHooks::PhaseHooksOf<LateOnly>() == PHASE_HOOK_LATE_UPDATE);
static_assert(detail::ComponentHooks::PhaseHooksOf<FixedOnly>() == PHASE_HOOK_FIXED_UPDATE);
static_assert(detail::ComponentHooks::PhaseHooksOf<Nothing>() == 0);

class PhaseListsTest : public WorldTest
{
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        g_calls.clear();
    }
    template <class T>
    T* Make(const std::string& id)
    {
        T* c = world->CreateGameObject(id)->AddComponent<T>();
        c->id = id;
        return c;
    }
};

TEST_F(PhaseListsTest, EachComponentRunsInTheOverriddenPhasesInCreationOrder)
{
    Make<LateOnly>("a");
    Make<UpdateOnly>("b");
    Make<FixedOnly>("c");
    Make<DerivedUpdate>("d");
    world->CreateGameObject("n")->AddComponent<Nothing>();
    world->clock().fixedDeltaTime = 1.0 / 60.0;
    Step();  // Start runs after the fixed steps: the first frame has no FixedUpdate yet
    g_calls.clear();
    Step();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"c.FixedUpdate", "b.Update", "d.Update", "a.LateUpdate"}));
}

TEST_F(PhaseListsTest, AttachedComponentOfUnknownClassGetsEveryPhase)
{
    // A component attached without its static type (content loading of an unregistered
    // factory) keeps every phase, so overrides are never skipped.
    GameObject* go = world->CreateGameObject("x");
    auto owned = std::make_unique<LateOnly>();
    owned->id = "x";
    Component* c = go->AttachComponent(std::move(owned));
    EXPECT_EQ(c->phaseHooks(), PHASE_HOOKS_ALL);
    Step(2);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"x.LateUpdate", "x.LateUpdate"}));
}

TEST_F(PhaseListsTest, DestroyedAndDisabledComponentsAreSkippedThroughCompaction)
{
    auto* killer = world->CreateGameObject("k")->AddComponent<Killer>();
    std::vector<UpdateOnly*> many;
    for (int i = 0; i < 600; ++i)
        many.push_back(Make<UpdateOnly>("u" + std::to_string(i)));
    killer->victim = many[0];
    Step();
    EXPECT_EQ(g_calls.size(), 600u);  // killer plus u1..u599
    EXPECT_EQ(g_calls[1], "u1.Update");
    // Enough destructions to compact the lists; the survivors keep their order.
    for (int i = 1; i < 590; ++i)
        Destroy(many[static_cast<size_t>(i)]);
    Step();
    many[591]->SetEnabled(false);
    g_calls.clear();
    Step();
    std::vector<std::string> expected{"killer.Update"};
    for (int i = 590; i < 600; ++i)
        if (i != 591)
            expected.push_back("u" + std::to_string(i) + ".Update");
    EXPECT_EQ(g_calls, expected);
    // A component created after compaction joins at the end.
    Make<UpdateOnly>("late");
    Step();
    g_calls.clear();
    Step();
    ASSERT_FALSE(g_calls.empty());
    EXPECT_EQ(g_calls.back(), "late.Update");
}

// Lookups through a base, a second base (non-zero offset) and an interface.
struct Interface
{
    virtual ~Interface() = default;
    virtual int Value() const = 0;
};
struct Padding
{
    virtual ~Padding() = default;
    double pad[3] = {1, 2, 3};
};
struct Base : Component
{
    int base = 1;
};
struct Both : Base, Interface
{
    int Value() const override { return 42; }
};
struct Other : Component, Padding, Interface
{
    int Value() const override { return 7; }
};

TEST_F(PhaseListsTest, LookupsMatchDynamicCastPerConcreteClass)
{
    GameObject* first = world->CreateGameObject("first");
    GameObject* second = world->CreateGameObject("second");
    Other* other = second->AddComponent<Other>();
    Both* both = first->AddComponent<Both>();
    // Asked in turn on different classes, so that cached answers of one class are reused on
    // the other and would show up if they leaked.
    for (int round = 0; round < 3; ++round)
    {
        EXPECT_EQ(first->GetComponent<Base>(), both);
        EXPECT_EQ(first->GetComponent<Both>(), both);
        EXPECT_EQ(first->GetComponent<Other>(), nullptr);
        Interface* viaFirst = first->GetComponent<Interface>();
        ASSERT_EQ(viaFirst, dynamic_cast<Interface*>(both));
        EXPECT_EQ(viaFirst->Value(), 42);
        EXPECT_EQ(second->GetComponent<Base>(), nullptr);
        Interface* viaSecond = second->GetComponent<Interface>();
        ASSERT_EQ(viaSecond, dynamic_cast<Interface*>(other));
        EXPECT_EQ(viaSecond->Value(), 7);
        EXPECT_EQ(second->GetComponent<Padding>(), dynamic_cast<Padding*>(other));
        EXPECT_EQ(second->GetComponent<Transform>(), &second->transform());
        EXPECT_EQ(world->FindObjectOfType<Other>(), other);
        EXPECT_EQ(world->FindObjectsOfType<Interface>().size(), 2u);
    }
    // A destroyed component is not found even though its class's answer is cached.
    DestroyImmediate(both);
    EXPECT_EQ(first->GetComponent<Interface>(), nullptr);
}
}  // namespace
