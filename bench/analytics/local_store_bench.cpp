// The local event store at 1,000 to 10,000 pages of records like the game's (about 400 bytes of
// JSON each): re-loading every page, storing a batch of that many records, and forgetting them
// once the stream took them. Storing and forgetting include the explicit save they request (JSON,
// gzip, Base64 of the whole bucket) into an in-memory preference store (no file, no fsync).
// "per_page" is the time per page: it stays flat from 1,000 to 10,000 pages when the cost is
// linear.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "analytics/level_record.h"
#include "analytics/providers/analytic_provider_local_storage.h"
#include "core/save_data/save_data_manager.h"
#include "core/services/nexum.h"
#include "engine/runtime/world.h"

namespace
{
using VXAnalytics::Analytics::AnalyticProviderLocalStorage;
using VXCore::Utils::Value;

// A level record with the id the store gives it.
Value Record(int i)
{
    Value record = bench_analytics::LevelRecord(i);
    AnalyticProviderLocalStorage::EnsureRecordId(record);
    return record;
}

class NullDelegate : public AnalyticProviderLocalStorage::IDelegate
{
public:
    void SendSavedEvents(std::vector<Value> savedAnalytics) override
    {
        received = savedAnalytics.size();
        kept = std::move(savedAnalytics);
    }
    std::size_t received = 0;
    std::vector<Value> kept;  // freed outside the timed part (the provider keeps them)
};

// A world with an in-memory preference store and a registered save store.
struct Fixture
{
    Fixture()
    {
        store.Initialise(nullptr);
        VXCore::Nexum::InitialiseCoreNexum(&store, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    }
    ~Fixture() { VXCore::Nexum::Reset(); }
    engine::World world;
    VXCore::SaveData::SaveDataManager store;
};

// Reports the time per page of one iteration as "per_page".
void PerPage(benchmark::State& state, int pages)
{
    state.counters["per_page"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * pages,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// 1,000, 2,500, 5,000 and 10,000 pages.
void PageCounts(benchmark::internal::Benchmark* b)
{
    for (const int pages : {1000, 2500, 5000, 10000})
        b->Arg(pages);
}

std::vector<Value> Batch(int n)
{
    std::vector<Value> batch;
    batch.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        batch.push_back(Record(i));
    return batch;
}

void BM_LocalStoreReload(benchmark::State& state)
{
    Fixture fixture;
    const auto pages = static_cast<int>(state.range(0));
    NullDelegate receiver;
    AnalyticProviderLocalStorage storage;
    storage.Initialise(&receiver);
    storage.SaveEvents(Batch(pages));
    for (auto _ : state)
    {
        // Pages stay stored until forgotten, so every iteration re-loads all of them.
        AnalyticProviderLocalStorage next;
        next.Initialise(&receiver);
        next.HandleGameSettingsUpdated();
        benchmark::DoNotOptimize(receiver.received);
        state.PauseTiming();
        receiver.kept.clear();
        state.ResumeTiming();
    }
    state.SetComplexityN(pages);
    state.counters["pages"] = static_cast<double>(receiver.received);
    PerPage(state, pages);
}
BENCHMARK(BM_LocalStoreReload)->Apply(PageCounts)->Unit(benchmark::kMillisecond)->Complexity();

// Storing a batch of N records into an empty store, with the explicit save it requests.
void BM_LocalStoreStoreAndSave(benchmark::State& state)
{
    const auto pages = static_cast<int>(state.range(0));
    const std::vector<Value> batch = Batch(pages);
    for (auto _ : state)
    {
        state.PauseTiming();
        auto fixture = std::make_unique<Fixture>();
        AnalyticProviderLocalStorage storage;
        storage.Initialise(nullptr);
        state.ResumeTiming();
        storage.SaveEvents(batch);
        state.PauseTiming();
        benchmark::DoNotOptimize(storage.NumPages());
        fixture.reset();
        state.ResumeTiming();
    }
    state.SetComplexityN(pages);
    PerPage(state, pages);
}
BENCHMARK(BM_LocalStoreStoreAndSave)->Apply(PageCounts)->Unit(benchmark::kMillisecond)->Complexity();

// Forgetting every re-loaded record after the stream took them (one pass, then the save).
void BM_LocalStoreForgetAndSave(benchmark::State& state)
{
    const auto pages = static_cast<int>(state.range(0));
    const std::vector<Value> batch = Batch(pages);
    std::vector<std::string> ids;
    for (const Value& record : batch)
        ids.push_back(AnalyticProviderLocalStorage::RecordId(record));
    for (auto _ : state)
    {
        state.PauseTiming();
        auto fixture = std::make_unique<Fixture>();
        NullDelegate receiver;
        AnalyticProviderLocalStorage storage;
        storage.Initialise(&receiver);
        storage.SaveEvents(batch);
        storage.HandleGameSettingsUpdated();
        state.ResumeTiming();
        storage.ForgetRecords(ids);
        state.PauseTiming();
        benchmark::DoNotOptimize(storage.NumPages());
        fixture.reset();
        state.ResumeTiming();
    }
    state.SetComplexityN(pages);
    PerPage(state, pages);
}
BENCHMARK(BM_LocalStoreForgetAndSave)->Apply(PageCounts)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
