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

// A record like the game's level records (about 420 bytes of JSON with its id).
Value Record(int i)
{
    Value record = Value::MakeMap();
    record["event_info_created"] = static_cast<int64_t>(1766620800000 + i);
    record["event_info_timezone_offset"] = 0;
    record["app_session_id"] = static_cast<int64_t>(4242424242);
    record["game_info_id"] = "Vorlix.Guardline";
    record["game_vendor_id"] = "3F2A9C1E77B44F0E9D1A2B8C6E5F4A31";
    record["game_level_value"] = i % 97;
    record["game_stage_value"] = 0;
    record["game_stage_context"] = "complete";
    record["event_info_type"] = "game_level_progress";
    record["event_info_submitted"] = static_cast<int64_t>(1766620800500 + i);
    return record;
}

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
        Value record = Record(first + i);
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

void BM_JournalAnsweredBatches(benchmark::State& state)
{
    Folder folder;
    RecordJournal journal;
    journal.Open(folder.File(RecordJournal::FILE_NAME));
    if (!journal.IsOpen())
    {
        state.SkipWithError("the journal could not be opened");
        return;
    }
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
    state.counters["truncations"] = static_cast<double>(journal.GetStats().truncations);
}
BENCHMARK(BM_JournalAnsweredBatches)->UseRealTime();

void BM_JournalStalledStream(benchmark::State& state)
{
    Folder folder;
    RecordJournal journal;
    journal.Open(folder.File(RecordJournal::FILE_NAME));
    if (!journal.IsOpen())
    {
        state.SkipWithError("the journal could not be opened");
        return;
    }
    std::string text;
    const Batch stuck = MakeBatch(-BATCH);
    for (std::size_t i = 0; i < stuck.records.size(); ++i)
        journal.Add(stuck.ids[i], JsonSerializer::JsonEncode(stuck.records[i]).value_or("{}"));
    int n = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        const Batch batch = MakeBatch(n += BATCH);
        state.ResumeTiming();
        JournalBatch(journal, batch, text);
    }
    PerRecord(state);
    state.counters["compactions"] = static_cast<double>(journal.GetStats().compactions);
}
BENCHMARK(BM_JournalStalledStream)->UseRealTime();

}  // namespace
