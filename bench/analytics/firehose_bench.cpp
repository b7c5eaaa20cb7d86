// Records per second the data-stream provider ships to a local kinesalite in its batches of 20:
// records are logged, batched, signed, sent, and each iteration waits until every put answered.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "analytics/providers/firehose_provider.h"
#include "analytics/schemas/schemas.h"
#include "common/net/kinesalite_peer.h"
#include "common/net/loopback_server.h"
#include "engine/runtime/world.h"

namespace
{
using namespace VXAnalytics::Analytics;

// Answers for the identity service, choosing the reply by the X-Amz-Target header. GetId gets the
// identity alone; any other target, or a request without the header, also gets credentials. Their
// expiry, in Unix seconds, lies decades ahead, so it does not fall within a run.
TestNet::ServerResponse Cognito(const TestNet::ServerRequest& request)
{
    TestNet::ServerResponse response;
    const std::string* target = request.Header("X-Amz-Target");
    if (target && *target == "AWSCognitoIdentityService.GetId")
        response.body = R"({"IdentityId": "us-west-2:11111111-2222-3333-4444-555555555555"})";
    else
        response.body =
            R"({"IdentityId": "us-west-2:11111111-2222-3333-4444-555555555555", "Credentials": )"
            R"({"AccessKeyId": "ASIABENCH", "SecretKey": "s", "SessionToken": "t", "Expiration": 4102444800}})";
    return response;
}

void BM_FirehoseToKinesalite(benchmark::State& state)
{
    const std::string reason = TestNet::KinesalitePeer::UnavailableReason();
    if (!reason.empty())
    {
        // SkipWithError only marks the run and does not leave the function, so each use needs its
        // own return.
        state.SkipWithError(reason.c_str());
        return;
    }
    TestNet::KinesalitePeer peer;
    TestNet::KinesalitePeerSettings peerSettings;
    peerSettings.streams = {{"bench-stream", 2}};
    if (!peer.Start(peerSettings))
    {
        state.SkipWithError(peer.Error().c_str());
        return;
    }
    // The servers and the world are declared before the client and provider, so they are destroyed
    // after them.
    TestNet::LoopbackServer cognito(Cognito);
    engine::World world;
    AnalyticsSettings settings;
    settings.streamName = "bench-stream";
    settings.identityPoolId = "us-west-2:11111111-2222-3333-4444-555555555555";
    settings.cognitoEndpoint = cognito.Url("/");
    settings.kinesisEndpoint = peer.Url();
    auto http = std::make_shared<engine::HttpClient>();
    FirehoseProvider provider(settings, http, false);
    // Discovery is polled in short waits with a 20-second limit, so a peer that does not answer
    // cannot hang the benchmark. It stays outside the timed loop.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!provider.DiscoveryFinished() && std::chrono::steady_clock::now() < until)
        http->WaitIdle(0.05);
    if (!provider.GetHasPartitionKeyHashes())
    {
        state.SkipWithError("shard discovery failed");
        return;
    }
    // The argument is 200 or 2000, which makes 10 or 100 full batches of 20 per iteration.
    const int records = static_cast<int>(state.range(0));
    for (auto _ : state)
    {
        for (int i = 0; i < records; ++i)
        {
            GameLevelProgressSchema record(i, 1, GameLevelProgressSchema::ProgressState::COMPLETE);
            provider.LogEvent(record);
        }
        // This wait belongs inside the timed loop: without it the benchmark would measure little
        // more than queuing, and requests would spill into the next iteration.
        http->WaitIdle(60.0);
    }
    // Five iterations of 200 records count as 1000 items. The two counters below come from the
    // provider's own statistics, so they can be compared with this total.
    state.SetItemsProcessed(state.iterations() * records);
    state.counters["shipped"] = static_cast<double>(provider.GetStats().recordsShipped);
    state.counters["stored"] = static_cast<double>(provider.GetStats().recordsStored);
}
// Much of the time goes on waiting for replies, which the thread's CPU time would leave out, so
// rates use wall-clock time.
BENCHMARK(BM_FirehoseToKinesalite)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
