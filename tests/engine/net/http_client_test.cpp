/*
 * Runs the HTTP client against a loopback server whose handler lambdas build the answers, and
 * checks both what the client reports and what the server received. Send starts a request and Post
 * queues a task; their callbacks run inside Poll or WaitIdle, on the calling thread, which is why
 * plain local counters are enough in these tests. InFlight counts work until its callback has been
 * delivered. The last tests put a request scope between caller and client and check that callbacks
 * made through it fall silent once the scope is destroyed or cancelled.
 */
#include "engine/net/http_client.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/net/hostile_urls.h"
#include "common/net/loopback_server.h"

namespace
{

using TestNet::LoopbackServer;
using TestNet::ServerRequest;
using TestNet::ServerResponse;

// Sends one request and waits (bounded) for its completion.
std::optional<engine::HttpResponse> Exchange(engine::HttpClient& client, engine::HttpRequest request,
                                             double waitSeconds = 10.0)
{
    // Stays empty if the wait ends before the completion runs, so callers assert has_value()
    // before reading the response.
    std::optional<engine::HttpResponse> result;
    client.Send(std::move(request), [&result](const engine::HttpResponse& response) { result = response; });
    client.WaitIdle(waitSeconds);
    return result;
}

// Sets the URL alone; method, timeout and size limit keep the client's defaults, which the tests
// override where they matter.
engine::HttpRequest Get(const std::string& url)
{
    engine::HttpRequest request;
    request.url = url;
    return request;
}

ServerResponse Answer(int status, std::string body)
{
    ServerResponse response;
    response.status = status;
    response.body = std::move(body);
    return response;
}

TEST(HttpClient, PostCarriesMethodHeadersAndRawBodyBothWays)
{
    // The handler echoes the body, the method and the target, so the answer itself shows what
    // arrived.
    LoopbackServer server(
        [](const ServerRequest& request)
        {
            ServerResponse response = Answer(200, request.body + "|" + request.method);
            response.headers = {{"X-Echo-Path", request.target},
                                {"Content-Type", "application/octet-stream"}};
            return response;
        });
    engine::HttpClient client;
    engine::HttpRequest request;
    request.method = "POST";
    request.url = server.Url("/v2/key/events?x=1");
    request.headers = {{"X-Test", "one two"}, {"Content-Type", "application/x-amz-json-1.1"}};
    // The explicit length 6 keeps the embedded zero byte; without it the string would end after
    // "a". The CR, LF and 0xff bytes would show any text conversion on the way.
    request.body = std::string("a\0b\r\n\xff", 6);

    // The request is passed by copy, so its body is still there for the comparison below.
    const auto response = Exchange(client, request);
    ASSERT_TRUE(response.has_value());
    EXPECT_FALSE(response->transportError) << response->errorMessage;
    EXPECT_TRUE(response->Ok());
    EXPECT_EQ(response->status, 200);
    EXPECT_EQ(response->body, request.body + "|POST");
    // The header was sent as X-Echo-Path and is looked up in two other spellings, because header
    // names do not depend on case.
    ASSERT_NE(engine::FindHeader(response->headers, "x-echo-path"), nullptr);
    EXPECT_EQ(*engine::FindHeader(response->headers, "X-ECHO-PATH"), "/v2/key/events?x=1");

    const auto received = server.Requests();
    ASSERT_EQ(received.size(), 1u);
    // The path leaves out the query, while the echoed target above keeps "?x=1".
    EXPECT_EQ(received[0].path, "/v2/key/events");
    ASSERT_NE(received[0].Header("x-test"), nullptr);
    EXPECT_EQ(*received[0].Header("x-test"), "one two");
    EXPECT_EQ(*received[0].Header("content-type"), "application/x-amz-json-1.1");
    // Large bodies must not wait for "100 Continue".
    EXPECT_EQ(received[0].Header("Expect"), nullptr);
}

TEST(HttpClient, StatusCodesAreAnswersNotTransportErrors)
{
    // The path selects the status: "/404" is answered with status 404 and the body "status 404".
    LoopbackServer server(
        [](const ServerRequest& request)
        { return Answer(std::stoi(request.path.substr(1)), "status " + request.path.substr(1)); });
    engine::HttpClient client;
    for (int status : {200, 201, 204, 400, 401, 404, 429, 500, 503})
    {
        const auto response = Exchange(client, Get(server.Url("/" + std::to_string(status))));
        ASSERT_TRUE(response.has_value()) << status;
        EXPECT_FALSE(response->transportError) << status << ": " << response->errorMessage;
        EXPECT_EQ(response->status, status);
        // Every status in the list below 300 is a 2xx code, so this comparison stands for the
        // whole success range.
        EXPECT_EQ(response->Ok(), status < 300) << status;
        // HTTP allows no body with a 204 answer, so there is nothing to compare.
        if (status != 204)
        {
            EXPECT_EQ(response->body, "status " + std::to_string(status));
        }
    }
}

TEST(HttpClient, CompletionsArriveOnlyThroughPollOnThePollingThread)
{
    LoopbackServer server([](const ServerRequest&) { return Answer(200, "done"); });
    engine::HttpClient client;
    std::atomic<int> calls{0};
    // A default-constructed id belongs to no thread, so the comparison at the end can match only
    // if the callback ran.
    std::thread::id callbackThread;
    client.Send(Get(server.Url("/")),
                [&](const engine::HttpResponse&)
                {
                    callbackThread = std::this_thread::get_id();
                    ++calls;
                });
    EXPECT_EQ(client.InFlight(), 1u);

    // The answer has long arrived, but nothing is delivered until someone polls.
    for (int i = 0; i < 200 && server.RequestCount() == 0; ++i)
    {
        // Waits at most 200 times 10 ms, about two seconds, for the request to reach the server.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The server has seen the request, but the answer still has to travel back; this pause gives
    // it time to arrive before checking that nothing was delivered.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(calls.load(), 0);
    // A finished request still counts as in flight until a poll has delivered it.
    EXPECT_EQ(client.InFlight(), 1u);

    std::size_t delivered = 0;
    // Polls for about five seconds at most, and stops at the first delivery so that the count can
    // be checked exactly.
    for (int i = 0; i < 500 && delivered == 0; ++i)
    {
        delivered = client.Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(delivered, 1u);
    EXPECT_EQ(calls.load(), 1);
    EXPECT_EQ(callbackThread, std::this_thread::get_id());
    EXPECT_EQ(client.InFlight(), 0u);
    // A completion is handed out once; polling again finds nothing.
    EXPECT_EQ(client.Poll(), 0u);
}

TEST(HttpClient, TransportFailuresAreReportedNotThrown)
{
    LoopbackServer server(
        [](const ServerRequest& request)
        {
            ServerResponse response = Answer(200, "late");
            if (request.path == "/slow")
            {
                // Far longer than the 0.3 second timeout the client sets for this path, so the
                // timeout decides the outcome.
                response.delaySeconds = 5.0;
            }
            else if (request.path == "/drop")
            {
                response.drop = true;
            }
            return response;
        });
    engine::HttpClient client;

    engine::HttpRequest slow = Get(server.Url("/slow"));
    slow.timeoutSeconds = 0.3;
    const auto timedOut = Exchange(client, slow);
    ASSERT_TRUE(timedOut.has_value());
    EXPECT_TRUE(timedOut->transportError);
    EXPECT_TRUE(timedOut->timedOut);
    EXPECT_FALSE(timedOut->errorMessage.empty());

    const auto dropped = Exchange(client, Get(server.Url("/drop")));
    ASSERT_TRUE(dropped.has_value());
    EXPECT_TRUE(dropped->transportError);
    // A dropped connection is a transport error but not a timeout, so callers can tell the two
    // apart.
    EXPECT_FALSE(dropped->timedOut);

    // Nothing listens on this port, so connecting fails before any HTTP exchange takes place.
    const std::uint16_t closedPort = TestNet::UnusedLoopbackPort();
    const auto refused = Exchange(client, Get("http://127.0.0.1:" + std::to_string(closedPort) + "/"));
    ASSERT_TRUE(refused.has_value());
    EXPECT_TRUE(refused->transportError);
    EXPECT_FALSE(refused->timedOut);
    // Status 0 means that no HTTP answer was received.
    EXPECT_EQ(refused->status, 0);
}

TEST(HttpClient, AnswersLargerThanTheLimitFailCleanly)
{
    // 5 shifted left by 20 bits is 5242880 bytes, which is over the default limit. Declared before
    // the server, it outlives the handler that refers to it.
    const std::string big(5u << 20, 'x');
    LoopbackServer server(
        [&big](const ServerRequest& request)
        {
            ServerResponse response = Answer(200, request.path == "/exact" ? std::string(1000, 'y') : big);
            // A chunked answer carries no total length, so the client can notice the excess only
            // while the data arrives.
            response.chunked = request.path == "/chunked";
            return response;
        });
    engine::HttpClient client;

    // Default limit (4 MB), once with the length announced and once without.
    for (const char* path : {"/announced", "/chunked"})
    {
        const auto response = Exchange(client, Get(server.Url(path)));
        ASSERT_TRUE(response.has_value()) << path;
        EXPECT_TRUE(response->transportError) << path;
        EXPECT_TRUE(response->tooLarge) << path;
        // An oversized answer yields no partial body that a caller could take for a complete one.
        EXPECT_TRUE(response->body.empty()) << path;
    }
    // An answer exactly at the limit is fine.
    engine::HttpRequest exact = Get(server.Url("/exact"));
    // The limit is inclusive: 1000 bytes against a limit of 1000 succeed.
    exact.maxResponseBytes = 1000;
    const auto atLimit = Exchange(client, exact);
    ASSERT_TRUE(atLimit.has_value());
    EXPECT_TRUE(atLimit->Ok()) << atLimit->errorMessage;
    EXPECT_EQ(atLimit->body.size(), 1000u);
}

TEST(HttpClient, RefusesHostileUrlsAndBadRequestsWithoutSending)
{
    engine::HttpClient client;
    LoopbackServer server([](const ServerRequest& request) { return Answer(200, request.path); });
    // The list is built with the live server's port, so that the request count below can show
    // whether a refused URL was sent after all.
    for (const TestNet::HostileUrl& hostile : TestNet::HostileUrls(server.Port()))
    {
        SCOPED_TRACE(hostile.url + " (" + hostile.why + ")");
        const auto response = Exchange(client, Get(hostile.url));
        ASSERT_TRUE(response.has_value());
        EXPECT_TRUE(response->transportError);
        // Refusal looks like any other transport failure: status 0 and a message, delivered
        // through the normal callback.
        EXPECT_EQ(response->status, 0);
        EXPECT_FALSE(response->errorMessage.empty());
    }
    EXPECT_EQ(server.RequestCount(), 0u) << "a refused URL reached the server";
    // The same parser's good URLs are sent as it read them: no fragment, the path as written.
    for (const std::string& good : TestNet::GoodUrls(server.Port()))
    {
        const auto response = Exchange(client, Get(good));
        ASSERT_TRUE(response.has_value()) << good;
        EXPECT_TRUE(response->Ok()) << good << ": " << response->errorMessage;
    }
    const std::vector<ServerRequest> requests = server.Requests();
    // Stops the test here if the count is wrong, since the next lines index into the list.
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[1].target, "/ok?x=1");
    EXPECT_EQ(requests[2].target, "/");

    engine::HttpRequest injected = Get(server.Url("/"));
    // A line break inside a value would end the header and start a second one, so the whole
    // request has to be refused.
    injected.headers = {{"X-Bad", "a\r\nX-Injected: yes"}};
    const auto response = Exchange(client, injected);
    ASSERT_TRUE(response.has_value());
    EXPECT_TRUE(response->transportError);
    // Still the three good URLs; the request with the bad header was not sent.
    EXPECT_EQ(server.RequestCount(), 3u);
}

TEST(HttpClient, LoopbackHostRecognition)
{
    const std::pair<const char*, bool> cases[] = {
        {"127.0.0.1", true}, {"127.255.3.4", true},  {"localhost", true},          {"LocalHost", true},
        {"::1", true},       {"[::1]", true},        {"::ffff:127.0.0.1", true},   {"128.0.0.1", false},
        {"10.1.2.3", false}, {"::2", false},         {"localhost.example", false}, {"", false},
        {"0.0.0.0", false},  {"example.com", false},
    };
    for (const auto& [host, loopback] : cases)
    {
        EXPECT_EQ(engine::IsLoopbackHost(host), loopback) << host;
    }
}

TEST(HttpClient, WaitIdleIsBoundedAndDestructionDropsCallbacks)
{
    LoopbackServer server(
        [](const ServerRequest&)
        {
            ServerResponse response = Answer(200, "late");
            response.delaySeconds = 5.0;
            return response;
        });
    // The callback shares ownership of the flag, so the flag stays valid however long the callback
    // object is kept.
    auto called = std::make_shared<std::atomic<bool>>(false);
    const auto start = std::chrono::steady_clock::now();
    {
        engine::HttpClient client;
        client.Send(Get(server.Url("/")), [called](const engine::HttpResponse&) { *called = true; });
        // False reports that the time ran out with work still pending; the request itself goes on
        // and is still counted.
        EXPECT_FALSE(client.WaitIdle(0.2));
        EXPECT_EQ(client.InFlight(), 1u);
    }
    // The client went away mid-request: its callback never runs, and it did not wait for the answer.
    EXPECT_FALSE(called->load());
    // The server holds its answer for five seconds and the wait above used 0.2, so staying under
    // four shows that the destructor did not sit out the delay.
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 4.0);
}

TEST(HttpClient, RequestsRunConcurrentlyAndCallbacksMaySendMore)
{
    LoopbackServer server(
        [](const ServerRequest& request)
        {
            ServerResponse response = Answer(200, request.path);
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test covering "/slow0" to "/slow15".
            if (request.path.rfind("/slow", 0) == 0)
            {
                response.delaySeconds = 0.5;
            }
            return response;
        });
    engine::HttpClient client;
    int completed = 0;
    int followUps = 0;
    // Sixteen half-second answers would take eight seconds one after another.
    for (int i = 0; i < 16; ++i)
    {
        client.Send(Get(server.Url("/slow" + std::to_string(i))),
                    [&](const engine::HttpResponse& response)
                    {
                        EXPECT_TRUE(response.Ok()) << response.errorMessage;
                        ++completed;
                        // Sending from inside a callback must work, and the new request must be
                        // counted before WaitIdle can decide that the client is idle.
                        client.Send(Get(server.Url("/next")),
                                    [&](const engine::HttpResponse& next)
                                    {
                                        EXPECT_EQ(next.body, "/next");
                                        ++followUps;
                                    });
                    });
    }
    // Six seconds is less than the eight a serial client would need, yet leaves room for the
    // sixteen follow-ups.
    EXPECT_TRUE(client.WaitIdle(6.0));
    EXPECT_EQ(completed, 16);
    EXPECT_EQ(followUps, 16);
    EXPECT_EQ(client.InFlight(), 0u);
}

TEST(HttpClient, PostedTasksRunInPollInOrder)
{
    engine::HttpClient client;
    std::vector<int> order;
    client.Post([&order] { order.push_back(1); });
    client.Post(
        [&order, &client]
        {
            order.push_back(2);
            client.Post([&order] { order.push_back(3); });  // runs in a later Poll
        });
    EXPECT_TRUE(order.empty());
    EXPECT_EQ(client.InFlight(), 2u);
    // Only the two tasks queued before this poll run. The one posted by the second task waits for
    // the next poll, so a task that keeps reposting itself cannot hold a single poll forever.
    EXPECT_EQ(client.Poll(), 2u);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_EQ(client.InFlight(), 1u);
    // WaitIdle also runs posted tasks, which is how the third one gets its turn.
    EXPECT_TRUE(client.WaitIdle(1.0));
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(HttpClient, CallbackExceptionsStayInsidePoll)
{
    LoopbackServer server([](const ServerRequest&) { return Answer(200, "ok"); });
    engine::HttpClient client;
    int later = 0;
    // The exception must not leave WaitIdle, and the request must still count as finished, or the
    // assertion below would fail.
    client.Send(Get(server.Url("/a")),
                [](const engine::HttpResponse&) { throw std::runtime_error("handler bug"); });
    ASSERT_TRUE(client.WaitIdle(10.0));
    // A second request on the same client shows that it keeps working after a callback has thrown.
    client.Send(Get(server.Url("/b")), [&later](const engine::HttpResponse&) { ++later; });
    EXPECT_TRUE(client.WaitIdle(10.0));
    EXPECT_EQ(later, 1);
}

}  // namespace

namespace
{

// A scope's callbacks, of every kind, fall silent when the scope goes; another scope's run.
TEST(HttpRequestScope, ACallersCallbacksNeverRunOnceItsScopeIsGone)
{
    LoopbackServer server([](const ServerRequest& request) { return Answer(200, request.path); });
    engine::HttpClient client;
    std::vector<std::string> ran;
    // Held by pointer so that it can be destroyed halfway through the test while the other scope
    // lives on.
    auto gone = std::make_unique<engine::HttpRequestScope>(client);
    engine::HttpRequestScope kept(client);
    for (engine::HttpRequestScope* scope : {gone.get(), &kept})
    {
        // Captured by value below, because this string ends with the loop pass while the callbacks
        // run later.
        const std::string who = scope == &kept ? "kept" : "gone";
        scope->Send(Get(server.Url("/" + who)),
                    [&ran, who](const engine::HttpResponse&) { ran.push_back(who + " send"); });
        scope->Post([&ran, who] { ran.push_back(who + " post"); });
        scope->PostAfter(0.0, [&ran, who] { ran.push_back(who + " later"); });
        // Guard wraps a callable for use outside the scope's own functions. Here the client itself
        // posts the call, so the task runs in both cases, but the wrapper does nothing once its
        // scope is gone.
        std::function<void(int)> guarded =
            scope->Guard([&ran, who](int n) { ran.push_back(who + " guarded " + std::to_string(n)); });
        client.Post([guarded] { guarded(7); });
    }
    // No poll has happened yet, so all four callbacks of this scope are still pending when it
    // goes.
    gone.reset();
    EXPECT_TRUE(client.WaitIdle(10.0));
    client.Poll();  // the delayed tasks fall due at the first poll after their time
    // Network answers and posted tasks finish in no fixed order, so the names are sorted before
    // comparing.
    std::sort(ran.begin(), ran.end());
    EXPECT_EQ(ran, (std::vector<std::string>{"kept guarded 7", "kept later", "kept post", "kept send"}));
    EXPECT_EQ(server.RequestCount(), 2u) << "a scope drops callbacks, not requests";
    EXPECT_EQ(client.InFlight(), 0u);
}

// An owner that goes inside one callback is not called back by the next one of the same poll,
// and Cancel() silences what was sent before it only.
TEST(HttpRequestScope, GoingMidPollAndCancelSilenceExactlyWhatWasSentBefore)
{
    engine::HttpClient client;
    // An owner whose scope is its last member, gone in the first callback of a poll.
    struct Owner
    {
        explicit Owner(engine::HttpClient& http) : scope(http) {}
        // Members are destroyed in reverse order of declaration, so a scope declared last goes
        // first and silences callbacks before the members they might use are gone.
        engine::HttpRequestScope scope;
    };
    auto owner = std::make_unique<Owner>(client);
    int afterGone = 0;
    // Runs first and destroys the owner, and its scope with it, while the next task is already
    // part of the same poll.
    client.Post([&owner] { owner.reset(); });
    owner->scope.Post([&afterGone] { ++afterGone; });
    // The silenced task still counts as handled: the poll reports two although one callback did
    // nothing.
    EXPECT_EQ(client.Poll(), 2u);
    EXPECT_EQ(afterGone, 0);

    engine::HttpRequestScope scope(client);
    std::vector<int> ran;
    scope.Post([&ran] { ran.push_back(1); });
    // Cancel drops the first task but leaves the scope usable, so the task posted afterwards runs
    // and only 2 is recorded.
    scope.Cancel();
    scope.Post([&ran] { ran.push_back(2); });
    client.Poll();
    EXPECT_EQ(ran, std::vector<int>{2});
}

}  // namespace
