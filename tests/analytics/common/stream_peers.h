#pragma once
// Test helpers around the kinesalite stream: reading a stream back, and the forward and pass-back
// of proxies that stand between the game and the stream.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "analytics/cloud/credentials_source.h"
#include "analytics/cloud/kinesis_client.h"
#include "common/net/loopback_server.h"
#include "core/utils/value.h"
#include "engine/net/crypto.h"
#include "engine/net/http_client.h"

namespace AnalyticsTest
{

// The data of every record in `stream` at `endpoint`, shard by shard, from the start
// (GetShardIterator TRIM_HORIZON, then GetRecords until a page comes back empty); empty when the
// stream cannot be described.
inline std::vector<std::string> ReadStream(const std::string& endpoint, const std::string& stream)
{
    using VXCore::Utils::Value;
    engine::HttpClient http;
    VXAnalytics::Cloud::AwsCredentials credentials;
    credentials.accessKeyId = "AKIDREADER";
    credentials.secretKey = "reader-secret";
    VXAnalytics::Cloud::StaticCredentials source(
        credentials, [&http](std::function<void()> task) { http.Post(std::move(task)); });
    VXAnalytics::Cloud::KinesisSettings settings;
    settings.endpoint = endpoint;
    VXAnalytics::Cloud::KinesisClient client(http, source, settings);
    auto call = [&](const char* operation, const Value& request) -> Value
    {
        std::optional<VXAnalytics::Cloud::KinesisCallResult> result;
        client.Call(operation, request, [&](const auto& answer) { result = answer; });
        http.WaitIdle(20.0);
        return result && !result->error.Failed() ? result->answer : Value();
    };
    std::optional<VXAnalytics::Cloud::DescribeStreamResult> described;
    client.DescribeStream(stream, [&](const auto& result) { described = result; });
    http.WaitIdle(20.0);
    std::vector<std::string> records;
    if (!described || described->error.Failed())
        return records;
    for (const auto& shard : described->shards)
    {
        Value request = Value::MakeMap();
        request["StreamName"] = stream;
        request["ShardId"] = shard.shardId;
        request["ShardIteratorType"] = "TRIM_HORIZON";
        const Value first = call("GetShardIterator", request);
        const Value* iterator = first.Find("ShardIterator");
        std::string next = iterator && iterator->AsString() ? *iterator->AsString() : std::string();
        // An empty page means the shard's end.
        for (int page = 0; !next.empty() && page < 1000; ++page)
        {
            Value get = Value::MakeMap();
            get["ShardIterator"] = next;
            // Pages small enough for the client's answer limit (4 MiB).
            get["Limit"] = 1000;
            const Value got = call("GetRecords", get);
            const Value* list = got.Find("Records");
            if (list == nullptr || list->Size() == 0)
                break;
            for (std::size_t i = 0; i < list->Size(); ++i)
                if (const Value* data = (*list)[i].Find("Data"); data && data->AsString())
                    records.push_back(engine::Base64Decode(*data->AsString()).value_or(""));
            const Value* following = got.Find("NextShardIterator");
            next = following && following->AsString() ? *following->AsString() : std::string();
        }
    }
    return records;
}

// A proxy's forward of `request` to the stream at `upstream` (without its host and length
// headers); the stream's answer, or nothing when it did not answer in time.
inline std::optional<engine::HttpResponse> ForwardTo(engine::HttpClient& forwarder,
                                                     const std::string& upstream,
                                                     const TestNet::ServerRequest& request)
{
    engine::HttpRequest forward;
    forward.method = "POST";
    forward.url = upstream;
    for (const auto& [name, value] : request.headers)
        if (!engine::HeaderNameEquals(name, "Host") && !engine::HeaderNameEquals(name, "Content-Length"))
            forward.headers.emplace_back(name, value);
    forward.body = request.body;
    std::optional<engine::HttpResponse> answer;
    forwarder.Send(forward, [&](const engine::HttpResponse& r) { answer = r; });
    forwarder.WaitIdle(20.0);
    return answer;
}

// The stream's answer passed back by the proxy; a dropped connection when there is none.
inline TestNet::ServerResponse PassBack(const std::optional<engine::HttpResponse>& answer)
{
    TestNet::ServerResponse response;
    if (!answer)
    {
        response.drop = true;
        return response;
    }
    response.status = answer->status;
    response.body = answer->body;
    response.headers.emplace_back("Content-Type", "application/x-amz-json-1.1");
    return response;
}

// Whether `request` calls the stream operation `operation` ("PutRecords", ...).
inline bool IsTarget(const TestNet::ServerRequest& request, const char* operation)
{
    const std::string* target = request.Header("X-Amz-Target");
    return target != nullptr && target->find(operation) != std::string::npos;
}

}  // namespace AnalyticsTest
