/*
 * Exercises engine::Event through its public calls: subscribing, sending, unsubscribing and
 * clearing. The fixture's listeners append text entries to one shared log, and SendAndTake clears
 * that log, sends and returns what was written, so one expected list fixes the handlers, their
 * order and their argument together. Handlers are either an object with a method pointer or a
 * callable wrapped by FromCallable, whose first argument is the identity used for unsubscribing.
 * Later tests change the event from inside a running handler, throw from a handler, use a static
 * event before main, and race changes and sends across threads.
 */
#include "engine/events/event.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace
{

// Writes "id:value" entries into a shared log, so a test can check which handlers ran, in
// which order, with which argument.
struct Listener
{
    int m_id = 0;
    // Not owned, and used without a null check, so it must be set before a handler runs.
    std::vector<std::string>* m_log = nullptr;

    void On(int value) { m_log->push_back(std::to_string(m_id) + ":" + std::to_string(value)); }
    void Other(int value) { m_log->push_back(std::to_string(m_id) + "-other:" + std::to_string(value)); }
    // Being const, this one can be subscribed through a pointer to const.
    void Inspect(int value) const
    {
        m_log->push_back(std::to_string(m_id) + "-const:" + std::to_string(value));
    }
};

void FreeHandler(int value, std::vector<std::string>* log)
{
    log->push_back("free:" + std::to_string(value));
}

class EventTest : public ::testing::Test
{
protected:
    // Sends value and returns what the handlers logged during that send.
    std::vector<std::string> SendAndTake(engine::Event<int>& event, int value)
    {
        // Entries of earlier sends would otherwise appear in the result.
        m_log.clear();
        event.Send(value);
        // Returned by value, so a later send that clears m_log leaves the caller's list intact.
        return m_log;
    }

    // The listeners keep this address. Members are destroyed in reverse order, so m_event goes
    // first, while the listeners and the log its handlers point to still exist.
    std::vector<std::string> m_log;
    Listener m_a{1, &m_log};
    Listener m_b{2, &m_log};
    Listener m_c{3, &m_log};
    engine::Event<int> m_event;
};

using Log = std::vector<std::string>;

TEST_F(EventTest, HandlersRunInSubscriptionOrder)
{
    // Starts with m_b so that the expected order differs from the order of ids and of declaration;
    // sorting by either would fail the test.
    m_event.Subscribe(&m_b, &Listener::On);
    m_event += engine::MakeDelegate(&m_a, &Listener::On);
    m_event.Subscribe(&m_a, &Listener::Other);
    // The cast makes the argument a pointer to const, which covers subscribing a const method on a
    // const object.
    m_event.Subscribe(static_cast<const Listener*>(&m_c), &Listener::Inspect);
    // The lambda supplies the log, turning a function of two parameters into a handler of one. The
    // null identity suits a handler that is not unsubscribed later.
    m_event += engine::Event<int>::Handler::FromCallable(nullptr, [this](int v) { FreeHandler(v, &m_log); });
    EXPECT_EQ(m_event.Count(), 5u);
    EXPECT_EQ(SendAndTake(m_event, 4), (Log{"2:4", "1:4", "1-other:4", "3-const:4", "free:4"}));
    // The call operator is used directly below, without SendAndTake, so the five entries of the
    // previous send must be dropped first; otherwise the size would be 10.
    m_log.clear();
    m_event(5);
    EXPECT_EQ(m_log.size(), 5u);
}

TEST_F(EventTest, UnsubscribeRemovesExactlyTheMatchingHandler)
{
    m_event.Subscribe(&m_a, &Listener::On);
    m_event.Subscribe(&m_a, &Listener::Other);
    m_event.Subscribe(&m_b, &Listener::On);

    // Neither the same method on another object nor another method on the same object matches.
    EXPECT_FALSE(m_event.Unsubscribe(&m_c, &Listener::On));
    // Listener::Other is subscribed, but for m_a. Object and method have to match together.
    EXPECT_FALSE(m_event.Unsubscribe(&m_b, &Listener::Other));
    EXPECT_EQ(m_event.Count(), 3u);

    EXPECT_TRUE(m_event.Unsubscribe(&m_a, &Listener::On));
    EXPECT_EQ(SendAndTake(m_event, 1), (Log{"1-other:1", "2:1"}));
    // The operator form yields no result to check here, so the next send shows that m_b is gone.
    m_event -= engine::MakeDelegate(&m_b, &Listener::On);
    EXPECT_EQ(SendAndTake(m_event, 2), (Log{"1-other:2"}));
}

TEST_F(EventTest, DoubleSubscriptionRunsTwiceAndUnsubscribeRemovesTheLastOccurrence)
{
    m_event.Subscribe(&m_a, &Listener::On);
    m_event.Subscribe(&m_b, &Listener::On);
    m_event.Subscribe(&m_a, &Listener::On);
    EXPECT_EQ(SendAndTake(m_event, 1), (Log{"1:1", "2:1", "1:1"}));

    // The list is a, b, a. Removing the last a leaves a, b, which logs 1:2 then 2:2; removing the
    // first would leave b, a and log them the other way round.
    EXPECT_TRUE(m_event.Unsubscribe(&m_a, &Listener::On));
    EXPECT_EQ(SendAndTake(m_event, 2), (Log{"1:2", "2:2"}));
    EXPECT_TRUE(m_event.Unsubscribe(&m_a, &Listener::On));
    // Two subscriptions allow two removals; the third finds nothing and reports false.
    EXPECT_FALSE(m_event.Unsubscribe(&m_a, &Listener::On));
    EXPECT_EQ(SendAndTake(m_event, 3), (Log{"2:3"}));
}

TEST_F(EventTest, CallablesUnsubscribeByIdentity)
{
    // Only the address matters: it is the callable's identity, and the value is not read.
    int token = 0;
    m_event += engine::Event<int>::Handler::FromCallable(
        &token, [this](int v) { m_log.push_back("lambda:" + std::to_string(v)); });
    m_event.Subscribe(&m_a, &Listener::On);
    // A different callable with the same identity names the same subscription.
    EXPECT_TRUE(m_event.Unsubscribe(engine::Event<int>::Handler::FromCallable(&token, [](int) {})));
    EXPECT_EQ(SendAndTake(m_event, 1), (Log{"1:1"}));
}

TEST_F(EventTest, EmptyEventAndClear)
{
    m_event.Send(1);  // no handlers: nothing happens
    EXPECT_TRUE(m_event.Empty());
    // A failed removal on an event without handlers returns false, as it does when other handlers
    // are present.
    EXPECT_FALSE(m_event.Unsubscribe(&m_a, &Listener::On));

    m_event.Subscribe(engine::Event<int>::Handler{});  // an empty delegate is ignored
    EXPECT_TRUE(m_event.Empty());

    m_event.Subscribe(&m_a, &Listener::On);
    m_event.Subscribe(&m_b, &Listener::On);
    EXPECT_FALSE(m_event.Empty());
    m_event.Clear();
    EXPECT_EQ(m_event.Count(), 0u);
    EXPECT_TRUE(SendAndTake(m_event, 1).empty());

    // Unsubscribing the last handler empties the event the same way.
    m_event.Subscribe(&m_a, &Listener::On);
    EXPECT_TRUE(m_event.Unsubscribe(&m_a, &Listener::On));
    EXPECT_TRUE(m_event.Empty());
    EXPECT_TRUE(SendAndTake(m_event, 2).empty());
}

TEST_F(EventTest, HandlerUnsubscribingItselfDuringSend)
{
    int token = 0;
    m_event.Subscribe(&m_a, &Listener::On);
    m_event += engine::Event<int>::Handler::FromCallable(
        &token,
        [this, &token](int v)
        {
            m_log.push_back("once:" + std::to_string(v));
            // Removes the handler that is running now. The new delegate's empty body plays no
            // part, because the match is made on the address of token.
            m_event -= engine::Event<int>::Handler::FromCallable(&token, [](int) {});
        });
    m_event.Subscribe(&m_b, &Listener::On);

    // The entry 2:1 shows that removing the current handler does not make the send skip the one
    // after it.
    EXPECT_EQ(SendAndTake(m_event, 1), (Log{"1:1", "once:1", "2:1"}));
    EXPECT_EQ(SendAndTake(m_event, 2), (Log{"1:2", "2:2"}));
}

TEST_F(EventTest, HandlerUnsubscribingALaterHandlerDuringSend)
{
    m_event += engine::Event<int>::Handler::FromCallable(
        nullptr, [this](int) { m_event.Unsubscribe(&m_b, &Listener::On); });
    m_event.Subscribe(&m_b, &Listener::On);
    m_event.Subscribe(&m_c, &Listener::On);

    // The send already holds its list, so the removed handler still runs this once.
    EXPECT_EQ(SendAndTake(m_event, 1), (Log{"2:1", "3:1"}));
    EXPECT_EQ(SendAndTake(m_event, 2), (Log{"3:2"}));
}

TEST_F(EventTest, HandlerSubscribingDuringSend)
{
    // Limits the handler to one subscription; without it each send would add m_c once more.
    bool added = false;
    m_event += engine::Event<int>::Handler::FromCallable(nullptr,
                                                         [this, &added](int)
                                                         {
                                                             if (!added)
                                                             {
                                                                 added = true;
                                                                 m_event.Subscribe(&m_c, &Listener::On);
                                                             }
                                                         });
    m_event.Subscribe(&m_a, &Listener::On);

    // The handler added during this send is not part of the list being sent, so m_c first runs in
    // the next one.
    EXPECT_EQ(SendAndTake(m_event, 1), (Log{"1:1"}));
    EXPECT_EQ(SendAndTake(m_event, 2), (Log{"1:2", "3:2"}));
}

TEST_F(EventTest, HandlerClearingAndResendingDuringSend)
{
    int depth = 0;
    m_event +=
        engine::Event<int>::Handler::FromCallable(nullptr,
                                                  [this, &depth](int v)
                                                  {
                                                      // Only the outermost call clears and resends. If the
                                                      // nested send still saw the old list, this handler
                                                      // would be entered again, and the test would recurse
                                                      // without end but for the counter.
                                                      if (depth++ == 0)
                                                      {
                                                          m_event.Clear();
                                                          m_event.Send(v + 1);  // sees the cleared list
                                                      }
                                                  });
    m_event.Subscribe(&m_a, &Listener::On);
    // The nested send of 2 reaches nobody, so there is no 1:2 entry. The outer send then continues
    // with the list it started with and still runs m_a, although the event has been cleared.
    EXPECT_EQ(SendAndTake(m_event, 1), (Log{"1:1"}));
    EXPECT_TRUE(m_event.Empty());
}

TEST(EventArgumentsTest, EveryHandlerSeesTheSameArguments)
{
    // Arguments are not moved into the first handler: the second one must see the full string.
    engine::Event<std::string> named;
    std::vector<std::string> seen;
    // Takes the string by value and moves from it, so a handler can empty its own copy but not the
    // one passed to the next handler.
    auto record = [&seen](std::string s) { seen.push_back(std::move(s)); };
    named += engine::Event<std::string>::Handler::FromCallable(nullptr, record);
    named += engine::Event<std::string>::Handler::FromCallable(nullptr, record);
    named.Send("line");
    EXPECT_EQ(seen, (std::vector<std::string>{"line", "line"}));

    // Reference arguments reach each handler as the caller's object.
    engine::Event<int&> accumulate;
    auto addOne = engine::Event<int&>::Handler::FromCallable(nullptr, [](int& total) { ++total; });
    accumulate += addOne;
    // The same delegate is added twice and kept twice, which is why total goes from 0 to 2.
    accumulate += addOne;
    int total = 0;
    accumulate(total);
    EXPECT_EQ(total, 2);
}

TEST(EventArgumentsTest, ThrowingHandlerStopsTheSendButNotTheEvent)
{
    engine::Event<> event;
    int after = 0;
    bool fail = true;
    event += engine::Event<>::Handler::FromCallable(nullptr,
                                                    [&fail]
                                                    {
                                                        if (fail)
                                                        {
                                                            throw std::runtime_error("handler failed");
                                                        }
                                                    });
    event += engine::Event<>::Handler::FromCallable(nullptr, [&after] { ++after; });
    EXPECT_THROW(event.Send(), std::runtime_error);
    // The throwing handler was subscribed first, so the exception leaves Send before the second
    // handler is reached.
    EXPECT_EQ(after, 0);
    fail = false;
    // Both subscriptions survived the exception: with fail off, the same send now gets through to
    // the second handler.
    event.Send();
    EXPECT_EQ(after, 1);
}

// Class-wide events: constant-initialised static members, subscribed to before main by a
// dynamically initialised object, which also unsubscribes in its destructor after main.
struct Hub
{
    // With constinit the compiler rejects an initialiser that would have to run at startup, so the
    // event is ready before any dynamic initialiser subscribes to it.
    static constinit inline engine::Event<int> s_OnValue;
};

struct EarlySubscriber
{
    EarlySubscriber() { Hub::s_OnValue.Subscribe(this, &EarlySubscriber::On); }
    ~EarlySubscriber() { Hub::s_OnValue.Unsubscribe(this, &EarlySubscriber::On); }
    // The subscription is tied to this object's address, so a copy would not be subscribed itself.
    EarlySubscriber(const EarlySubscriber&) = delete;
    EarlySubscriber& operator=(const EarlySubscriber&) = delete;
    void On(int value) { m_last = value; }
    int m_last = 0;
};

EarlySubscriber g_earlySubscriber;

TEST(EventStaticTest, StaticEventSubscribedBeforeMain)
{
    // The one subscription comes from g_earlySubscriber; a count of 0 would mean it was lost
    // between its constructor and main.
    EXPECT_EQ(Hub::s_OnValue.Count(), 1u);
    Hub::s_OnValue.Send(17);
    EXPECT_EQ(g_earlySubscriber.m_last, 17);
}

// A listener for the threaded tests: counts its calls atomically, as sends may overlap.
struct CountingListener
{
    // The atomic member makes the type neither copyable nor movable, so vectors of it are created
    // at full size and not grown.
    std::atomic<int> m_calls{0};
    // Relaxed order is enough because only the total matters, and it is read after the threads
    // have been joined.
    void On() { m_calls.fetch_add(1, std::memory_order_relaxed); }
};

TEST(EventConcurrencyTest, ConcurrentSubscribeAndUnsubscribeLoseNoChange)
{
    // Each thread subscribes its own distinct listeners and unsubscribes each a few steps later,
    // keeping every KEEP_EVERY-th. Short live lists keep the copy-on-write cost down while every
    // change still races with the other threads' changes.
    constexpr int THREADS = 8;
    constexpr int SUBSCRIBES = 5000;  // plus 4990 unsubscribes: ~10,000 changes per thread
    // A listener is removed four steps after it was added, so each thread has at most five such
    // listeners live at once, besides the kept ones.
    constexpr int LAG = 4;
    constexpr int KEEP_EVERY = 500;
    engine::Event<> event;
    std::vector<std::vector<CountingListener>> listeners(THREADS);
    for (auto& own : listeners)
    {
        // Builds all elements in place, then moves the whole vector, which takes over the storage
        // without touching the elements. Their addresses then stay fixed while the event refers to
        // them.
        own = std::vector<CountingListener>(SUBSCRIBES);
    }
    std::atomic<int> failedUnsubscribes{0};
    // Holds the threads back until all have been created, so that their changes overlap.
    std::atomic<bool> go{false};

    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t)
    {
        threads.emplace_back(
            [&, t]
            {
                while (!go.load())
                {
                    std::this_thread::yield();
                }
                std::vector<CountingListener>& own = listeners[t];
                // The extra LAG steps only unsubscribe: i from 5000 to 5003 handles listeners 4996
                // to 4999.
                for (int i = 0; i < SUBSCRIBES + LAG; ++i)
                {
                    if (i < SUBSCRIBES)
                    {
                        event.Subscribe(&own[i], &CountingListener::On);
                    }
                    const int old = i - LAG;
                    // For i below 4 there is nothing old enough to remove. At i = 4, old is 0 and
                    // is kept; at i = 5, listener 1 is removed. The checks come first, so
                    // Unsubscribe is called only when a removal is due.
                    if (old >= 0 && old % KEEP_EVERY != 0 &&
                        !event.Unsubscribe(&own[old], &CountingListener::On))
                    {
                        failedUnsubscribes.fetch_add(1);
                    }
                }
            });
    }
    go.store(true);
    for (std::thread& thread : threads)
    {
        thread.join();
    }

    EXPECT_EQ(failedUnsubscribes.load(), 0);
    // Each thread keeps indices 0, 500, up to 4500, which is 10 listeners, so 80 remain in total.
    ASSERT_EQ(event.Count(), static_cast<std::size_t>(THREADS * (SUBSCRIBES / KEEP_EVERY)));
    // The only send of this test, made after all threads have ended, so each listener's call count
    // equals the number of times it is still subscribed.
    event.Send();
    int wrong = 0;
    for (const auto& own : listeners)
    {
        for (int i = 0; i < SUBSCRIBES; ++i)
        {
            // A lost subscription shows as 0 calls on a kept listener, and a lost removal as 1
            // call on a removed one.
            const int expected = i % KEEP_EVERY == 0 ? 1 : 0;
            wrong += own[i].m_calls.load() != expected ? 1 : 0;
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST(EventConcurrencyTest, SendsDuringChangesSeeWholeLists)
{
    constexpr int MUTATORS = 4;
    constexpr int SENDERS = 2;
    constexpr int ROUNDS = 3000;
    engine::Event<> event;
    CountingListener stable;
    // Subscribed before any thread starts and not removed by any of them, so every send must
    // include it.
    event.Subscribe(&stable, &CountingListener::On);

    // Mutators churn method and callable handlers; the callables' shared state is copied and
    // released on every thread, which is what the thread sanitizer build is there to check.
    std::vector<CountingListener> churn(MUTATORS);
    std::atomic<int> callableCalls{0};
    // Tells the senders when to stop: they keep sending until the last mutator has finished its
    // rounds.
    std::atomic<int> mutatorsLeft{MUTATORS};
    std::atomic<long> sends{0};

    std::vector<std::thread> threads;
    for (int m = 0; m < MUTATORS; ++m)
    {
        threads.emplace_back(
            [&, m]
            {
                // Created once per thread and reused, so each round adds and removes copies of the
                // same delegate.
                const auto callable = engine::Event<>::Handler::FromCallable(
                    nullptr, [&callableCalls] { callableCalls.fetch_add(1); });
                for (int r = 0; r < ROUNDS; ++r)
                {
                    event.Subscribe(&churn[m], &CountingListener::On);
                    event += callable;
                    // Each addition in a round is matched by a removal, so a finished mutator
                    // leaves nothing behind and the final count is 1.
                    event.Unsubscribe(&churn[m], &CountingListener::On);
                    event -= callable;
                }
                mutatorsLeft.fetch_sub(1);
            });
    }
    for (int s = 0; s < SENDERS; ++s)
    {
        threads.emplace_back(
            [&]
            {
                while (mutatorsLeft.load() > 0)
                {
                    event.Send();
                    // Counted after the send returns. A sender that starts late may send nothing
                    // at all, and the comparison with stable's calls still holds.
                    sends.fetch_add(1);
                }
            });
    }
    for (std::thread& thread : threads)
    {
        thread.join();
    }

    // Whatever else a send saw, it saw the handler that was there throughout exactly once.
    EXPECT_EQ(stable.m_calls.load(), sends.load());
    EXPECT_EQ(event.Count(), 1u);
}

}  // namespace
