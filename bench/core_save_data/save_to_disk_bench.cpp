// SaveToDisk of one dirty bucket holding 10,000 records of about 300 bytes each: JSON encode,
// gzip, Base64, the storage record and the preference write (in memory; the file flush is the
// engine's and is not measured here).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "core/save_data/bucket_base.h"
#include "engine/runtime/world.h"

namespace
{
using VXCore::SaveData::BucketBase;
using VXCore::Utils::Value;

class BenchBucket : public BucketBase
{
public:
    std::string GetBucketKey() const override { return "BUCKET_BENCH"; }
};

// A record like the analytics backlog's: a JSON text of about 300 bytes.
std::string Record(int i)
{
    std::string text = "{\"event\": \"level_progress\", \"index\": " + std::to_string(i) +
                       ", \"session\": 1734567890123, \"device\": \"3f2a9c1e-77b4-4f0e-9d1a-2b8c6e5f4a31\", "
                       "\"level\": " +
                       std::to_string(i % 97) +
                       ", \"stage\": 0, \"state\": \"COMPLETE\", "
                       "\"params\": {\"score\": 0, \"time\": 12.5, \"tries\": 3}, \"version\": \"0.0.1.0\"}";
    text.resize(300, ' ');
    return text;
}

void BM_SaveToDisk_10000Records(benchmark::State& state)
{
    engine::World world;  // in-memory preferences
    BenchBucket bucket;
    for (int i = 0; i < 10000; ++i)
        bucket.SetValue("item_json" + std::to_string(i), Value(Record(i)));
    size_t written = 0;
    for (auto _ : state)
    {
        // Mark dirty again without changing the payload.
        bucket.SetValue("item_json0", Value(Record(0)));
        benchmark::DoNotOptimize(bucket.SaveToDisk());
        written = world.prefs().GetString("BUCKET_BENCH").size();
    }
    state.counters["stored_bytes"] = static_cast<double>(written);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 10000 * 300);
}
BENCHMARK(BM_SaveToDisk_10000Records)->Unit(benchmark::kMillisecond);

}  // namespace
