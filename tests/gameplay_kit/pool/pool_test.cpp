// The object pool: fixed and dynamic sizes, first-in first-out reuse, parents and world placement
// on hand-out and return, Clear leaving handed-out elements alone, a pool without a template,
// and the timed spawner that runs a pool in a scene.
#include "gameplay_kit/pool/pool.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "common/world/world_fixture.h"
#include "core/debugging/debugger.h"
#include "engine/content/resources.h"
#include "engine/render/camera.h"
#include "engine/setup/engine_setup.h"
#include "gameplay_kit/helpers/register_helpers.h"
#include "gameplay_kit/pool/timed_pool_spawner.h"

using engine::Transform;
using engine::Vector3;
using VXGameplay::Pool;

namespace
{
// Base of the pool tests. Each test builds its own Pool from the shared template, with the holder
// as default parent. The holder stands away from the origin so that local and world placement
// differ: an element at local zero is at world (10, 0, 0), and mixing up the two shows in a
// position check.
class PoolTest : public testing_support::WorldTest
{
protected:
    void SetUp() override
    {
        engine::RegisterEngineTypes();
        VXGameplay::RegisterGameplayKitPoolTypes();
        WorldTest::SetUp();
        prefab = engine::Resources::Load("Prefabs/Toolkit/PoolItem");
        // A fatal failure in SetUp keeps the test body from running, so the tests can use the
        // template without checking it.
        ASSERT_NE(prefab, nullptr);
        holder = world->CreateGameObject("Holder");
        holder->transform().SetPosition({10, 0, 0});
    }
    std::shared_ptr<engine::Template> prefab;
    engine::GameObject* holder = nullptr;
};

TEST_F(PoolTest, InitialElementsAreIdleNamedChildrenOfTheDefaultParent)
{
    Pool pool(false, prefab, 3, &holder->transform());
    EXPECT_EQ(pool.IdleCount(), 3);
    ASSERT_EQ(holder->transform().childCount(), 3);
    for (Transform* child : holder->transform().children())
    {
        EXPECT_EQ(child->gameObject().name(), "PoolItem");
        EXPECT_FALSE(child->gameObject().activeSelf());
        // An element placed at the world origin instead would have the local position (-10, 0, 0)
        // here.
        EXPECT_EQ(child->localPosition(), Vector3::zero) << "placed by local values, not world ones";
    }
}

TEST_F(PoolTest, FixedPoolRunsDryDynamicPoolClonesAndReusesFirstInFirstOut)
{
    // With no initial elements the fixed pool is dry from the start, while the dynamic one has to
    // clone on each of its first two requests.
    Pool fixed(false, prefab, 0, &holder->transform());
    EXPECT_EQ(fixed.GetElement<Transform>(), nullptr);

    Pool dynamic(true, prefab, 0, &holder->transform());
    Transform* a = dynamic.GetElement<Transform>();
    Transform* b = dynamic.GetElement<Transform>();
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_TRUE(a->gameObject().activeSelf());
    EXPECT_EQ(a->parent(), &holder->transform()) << "no parent given: the default parent";
    dynamic.ReturnElement(*a);
    dynamic.ReturnElement(*b);
    dynamic.ReturnElement(*b);  // a second return must not queue it twice
    EXPECT_EQ(dynamic.IdleCount(), 2);
    // Returned first, so handed out first. Had the second return of b been queued as well, the
    // idle count would be 3 and b could later go to two users at once.
    EXPECT_EQ(dynamic.GetElement<Transform>(), a);
    EXPECT_EQ(dynamic.GetElement<Transform>(), b);
    EXPECT_EQ(holder->transform().childCount(), 2) << "reuse, not new clones";
}

TEST_F(PoolTest, HandOutAndReturnKeepWorldPlacementWhenAsked)
{
    engine::GameObject* other = world->CreateGameObject("Other");
    other->transform().SetPosition({0, 5, 0});
    Pool pool(false, prefab, 1, &holder->transform());

    // Keeping the world placement means new local values: under a parent at (0, 5, 0), world (10,
    // 0, 0) becomes local (10, -5, 0).
    Transform* e = pool.GetElement<Transform>(&other->transform(), true);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->parent(), &other->transform());
    EXPECT_EQ(e->position(), Vector3(10, 0, 0)) << "kept where it was under the default parent";
    e->SetPosition({1, 2, 3});
    pool.ReturnElement(*e);
    EXPECT_EQ(e->parent(), &holder->transform());
    EXPECT_EQ(e->position(), Vector3(1, 2, 3)) << "returning keeps the world placement";
    EXPECT_FALSE(e->gameObject().activeSelf());

    Transform* again = pool.GetElement<Transform>(&other->transform(), false);
    ASSERT_EQ(again, e);
    // The return above left world (1, 2, 3) under the holder at x = 10, which is local (-9, 2, 3).
    // Those local values now apply under the other parent, so the element ends up at world (-9, 7,
    // 3).
    EXPECT_EQ(again->localPosition(), Vector3(-9, 2, 3)) << "local values kept instead";
}

TEST_F(PoolTest, ClearDestroysIdleElementsOnlyAndReturnedOnesQueueAgain)
{
    Pool pool(false, prefab, 4, &holder->transform());
    Transform* a = pool.GetElement<Transform>();
    Transform* b = pool.GetElement<Transform>();
    // The survival check goes through handles, which can be tested after an object is gone; a raw
    // pointer would tell nothing.
    engine::Handle<Transform> ha(a), hb(b);
    pool.Clear();
    EXPECT_EQ(pool.IdleCount(), 0);
    // The children are counted after a frame, when the two idle elements that Clear destroyed have
    // left the holder.
    Step();
    EXPECT_TRUE(ha && hb) << "handed-out elements survive Clear";
    EXPECT_EQ(holder->transform().childCount(), 2);
    // Clear does not cut the tie to elements in use: they can still come back, and queue in the
    // order of their return.
    pool.ReturnElement(*a);
    pool.ReturnElement(*b);
    EXPECT_EQ(pool.GetElement<Transform>(), a);
}

TEST_F(PoolTest, PoolWithoutTemplateGivesNothingAndSaysSo)
{
    VXCore::Debugging::Debugger::Shutdown();
    // Even a dynamic pool has nothing to clone here, so it must stay empty and return null instead
    // of failing.
    Pool pool(true, nullptr, 2, &holder->transform());
    EXPECT_EQ(pool.IdleCount(), 0);
    EXPECT_EQ(pool.GetElement<Transform>(), nullptr);
    EXPECT_GE(VXCore::Debugging::Debugger::GetSystemLogs(-1).size(), 2u);
    Pool typed(false, prefab, 1, &holder->transform());
    // The request fails on the component type, not for lack of elements, so the element must not
    // be taken from the queue and lost.
    EXPECT_EQ(typed.GetElement<engine::Camera>(), nullptr) << "the element has no such component";
    EXPECT_EQ(typed.IdleCount(), 1) << "and stays in the pool";
}

TEST_F(PoolTest, TimedSpawnerHandsOutAndTakesBackOnItsTimer)
{
    // Fields as a scene sets them: before Awake, on an object that is activated afterwards.
    engine::GameObject* go = world->CreateGameObject("Spawner");
    go->SetActive(false);
    auto* spawner = go->AddComponent<VXGameplay::TimedPoolSpawner>();
    spawner->m_prefab = prefab;
    spawner->m_initialSize = 2;
    spawner->m_interval = 0.5f;
    spawner->m_lifetime = 0.75f;
    go->SetActive(true);
    Step(1);
    EXPECT_EQ(spawner->ActiveCount(), 1);
    int most = 0;
    // Three seconds of play. With hand-outs at 0, 0.5 and 1.0 s and returns at 0.75 and 1.25 s,
    // two elements overlap from 0.5 to 0.75 s, and the third hand-out finds the first element
    // back. The count goes up and down, so the highest value is kept.
    for (int f = 0; f < 180; ++f)
    {
        Step();
        most = std::max(most, spawner->ActiveCount());
    }
    EXPECT_EQ(most, 2) << "one every half second, each back after 0.75 s";
    EXPECT_EQ(go->transform().childCount(), 2) << "the two initial elements are reused, no new clones";
}
}  // namespace
