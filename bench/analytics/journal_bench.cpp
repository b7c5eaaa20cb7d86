// What the data-stream provider's journal costs per record, on the data folder's file system (a
// temporary folder here): the record's JSON text, its "+" line, and its share of the settling of
// its batch of 20 (the provider's batch), as the provider pays it when each batch is answered.
//   BM_JournalEncodeOnly:    the JSON text alone (what the journal adds on top of it is the rest)
//   BM_JournalAnsweredBatches: every batch settled: the file is truncated after each one
//   BM_JournalStalledStream:   one batch never answered, so each settle appends a "-" line and
//                              the file is compacted whenever it passes its threshold
// "per_record" is the wall time per record (the flush of a compaction waits for the device).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "analytics/level_record.h"
#include "analytics/providers/analytic_provider_local_storage.h"
#include "analytics/providers/record_journal.h"
#include "core/utils/json_serializer.h"

namespace
{
using VXAnalytics::Analytics::AnalyticProviderLocalStorage;
using VXAnalytics::Analytics::RecordJournal;
using VXCore::Utils::JsonSerializer;
using VXCore::Utils::Value;

constexpr int BATCH = 20;

// A folder of its own under the system's temporary folder, removed at the end.
class Folder
{
public:
    Folder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "guardline-bench-XXXXXX").string();
        m_path = ::mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~Folder()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    std::string File(const char* name) const { return (std::filesystem::path(m_path) / name).string(); }

private:
    std::string m_path;
};

struct Batch
{
    std::vector<Value> records;
    std::vector<std::string> ids;
};

// Fresh records with fresh ids (the journal ignores an id it already holds).
Batch MakeBatch(int first)
{
    Batch batch;
    for (int i = 0; i < BATCH; ++i)
    {
        Value record = bench_analytics::LevelRecord(first + i);
        batch.ids.push_back(AnalyticProviderLocalStorage::EnsureRecordId(record));
        batch.records.push_back(std::move(record));
    }
    return batch;
}

void PerRecord(benchmark::State& state)
{
    state.counters["per_record"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * BATCH,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_JournalEncodeOnly(benchmark::State& state)
{
    int n = 0;
    std::string text;
    for (auto _ : state)
    {
        state.PauseTiming();
        const Batch batch = MakeBatch(n += BATCH);
        state.ResumeTiming();
        for (const Value& record : batch.records)
        {
            text.clear();
            JsonSerializer::JsonEncode(record, text);
            benchmark::DoNotOptimize(text.data());
        }
    }
    PerRecord(state);
}
BENCHMARK(BM_JournalEncodeOnly)->UseRealTime();

// One batch: each record encoded and appended, then the batch settled.
void JournalBatch(RecordJournal& journal, const Batch& batch, std::string& text)
{
    for (std::size_t i = 0; i < batch.records.size(); ++i)
    {
        text.clear();
        JsonSerializer::JsonEncode(batch.records[i], text);
        journal.Add(batch.ids[i], text);
    }
    journal.Settle(batch.ids);
}

// Opens the journal in `folder`; false (the benchmark skipped) when it cannot be opened.
bool OpenJournal(benchmark::State& state, const Folder& folder, RecordJournal& journal)
{
    journal.Open(folder.File(RecordJournal::FILE_NAME));
    if (journal.IsOpen())
        return true;
    state.SkipWithError("the journal could not be opened");
    return false;
}

// The timed loop: a fresh batch (made untimed) journaled and settled per iteration.
void JournalBatches(benchmark::State& state, RecordJournal& journal)
{
    int n = 0;
    std::string text;
    for (auto _ : state)
    {
        state.PauseTiming();
        const Batch batch = MakeBatch(n += BATCH);
        state.ResumeTiming();
        JournalBatch(journal, batch, text);
    }
    PerRecord(state);
}

void BM_JournalAnsweredBatches(benchmark::State& state)
{
    Folder folder;
    RecordJournal journal;
    if (!OpenJournal(state, folder, journal))
        return;
    JournalBatches(state, journal);
    state.counters["truncations"] = static_cast<double>(journal.GetStats().truncations);
}
BENCHMARK(BM_JournalAnsweredBatches)->UseRealTime();

void BM_JournalStalledStream(benchmark::State& state)
{
    Folder folder;
    RecordJournal journal;
    if (!OpenJournal(state, folder, journal))
        return;
    const Batch stuck = MakeBatch(-BATCH);
    for (std::size_t i = 0; i < stuck.records.size(); ++i)
        journal.Add(stuck.ids[i], JsonSerializer::JsonEncode(stuck.records[i]).value_or("{}"));
    JournalBatches(state, journal);
    state.counters["compactions"] = static_cast<double>(journal.GetStats().compactions);
}
BENCHMARK(BM_JournalStalledStream)->UseRealTime();

}  // namespace
