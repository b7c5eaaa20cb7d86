// Single-instance managers: found, created on demand, initialised once, gone with their world.
#include "core/services/mono_singleton.h"

#include <gtest/gtest.h>

#include "services_fixture.h"

namespace
{
// Counts Init calls twice, per class and per object. The class count shows that nothing ran again,
// while the object count shows which instance ran it.
class CounterManager : public VXCore::MonoSingleton<CounterManager>
{
public:
    inline static int s_inits = 0;
    int initsOfThis = 0;

protected:
    void Init() override
    {
        ++s_inits;
        ++initsOfThis;
    }
};

class MonoSingletonTest : public ServicesTest
{
protected:
    // Class-wide state outlives a test, so the singleton's own state and the counter are both put
    // back before each one.
    void SetUp() override
    {
        ServicesTest::SetUp();
        CounterManager::ResetForTests();
        CounterManager::s_inits = 0;
    }
};

TEST_F(MonoSingletonTest, InstanceCreatesOneObjectNamedAfterTheTypeAndInitsOnce)
{
    CounterManager* first = CounterManager::Instance();
    ASSERT_NE(first, nullptr);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(CounterManager::Instance(), first);
    EXPECT_EQ(CounterManager::s_inits, 1);
    EXPECT_TRUE(first->IsTemporaryInstance());
    EXPECT_EQ(first->gameObject().name(), "CounterManager");
    EXPECT_EQ(world->FindObjectsOfType<CounterManager>().size(), 1u);
    // It survives scene loads.
    EXPECT_EQ(first->gameObject().scene(), world->persistentScene());
}

TEST_F(MonoSingletonTest, SceneInstanceInitsAtCreationAndDuplicatesGo)
{
    auto* placed = world->CreateGameObject("Placed")->AddComponent<CounterManager>();
    // Init ran inside AddComponent, because the object was active; nobody had asked for Instance()
    // yet.
    EXPECT_EQ(CounterManager::s_inits, 1);
    EXPECT_EQ(CounterManager::Instance(), placed);
    EXPECT_FALSE(placed->IsTemporaryInstance());
    auto* duplicate = world->CreateGameObject("Duplicate")->AddComponent<CounterManager>();
    // The duplicate is refused before its Init. Its pointer must not be used after the Step below,
    // which removes it.
    EXPECT_EQ(duplicate->initsOfThis, 0);
    Step();
    EXPECT_EQ(world->FindObjectsOfType<CounterManager>().size(), 1u);
    EXPECT_EQ(CounterManager::Instance(), placed);
    EXPECT_EQ(CounterManager::s_inits, 1);
}

TEST_F(MonoSingletonTest, AnInactiveSceneInstanceInitsWhenActivated)
{
    engine::GameObject* object = world->CreateGameObject("Later");
    // While the object is inactive, adding the component does not run its creation hook, so Init
    // waits for SetActive(true).
    object->SetActive(false);
    object->AddComponent<CounterManager>();
    EXPECT_EQ(CounterManager::s_inits, 0);
    object->SetActive(true);
    EXPECT_EQ(CounterManager::s_inits, 1);
    EXPECT_EQ(CounterManager::Instance()->gameObject().name(), "Later");
}

TEST_F(MonoSingletonTest, ANewWorldGetsANewInstanceAndQuitStopsCreation)
{
    CounterManager::Instance();
    Reset();
    // PeekInstance looks without creating; Instance() would make a new object here and hide the
    // result.
    EXPECT_EQ(CounterManager::PeekInstance(), nullptr);
    CounterManager* second = CounterManager::Instance();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->initsOfThis, 1);
    // The class count spans both worlds: one Init in the first and one in the second.
    EXPECT_EQ(CounterManager::s_inits, 2);

    world->SendApplicationQuit();
    EXPECT_EQ(CounterManager::Instance(), second) << "a live instance is still given out";
    // Destroyed at once and not at the end of the frame, so the next call finds no live instance
    // and has to refuse to create one after the quit.
    engine::DestroyImmediate(&second->gameObject());
    EXPECT_EQ(CounterManager::Instance(), nullptr);
    EXPECT_EQ(world->FindObjectsOfType<CounterManager>().size(), 0u);
}

}  // namespace
