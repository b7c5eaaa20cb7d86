// Throughput of KinesisClient::PutRecords against a local kinesalite on 127.0.0.1: records per
// second for batches of 20 (what the data-stream provider sends) and of 500 (the call's maximum),
// with one batch or several in flight. Records look like the provider's: a JSON object of about
// 200 bytes plus a line feed, an explicit hash key picked from the shards' ending keys.

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analytics/cloud/credentials_source.h"
#include "analytics/cloud/kinesis_client.h"
#include "common/net/kinesalite_peer.h"

namespace
{

using namespace VXAnalytics::Cloud;

// Measures accepted records per second through a KinesisClient against one shared local peer. The
// peer starts on the first call to Peer and lives until the process ends, while each benchmark run
// makes its own HTTP client, credentials and Kinesis client. A run first describes the stream to
// learn its shards, then builds one batch spread over them, and sends that batch repeatedly in the
// timed loop. Replies arrive through callbacks, so each stage waits for the HTTP client to go idle
// before reading what the callbacks wrote.
constexpr const char* STREAM = "bench-stream";

// One peer for the whole run, started on first use; nullptr with a reason when it cannot run.
TestNet::KinesalitePeer* Peer(std::string& outReason)
{
    // These three statics hold the outcome of the single start attempt, so every run of the
    // benchmark sees the same peer or the same reason.
    static std::unique_ptr<TestNet::KinesalitePeer> s_peer;
    static std::string s_reason;
    static bool s_tried = false;
    if (!s_tried)
    {
        // Set before the attempt, so a peer that is unavailable or fails to start is not tried
        // again; later calls return the stored reason at once.
        s_tried = true;
        s_reason = TestNet::KinesalitePeer::UnavailableReason();
        if (s_reason.empty())
        {
            s_peer = std::make_unique<TestNet::KinesalitePeer>();
            TestNet::KinesalitePeerSettings settings;
            settings.streams = {{STREAM, 2}};
            if (!s_peer->Start(settings))
            {
                s_reason = "kinesalite did not start: " + s_peer->Error();
                // Dropping the peer makes the function return nullptr, which is how the caller
                // recognises failure. The error text is copied on the line before because it
                // belongs to the peer.
                s_peer.reset();
            }
        }
    }
    outReason = s_reason;
    return s_peer.get();
}

void BM_KinesalitePutRecords(benchmark::State& state)
{
    std::string reason;
    TestNet::KinesalitePeer* peer = Peer(reason);
    if (peer == nullptr)
    {
        state.SkipWithError(("skipped: " + reason).c_str());
        return;
    }
    const auto batchSize = static_cast<std::size_t>(state.range(0));
    const auto inFlight = static_cast<int>(state.range(1));

    // Declared before the credentials source and the client, as the source's lambda refers to it.
    // Locals are destroyed in reverse order, so http outlives both.
    engine::HttpClient http;
    AwsCredentials credentials;
    credentials.accessKeyId = "AKIDBENCH";
    credentials.secretKey = "bench-secret";
    credentials.sessionToken = "bench-token";
    StaticCredentials source(credentials,
                             [&http](std::function<void()> task) { http.Post(std::move(task)); });
    KinesisSettings settings;
    settings.endpoint = peer->Url();
    settings.region = "us-east-1";
    KinesisClient client(http, source, settings);

    std::optional<DescribeStreamResult> description;
    // The answer arrives in a callback that writes to the local optional. It stays empty when no
    // reply comes within the wait below, which the check treats like a failed call.
    client.DescribeStream(STREAM, [&description](const DescribeStreamResult& r) { description = r; });
    http.WaitIdle(10.0);
    if (!description || description->error.Failed() || description->shards.empty())
    {
        state.SkipWithError("DescribeStream failed");
        return;
    }

    std::vector<KinesisRecord> batch;
    for (std::size_t i = 0; i < batchSize; ++i)
    {
        std::string data =
            R"({"event_name": "level_complete", "user_id": "0f8fad5b-d9cb-469f-a165-70867728950e", )"
            R"("session_id": "7c9e6679-7425-40de-944b-e07fc1f90ae7", "level": )" +
            std::to_string(i) + R"(, "stage": 2, "score": 1234, "timestamp": 1700000000})" + "\n";
        // Records take the shards in turn: with two shards, records 0, 2, 4 go to the first and 1,
        // 3, 5 to the second, so a batch of 20 puts 10 on each.
        batch.push_back({std::move(data), "partitionKey",
                         description->shards[i % description->shards.size()].endingHashKey});
    }

    std::size_t shipped = 0;
    std::size_t failed = 0;
    for (auto _ : state)
    {
        // Counts the calls of this iteration that are still unanswered; each callback lowers it by
        // one, whether its call succeeded or not.
        int pending = inFlight;
        for (int i = 0; i < inFlight; ++i)
        {
            client.PutRecords(STREAM, batch,
                              [&](const PutRecordsResult& result)
                              {
                                  --pending;
                                  // A failed call loses the whole batch, while a successful one
                                  // may still refuse single records. With a batch of 500 and 3
                                  // refused, shipped grows by 497 and failed by 3.
                                  if (result.error.Failed())
                                  {
                                      failed += batchSize;
                                  }
                                  else
                                  {
                                      shipped +=
                                          batchSize - static_cast<std::size_t>(result.failedRecordCount);
                                      failed += static_cast<std::size_t>(result.failedRecordCount);
                                  }
                              });
        }
        if (!http.WaitIdle(30.0) || pending > 0)
        {
            state.SkipWithError("a batch did not finish within 30 s");
            break;
        }
    }
    // Only accepted records count as items, so refused ones do not raise the reported rate.
    state.SetItemsProcessed(static_cast<int64_t>(shipped));
    state.counters["failed"] = static_cast<double>(failed);
    if (failed > 0)
    {
        state.SkipWithError("some records were not accepted");
    }
}

// Real time is used because the work is mostly waiting for replies, which CPU time would miss. The
// largest case, 500 records with 4 calls in flight, sends 2,000 records per iteration.
BENCHMARK(BM_KinesalitePutRecords)
    ->ArgNames({"batch", "inflight"})
    ->Args({20, 1})
    ->Args({500, 1})
    ->Args({20, 4})
    ->Args({500, 4})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
