// The gameplay hub: order, duplicates, changes during a send, and destroyed subscribers.
#include "game/events/gameplay_events.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/world/world_fixture.h"

namespace
{
// These tests send gameplay events through a shared static hub and compare what the subscribers
// recorded. Listener appends its name to this list on each call, so one vector shows both who was
// called and in what order. RestartListener counts its calls instead, and ties its subscription to
// the life of a component in the test world. The fixture empties the hub and the list before each
// test, since both outlive a single test.
std::vector<std::string> g_calls;

struct Listener
{
    std::string name;
    Listener* victim = nullptr;  // unsubscribed by this listener while the send runs
    void GameplayEvents_GameStarted()
    {
        // The name is recorded before the unsubscribe, so a listener that removes itself still
        // leaves its entry.
        g_calls.push_back(name);
        if (victim)
            GameplayEvents::GameStarted.Unsubscribe(victim, &Listener::GameplayEvents_GameStarted);
    }
    void GameplayEvents_LevelCompleteZoomEvent(bool slowmo)
    {
        g_calls.push_back(name + (slowmo ? " slow" : " fast"));
    }
};

// A component that subscribes at creation and unsubscribes at destruction.
struct RestartListener : engine::Component
{
    // Static, so the count can still be read once the component is gone.
    inline static int s_calls = 0;
    void Awake() override
    {
        GameplayEvents::RestartedGame.Subscribe(this, &RestartListener::GameplayEvents_RestartedGame);
    }
    void OnDestroy() override
    {
        GameplayEvents::RestartedGame.Unsubscribe(this, &RestartListener::GameplayEvents_RestartedGame);
    }
    void GameplayEvents_RestartedGame() { ++s_calls; }
};

class GameplayEventsTest : public testing_support::WorldTest
{
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        GameplayEvents::ClearAllForTests();
        g_calls.clear();
    }
    // Listeners are locals of the test bodies and some are still subscribed when a body returns,
    // so the hub must drop their pointers before anything sends again.
    void TearDown() override
    {
        GameplayEvents::ClearAllForTests();
        WorldTest::TearDown();
    }
};

TEST_F(GameplayEventsTest, SendingWithoutSubscribersDoesNothing)
{
    GameplayEvents::SendLevelCompleteEvent();
    GameplayEvents::SendStageCompleteEvent();
    GameplayEvents::SendGameOverEvent();
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(GameplayEventsTest, HandlersRunInOrderAndTwiceWhenSubscribedTwice)
{
    Listener a{"a"}, b{"b"};
    GameplayEvents::GameStarted.Subscribe(&a, &Listener::GameplayEvents_GameStarted);
    GameplayEvents::GameStarted.Subscribe(&b, &Listener::GameplayEvents_GameStarted);
    GameplayEvents::GameStarted.Subscribe(&a, &Listener::GameplayEvents_GameStarted);
    GameplayEvents::SendGameStartedEvent();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a", "b", "a"}));
    // One unsubscribe removes the last of the two.
    GameplayEvents::GameStarted.Unsubscribe(&a, &Listener::GameplayEvents_GameStarted);
    g_calls.clear();
    GameplayEvents::SendGameStartedEvent();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a", "b"}));
}

TEST_F(GameplayEventsTest, UnsubscribingDuringASendTakesEffectAtTheNextSend)
{
    Listener a{"a"}, b{"b"}, c{"c"};
    a.victim = &c;
    // b removes itself from inside its own handler, while a removes c before c's turn; this send
    // must still reach all three.
    b.victim = &b;
    for (Listener* l : {&a, &b, &c})
        GameplayEvents::GameStarted.Subscribe(l, &Listener::GameplayEvents_GameStarted);
    GameplayEvents::SendGameStartedEvent();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a", "b", "c"}));
    g_calls.clear();
    // c is already unsubscribed, so a must not try to remove it a second time.
    a.victim = nullptr;
    GameplayEvents::SendGameStartedEvent();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a"}));
}

TEST_F(GameplayEventsTest, ZoomCarriesItsArgumentToTheSameHandlers)
{
    Listener camera{"camera"}, guard{"guard"};
    GameplayEvents::LevelCompleteZoomEvent.Subscribe(&camera,
                                                     &Listener::GameplayEvents_LevelCompleteZoomEvent);
    GameplayEvents::LevelCompleteZoomEvent.Subscribe(&guard,
                                                     &Listener::GameplayEvents_LevelCompleteZoomEvent);
    GameplayEvents::SendLevelCompleteZoomEvent(false);
    GameplayEvents::SendLevelCompleteZoomEvent(true);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"camera fast", "guard fast", "camera slow", "guard slow"}));
}

TEST_F(GameplayEventsTest, DestroyedComponentsReceiveNothing)
{
    RestartListener::s_calls = 0;
    auto* listener = world->CreateGameObject("Enemy")->AddComponent<RestartListener>();
    GameplayEvents::SendRestartGameEvent();
    EXPECT_EQ(RestartListener::s_calls, 1);
    engine::Destroy(&listener->gameObject());
    // A frame runs before the second send so that the destruction, and the unsubscribe in
    // OnDestroy, has taken place.
    Step();
    GameplayEvents::SendRestartGameEvent();
    EXPECT_EQ(RestartListener::s_calls, 1);
    // An unchanged count could also mean that a stale entry was skipped; an empty event shows that
    // the subscription itself is gone.
    EXPECT_TRUE(GameplayEvents::RestartedGame.Empty());
}

}  // namespace
