// What belongs to one world: which world is current whatever order worlds go in, per-world
// values (WorldLocal, WorldEvent), the random generator, instance numbers, handles, and worlds
// run side by side on threads.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/debug/assert.h"
#include "engine/math/random.h"
#include "engine/runtime/world.h"
#include "engine/runtime/world_local.h"

using namespace engine;

namespace
{
// Destroying worlds in any order leaves the most recently current live world current, never a
// freed one. Each row builds worlds 0..n-1 in order, optionally makes one current, then
// destroys them in `destroyOrder`, checking who is current after each destruction.
struct CurrentCase
{
    const char* name;
    int count;
    int makeCurrent;  // -1: none
    std::vector<int> destroyOrder;
    std::vector<int> currentAfter;  // index of the expected current world; -1: none
};

class CurrentWorldTest : public ::testing::TestWithParam<CurrentCase>
{
};

TEST_P(CurrentWorldTest, TheMostRecentlyCurrentLiveWorldTakesOver)
{
    const CurrentCase& c = GetParam();
    std::vector<std::unique_ptr<World>> worlds;
    for (int i = 0; i < c.count; ++i)
    {
        worlds.push_back(std::make_unique<World>());
        EXPECT_EQ(World::Current(), worlds.back().get()) << "a new world is current";
    }
    if (c.makeCurrent >= 0)
        worlds[static_cast<size_t>(c.makeCurrent)]->MakeCurrent();
    for (size_t step = 0; step < c.destroyOrder.size(); ++step)
    {
        worlds[static_cast<size_t>(c.destroyOrder[step])].reset();
        const int expected = c.currentAfter[step];
        EXPECT_EQ(World::Current(), expected < 0 ? nullptr : worlds[static_cast<size_t>(expected)].get())
            << c.name << ", after destroying world " << c.destroyOrder[step];
    }
}

INSTANTIATE_TEST_SUITE_P(
    Orders, CurrentWorldTest,
    ::testing::Values(CurrentCase{"reverse order", 2, -1, {1, 0}, {0, -1}},
                      CurrentCase{"creation order", 2, -1, {0, 1}, {1, -1}},
                      CurrentCase{"older made current, then the newer goes", 2, 0, {1, 0}, {0, -1}},
                      CurrentCase{"older made current, then it goes", 2, 0, {0, 1}, {1, -1}},
                      CurrentCase{"three, middle first", 3, -1, {1, 2, 0}, {2, 0, -1}},
                      CurrentCase{"three, first made current, newest first", 3, 0, {2, 0, 1}, {0, 1, -1}}),
    [](const ::testing::TestParamInfo<CurrentCase>& param) { return "Case" + std::to_string(param.index); });

// Per-world values: each world sees its own, made afresh and gone with the world.
WorldLocal<int> g_counter;
WorldLocal<bool> g_flag{true};
WorldEvent<int> g_event;

struct Counted
{
    static inline int live = 0;
    Counted() { ++live; }
    ~Counted() { --live; }
    int value = 0;
};
WorldLocal<Counted> g_counted;

TEST(WorldLocalTest, EachWorldHasItsOwnValueMadeAfreshAndGoneWithIt)
{
    auto a = std::make_unique<World>();
    g_counter = 5;
    g_flag = false;
    g_counted->value = 1;
    auto b = std::make_unique<World>();
    EXPECT_EQ(g_counter, 0);
    EXPECT_TRUE(g_flag) << "the initial value holds in every world";
    ++static_cast<int&>(g_counter);
    EXPECT_EQ(g_counted->value, 0);
    EXPECT_EQ(Counted::live, 2);
    EXPECT_EQ(g_counter.in(*a), 5);
    EXPECT_FALSE(g_flag.in(*a));
    a.reset();
    EXPECT_EQ(Counted::live, 1) << "a world's values go with it";
    EXPECT_EQ(g_counter, 1);
    b.reset();
    EXPECT_EQ(Counted::live, 0);
    auto c = std::make_unique<World>();
    EXPECT_EQ(g_counter, 0) << "a new world starts afresh";
}

TEST(WorldLocalTest, WithoutAWorldTheFallbackIsUsed)
{
    ASSERT_EQ(World::Current(), nullptr);
    g_counter = 9;
    {
        World w;
        EXPECT_EQ(g_counter, 0);
    }
    EXPECT_EQ(g_counter, 9);
    g_counter = 0;
}

class Listener : public Component
{
public:
    int heard = 0;
    void OnEnable() override { g_event.Subscribe(this, &Listener::Hear); }
    void OnDisable() override { g_event.Unsubscribe(this, &Listener::Hear); }
    void Hear(int v) { heard += v; }
};

TEST(WorldLocalTest, AnEventSentInOneWorldReachesOnlyThatWorldsHandlers)
{
    World a;
    auto* inA = a.CreateGameObject("a")->AddComponent<Listener>();
    World b;
    auto* inB = b.CreateGameObject("b")->AddComponent<Listener>();
    g_event.Send(1);  // b is current
    a.MakeCurrent();
    g_event.Send(10);
    EXPECT_EQ(inA->heard, 10);
    EXPECT_EQ(inB->heard, 1);
    EXPECT_EQ(g_event.Count(), 1u);
    EXPECT_EQ(g_event.in(b).Count(), 1u);
}

// Instance numbers, handles and the generator.
TEST(WorldIsolationTest, InstanceNumbersCountPerWorld)
{
    World a;
    const int64_t first = a.CreateGameObject("x")->GetInstanceID();
    a.CreateGameObject("y");
    World b;
    EXPECT_EQ(b.CreateGameObject("x")->GetInstanceID(), first)
        << "another world's objects do not move the count";
}

TEST(WorldIsolationTest, AHandleReadsEmptyWhileAnotherWorldIsCurrent)
{
    World a;
    Handle<GameObject> h(a.CreateGameObject("x"));
    World b;
    EXPECT_FALSE(h);
    a.MakeCurrent();
    EXPECT_TRUE(h);
}

TEST(WorldIsolationTest, EachWorldDrawsFromItsOwnGeneratorSeededFromTheThreads)
{
    Random::InitState(42);
    std::vector<uint32_t> alone;
    {
        World w;
        for (int i = 0; i < 4; ++i)
            alone.push_back(Random::NextUInt());
    }
    // Two worlds built after the same seed draw the same sequence, interleaved or not.
    Random::InitState(42);
    World a;
    Random::InitState(42);  // a is current: this seeds a
    World b;                // starts from a's state
    std::vector<uint32_t> fromA, fromB;
    for (int i = 0; i < 4; ++i)
    {
        a.MakeCurrent();
        fromA.push_back(Random::NextUInt());
        b.MakeCurrent();
        fromB.push_back(Random::NextUInt());
    }
    EXPECT_EQ(fromA, alone);
    EXPECT_EQ(fromB, alone);
}

TEST(WorldIsolationTest, AnotherThreadHasItsOwnGenerator)
{
    // It starts from InitState(0) whatever this one did, and does not move this one.
    Random::InitState(42);
    uint32_t other = 0;
    std::thread([&other] { other = Random::NextUInt(); }).join();
    EXPECT_EQ(other, 0xfb9d56bfu);
    EXPECT_EQ(Random::NextUInt(), 0x5c04bf7du);
}

TEST(WorldIsolationTest, DestroyActsOnTheObjectsOwnWorld)
{
    World a;
    GameObject* inA = a.CreateGameObject("a");
    World b;  // current; its first object takes the same slot as a's
    GameObject* inB = b.CreateGameObject("b");
    ASSERT_EQ(inA->GetObjectId().index, inB->GetObjectId().index);
    engine::Destroy(inA);
    b.RunFrame(1.0 / 60.0);
    EXPECT_EQ(b.ObjectCount(), 1u) << "b's object with the same slot stays";
    a.RunFrame(1.0 / 60.0);
    EXPECT_EQ(a.ObjectCount(), 0u);
}

// Misuses caught by ENGINE_ASSERT (in builds that compile it in).
struct Misuse : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

void Throw(const char*, int, const char*, const char* message)
{
    throw Misuse(message);
}

class ReentrantFrame : public Component
{
public:
    bool armed = false;
    void Update() override
    {
        if (armed)
        {
            armed = false;
            GetWorld().RunFrame(1.0 / 60.0);
        }
    }
};

TEST(WorldChecksTest, ProgrammerErrorsAreCaught)
{
    if (!AssertsEnabled())
        GTEST_SKIP() << "ENGINE_ASSERT is compiled out";
    const AssertHandler previous = SetAssertHandler(&Throw);
    World a;
    GameObject* inA = a.CreateGameObject("a");
    auto* reentrant = inA->AddComponent<ReentrantFrame>();
    World b;
    GameObject* inB = b.CreateGameObject("b");
    Handle<GameObject> gone(b.CreateGameObject("gone"));
    b.DestroyImmediate(gone.Get());
    const std::vector<std::pair<const char*, std::function<void()>>> misuses = {
        {"a dead handle dereferenced", [&] { (void)gone->name(); }},
        {"a dead handle dereferenced with *", [&] { (void)(*gone).name(); }},
        {"another world's object destroyed", [&] { b.Destroy(inA); }},
        {"another world's object destroyed at once", [&] { b.DestroyImmediate(inA); }},
        {"parented across worlds", [&] { inB->transform().SetParent(&inA->transform()); }},
        {"a frame run from inside the frame",
         [&]
         {
             reentrant->armed = true;
             a.RunFrame(1.0 / 60.0);
         }},
    };
    for (const auto& [name, misuse] : misuses)
        EXPECT_THROW(misuse(), Misuse) << name;
    // A world is used from the thread that made it only.
    bool caught = false;
    std::thread(
        [&]
        {
            try
            {
                a.MakeCurrent();
            }
            catch (const Misuse&)
            {
                caught = true;
            }
        })
        .join();
    EXPECT_TRUE(caught) << "made current on another thread";
    // The refused calls left both worlds as they were.
    EXPECT_EQ(inB->transform().parent(), nullptr);
    EXPECT_EQ(a.ObjectCount(), 1u);
    b.MakeCurrent();
    SetAssertHandler(previous);
}

// Worlds on separate threads: each runs its own objects, values and generator; the results are
// those of the same world run alone.
class Walker : public Component
{
public:
    float travelled = 0;
    void Update() override
    {
        transform().SetPosition(transform().position() + Vector3{Random::Range(0.0f, 1.0f), 0, 0});
        travelled = transform().position().x;
        ++static_cast<int&>(g_counter);
        g_event.Send(1);
    }
};

struct RunResult
{
    float travelled = 0;
    int counter = 0;
    int heard = 0;
    uint64_t changes = 0;
    bool operator==(const RunResult&) const = default;
};

RunResult RunOne(int seed)
{
    Random::InitState(seed);
    World world;
    std::vector<Walker*> walkers;
    Listener* listener = world.CreateGameObject("listener")->AddComponent<Listener>();
    for (int i = 0; i < 20; ++i)
    {
        GameObject* go = world.CreateGameObject("walker");
        go->transform().SetParent(&listener->transform());
        walkers.push_back(go->AddComponent<Walker>());
    }
    world.RunFrames(120);
    RunResult r;
    for (Walker* w : walkers)
        r.travelled += w->travelled;
    r.counter = g_counter;
    r.heard = listener->heard;
    r.changes = Transform::changeCounter();
    return r;
}

TEST(WorldThreadsTest, WorldsOnSeparateThreadsMatchTheSameWorldRunAlone)
{
    constexpr int THREADS = 6;
    std::vector<RunResult> alone;
    for (int t = 0; t < THREADS; ++t)
        alone.push_back(RunOne(100 + t));
    std::vector<RunResult> threaded(THREADS);
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t)
        threads.emplace_back([t, &threaded] { threaded[static_cast<size_t>(t)] = RunOne(100 + t); });
    for (std::thread& t : threads)
        t.join();
    for (int t = 0; t < THREADS; ++t)
    {
        EXPECT_EQ(threaded[static_cast<size_t>(t)], alone[static_cast<size_t>(t)]) << "thread " << t;
        EXPECT_EQ(alone[static_cast<size_t>(t)].counter, 20 * 120);
        EXPECT_EQ(alone[static_cast<size_t>(t)].heard, 20 * 120);
    }
}
}  // namespace
