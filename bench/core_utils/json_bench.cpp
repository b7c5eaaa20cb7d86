// JsonSerializer against nlohmann-json and RapidJSON on the same ~1 MB document of analytics-like
// records (a list of maps with strings, ints, 64-bit timestamps, doubles, bools and small nested
// maps), the decode of one record of about 300 bytes (the size of an analytics backlog entry),
// plus gzip+Base64 of the document. Compare the BM_Ours_* rows with the peers' rows of one run.
#include <benchmark/benchmark.h>
#include <rapidjson/document.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <random>
#include <string>

#include "core/utils/compression.h"
#include "core/utils/json_serializer.h"

namespace
{
using VXCore::Utils::Compression;
using VXCore::Utils::JsonSerializer;
using VXCore::Utils::Value;

// Times JSON encoding and decoding, and gzip with Base64, on one shared fixture. The fixture
// generates records until their encoded size reaches the target, encodes the whole list once, and
// derives the peer libraries' documents and the compressed text from that same string. Each
// benchmark fetches the fixture before its timed loop and only reads it, so the order in which
// they run does not change their input. Throughput is stated in bytes of the shared JSON text,
// which keeps the rows comparable.
constexpr std::size_t TARGET_BYTES = 1u << 20;

// Builds one record from two sources: fields taken from index repeat in a fixed cycle, and the
// others are drawn from the caller's generator. Adding, removing or reordering a draw changes
// every later record and so the whole document.
Value MakeRecord(std::mt19937& random, int index)
{
    static const char* const EVENTS[] = {"level_start",     "level_complete", "level_failed",
                                         "upgrade_pressed", "ad_watched",     "session_start"};
    static const char* const PLACEMENTS[] = {"main_menu", "level_end", "shop", "daily_reward"};
    std::uniform_int_distribution<int> small(0, 999);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    Value record;
    record["event_name"] = EVENTS[index % 6];
    std::string eventId = "e";
    // The two draws stand in separate statements, which fixes their order; within one expression
    // the compiler could choose which comes first.
    eventId += std::to_string(random());
    eventId += '-';
    eventId += std::to_string(random());
    record["event_id"] = std::move(eventId);
    std::string sessionId = "3f2a9c1e-77b0-4d2e-9a61-";
    // The suffix runs from 100000 to 999999, so it has six digits for any index from zero up and
    // the session id keeps a constant length.
    sessionId += std::to_string(100000 + index % 900000);
    record["session_id"] = std::move(sessionId);
    record["level"] = small(random);
    record["stage"] = index % 5;
    // The base needs 64 bits, so this field exercises integers beyond the 32-bit range. Index 2
    // gives 1700000002750.
    record["timestamp"] = int64_t{1700000000000} + index * 1375;
    record["duration"] = unit(random) * 120.0;
    record["score"] = unit(random) * 10000.0;
    record["is_first_time"] = index % 7 == 0;
    record["ab_group"] = index % 2 == 0 ? "control" : "variant_b";
    // Indexing a missing key creates it, and the reference then fills the nested map in place. It
    // is no longer used once the next key is added to record.
    Value& params = record["params"];
    params["placement"] = PLACEMENTS[index % 4];
    // Yields multiples of ten from 0 to 9990.
    params["reward"] = small(random) * 10;
    params["currency"] = "coins";
    params["ratio"] = unit(random);
    Value& device = record["device"];
    device["os"] = "Android 13";
    device["model"] = "Pixel 7";
    device["memory_mb"] = 7680;
    return record;
}

// The document and its equivalents, built once.
struct Fixture
{
    Value document = Value::MakeList();
    std::string text;
    nlohmann::json nlohmannDocument;
    nlohmann::ordered_json orderedDocument;
    std::string compressed;
    // One analytics backlog record on its own.
    std::string recordText =
        "{\"event\": \"level_progress\", \"index\": 4711, \"session\": 1734567890123, "
        "\"device\": \"3f2a9c1e-77b4-4f0e-9d1a-2b8c6e5f4a31\", \"level\": 55, \"stage\": 0, "
        "\"state\": \"COMPLETE\", \"params\": {\"score\": 0, \"time\": 12.5, \"tries\": 3, "
        "\"ratio\": 0.731}, \"version\": \"0.0.1.0\", \"ab_group\": \"variant_b\", \"first\": true}";

    // Fills the members in dependency order: the document first, then its text, then everything
    // parsed or compressed from that text.
    Fixture()
    {
        // A constant seed makes the generator produce the same sequence on each run, so results of
        // different runs refer to the same draws.
        std::mt19937 random(2024);
        std::size_t bytes = 0;
        for (int i = 0; bytes < TARGET_BYTES; ++i)
        {
            Value record = MakeRecord(random, i);
            // Each record is encoded once just to measure it; the 2 extra bytes allow for the
            // separator between list items. The total is therefore an estimate, and the loop ends
            // with the first record that brings it to 1,048,576 or more.
            bytes += JsonSerializer::JsonEncode(record)->size() + 2;
            document.Push(std::move(record));
        }
        text = *JsonSerializer::JsonEncode(document);
        // Parsing our own encoder's text gives the peers the same content to encode. The plain
        // nlohmann type sorts object keys, while the ordered one keeps them as they appear in the
        // text, so the two show the cost of each container.
        nlohmannDocument = nlohmann::json::parse(text);
        orderedDocument = nlohmann::ordered_json::parse(text);
        compressed = Compression::CompressStringGZip(text);
    }
};

const Fixture& GetFixture()
{
    // Built on the first call and then kept until the program ends. Callers fetch it ahead of
    // their loop, so the build is not timed.
    static const Fixture fixture;
    return fixture;
}

void BM_Ours_Encode(benchmark::State& state)
{
    const Fixture& fixture = GetFixture();
    for (auto _ : state)
    {
        // The result is created and destroyed inside the loop, so allocating and freeing the
        // string is part of the measured time.
        std::optional<std::string> text = JsonSerializer::JsonEncode(fixture.document);
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fixture.text.size()));
}
BENCHMARK(BM_Ours_Encode)->Unit(benchmark::kMicrosecond);

void BM_Nlohmann_Encode(benchmark::State& state)
{
    const Fixture& fixture = GetFixture();
    for (auto _ : state)
    {
        std::string text = fixture.nlohmannDocument.dump();
        benchmark::DoNotOptimize(text);
    }
    // Uses the size of the shared text instead of the length dump returned, so a library that
    // writes fewer blanks is not credited with fewer bytes.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fixture.text.size()));
}
BENCHMARK(BM_Nlohmann_Encode)->Unit(benchmark::kMicrosecond);

void BM_NlohmannOrdered_Encode(benchmark::State& state)
{
    const Fixture& fixture = GetFixture();
    for (auto _ : state)
    {
        std::string text = fixture.orderedDocument.dump();
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fixture.text.size()));
}
BENCHMARK(BM_NlohmannOrdered_Encode)->Unit(benchmark::kMicrosecond);

void BM_Ours_Decode(benchmark::State& state)
{
    const Fixture& fixture = GetFixture();
    for (auto _ : state)
    {
        bool success = false;
        Value value = JsonSerializer::JsonDecode(fixture.text, success);
        benchmark::DoNotOptimize(value);
        // A decode that gives up early would look fast, so a failure marks the row as an error
        // instead of leaving a misleading time.
        if (!success)
        {
            state.SkipWithError("decode failed");
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fixture.text.size()));
}
BENCHMARK(BM_Ours_Decode)->Unit(benchmark::kMicrosecond);

void BM_Nlohmann_Decode(benchmark::State& state)
{
    const Fixture& fixture = GetFixture();
    for (auto _ : state)
    {
        // With its default arguments parse throws on malformed text, so there is no success flag
        // to check here, unlike in the other two decoders.
        nlohmann::json value = nlohmann::json::parse(fixture.text);
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fixture.text.size()));
}
BENCHMARK(BM_Nlohmann_Decode)->Unit(benchmark::kMicrosecond);

void BM_NlohmannOrdered_Decode(benchmark::State& state)
{
    const Fixture& fixture = GetFixture();
    for (auto _ : state)
    {
        nlohmann::ordered_json value = nlohmann::ordered_json::parse(fixture.text);
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fixture.text.size()));
}
BENCHMARK(BM_NlohmannOrdered_Decode)->Unit(benchmark::kMicrosecond);

void BM_RapidJson_Decode(benchmark::State& state)
{
    const Fixture& fixture = GetFixture();
    for (auto _ : state)
    {
        rapidjson::Document value;
        // The length is passed explicitly and the source is left unmodified, so the same text can
        // be parsed again in the next iteration. Errors are recorded in the document, not thrown,
        // hence the check below.
        value.Parse(fixture.text.data(), fixture.text.size());
        benchmark::DoNotOptimize(value);
        if (value.HasParseError())
        {
            state.SkipWithError("decode failed");
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fixture.text.size()));
}
BENCHMARK(BM_RapidJson_Decode)->Unit(benchmark::kMicrosecond);

// A single small record shows the fixed cost per call, which disappears in the figures for the
// large document. No unit is set, so it reports in the library's default, nanoseconds.
void BM_Ours_DecodeRecord(benchmark::State& state)
{
    const Fixture& fixture = GetFixture();
    for (auto _ : state)
    {
        bool success = false;
        Value value = JsonSerializer::JsonDecode(fixture.recordText, success);
        benchmark::DoNotOptimize(value);
        if (!success)
        {
            state.SkipWithError("decode failed");
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fixture.recordText.size()));
}
BENCHMARK(BM_Ours_DecodeRecord);

void BM_RapidJson_DecodeRecord(benchmark::State& state)
{
    const Fixture& fixture = GetFixture();
    for (auto _ : state)
    {
        rapidjson::Document value;
        value.Parse(fixture.recordText.data(), fixture.recordText.size());
        benchmark::DoNotOptimize(value);
        if (value.HasParseError())
        {
            state.SkipWithError("decode failed");
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fixture.recordText.size()));
}
BENCHMARK(BM_RapidJson_DecodeRecord);

void BM_CompressStringGZip(benchmark::State& state)
{
    const Fixture& fixture = GetFixture();
    for (auto _ : state)
    {
        std::string base64 = Compression::CompressStringGZip(fixture.text);
        benchmark::DoNotOptimize(base64);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fixture.text.size()));
    // Compares the Base64 text, not the raw gzip bytes, with the JSON. Base64 writes 4 characters
    // for every 3 bytes, so gzip output of 300 bytes counts as 400 here.
    state.counters["ratio"] =
        static_cast<double>(fixture.compressed.size()) / static_cast<double>(fixture.text.size());
}
BENCHMARK(BM_CompressStringGZip)->Unit(benchmark::kMicrosecond);

void BM_DecompressStringGZip(benchmark::State& state)
{
    const Fixture& fixture = GetFixture();
    for (auto _ : state)
    {
        std::optional<std::string> text = Compression::DecompressStringGZip(fixture.compressed);
        benchmark::DoNotOptimize(text);
    }
    // Counts the bytes of the JSON text and not of the compressed input, so this rate can be set
    // beside the one for compression.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fixture.text.size()));
}
BENCHMARK(BM_DecompressStringGZip)->Unit(benchmark::kMicrosecond);

}  // namespace
