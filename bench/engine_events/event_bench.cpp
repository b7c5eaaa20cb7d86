// Cost of the multicast event: a send to many handlers, and one subscribe + unsubscribe pair
// (each a copy of the list and a compare-and-swap) against lists of several sizes.

#include <benchmark/benchmark.h>

#include <vector>

#include "engine/events/event.h"

namespace
{

struct Sink
{
    int m_total = 0;
    void On(int value) { m_total += value; }
};

void BM_SendMethodHandlers(benchmark::State& state)
{
    const auto handlers = static_cast<std::size_t>(state.range(0));
    // Sized up front because the subscriptions below take the addresses of its elements. Growing
    // the vector afterwards could move the sinks and leave the handlers with dangling pointers.
    std::vector<Sink> sinks(handlers);
    engine::Event<int> event;
    for (Sink& sink : sinks)
    {
        event.Subscribe(&sink, &Sink::On);
    }
    for (auto _ : state)
    {
        event.Send(1);
    }
    benchmark::DoNotOptimize(sinks.data());
    // One item is one handler call: 1,000 iterations with 100 handlers count as 100,000 items, so
    // the rates for 1 and 100 handlers can be compared.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SendMethodHandlers)->Arg(1)->Arg(100);

void BM_SendCallableHandlers(benchmark::State& state)
{
    const auto handlers = static_cast<std::size_t>(state.range(0));
    std::vector<int> totals(handlers);
    engine::Event<int> event;
    for (int& total : totals)
    {
        // Each lambda keeps a reference into totals, so that vector must not be resized while the
        // event can still send.
        event += engine::Event<int>::Handler::FromCallable(nullptr, [&total](int v) { total += v; });
    }
    for (auto _ : state)
    {
        event.Send(1);
    }
    benchmark::DoNotOptimize(totals.data());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SendCallableHandlers)->Arg(100);

void BM_SendEmpty(benchmark::State& state)
{
    engine::Event<int> event;
    for (auto _ : state)
    {
        event.Send(1);
    }
}
BENCHMARK(BM_SendEmpty);

void BM_SubscribeUnsubscribe(benchmark::State& state)
{
    const auto existing = static_cast<std::size_t>(state.range(0));
    // One sink more than the list holds, so that back() is valid and not yet subscribed even for
    // Arg(0).
    std::vector<Sink> sinks(existing + 1);
    engine::Event<int> event;
    for (std::size_t i = 0; i < existing; ++i)
    {
        event.Subscribe(&sinks[i], &Sink::On);
    }
    Sink& extra = sinks.back();
    for (auto _ : state)
    {
        // Subscribing and unsubscribing in the same iteration brings the list back to its starting
        // length, so each iteration works on the same size.
        event.Subscribe(&extra, &Sink::On);
        benchmark::DoNotOptimize(event.Unsubscribe(&extra, &Sink::On));
    }
}
BENCHMARK(BM_SubscribeUnsubscribe)->Arg(0)->Arg(10)->Arg(100);

// Sends from several threads at once: they share the event's pointer and its lock bit.
void BM_SendContended(benchmark::State& state)
{
    static engine::Event<int> s_event;
    static std::vector<Sink> s_sinks;
    if (state.thread_index() == 0)
    {
        s_sinks = std::vector<Sink>(10);
        for (Sink& sink : s_sinks)
        {
            s_event.Subscribe(&sink, &Sink::On);
        }
    }
    for (auto _ : state)
    {
        s_event.Send(1);
    }
    // The library holds the threads at a barrier on entering and leaving the timed loop, so setup
    // is finished before the first send and Clear follows the last. The event is static: without
    // Clear, the next run would add ten handlers to those left here.
    if (state.thread_index() == 0)
    {
        s_event.Clear();
    }
}
BENCHMARK(BM_SendContended)->Threads(1)->Threads(4)->Threads(8);

}  // namespace
