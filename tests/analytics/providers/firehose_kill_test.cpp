// The shipped executable killed with SIGKILL at random moments while it plays (autoplay) and
// ships its records to kinesalite through a proxy that, run by run, passes the stream through,
// stalls it (holds the put answers, after forwarding the records or without forwarding them) or
// refuses it. After the kills a last run plays to its end. Every record the game made (its record
// log, GUARDLINE_ANALYTICS_RECORD_LOG) must then be delivered (on the stream or posted to the
// fallback endpoint) or stored in the local event store, counted by "event_info_id"; a record
// that arrived twice (the stream took a batch whose answer the kill cut off) carries its id both
// times.
//
// GUARDLINE_KILL_RUNS sets the number of kills (default 40) and GUARDLINE_KILL_SEED the random
// seed (default: from the clock, printed). `make analytics-kill-test` runs a longer series.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "analytics/common/analytics_test_support.h"
#include "analytics/common/stream_peers.h"
#include "common/net/kinesalite_peer.h"
#include "common/net/loopback_server.h"
#include "common/world/stored_bucket.h"
#include "common/world/temp_dir.h"
#include "core/utils/json_serializer.h"

extern char** environ;

namespace
{
using TestNet::ServerRequest;
using TestNet::ServerResponse;
using VXCore::Utils::JsonSerializer;
using VXCore::Utils::Value;

constexpr const char* STREAM = "guardline-kill";

// How the proxy treats the stream during one run.
enum class StreamMode : int
{
    PASS,                // forwards everything
    HOLD_AFTER_FORWARD,  // the stream takes each put, its answer never comes back
    HOLD_UNSENT,         // puts are held and never reach the stream
    DOWN,                // every call fails (discovery too)
};
constexpr const char* MODE_NAMES[] = {"pass", "hold after forward", "hold unsent", "down"};

// Longer than any killed run, shorter than the game's request time-out.
constexpr double HOLD_SECONDS = 8.0;

int EnvInt(const char* name, int fallback)
{
    const char* text = std::getenv(name);
    return text && *text ? std::atoi(text) : fallback;
}

std::string IdOf(const Value& record)
{
    const Value* id = record.Find("event_info_id");
    return id && id->AsString() ? *id->AsString() : std::string();
}

// The JSON objects of a fallback post's form-decoded body, which holds them back to back.
std::vector<std::string> SplitObjects(const std::string& text)
{
    std::vector<std::string> objects;
    int depth = 0;
    bool inString = false;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        const char c = text[i];
        if (inString)
        {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"')
            inString = true;
        else if (c == '{' && depth++ == 0)
            start = i;
        else if (c == '}' && --depth == 0)
            objects.push_back(text.substr(start, i - start + 1));
    }
    return objects;
}

std::string FormDecode(const std::string& body)
{
    std::string out;
    for (std::size_t i = 0; i < body.size(); ++i)
    {
        if (body[i] == '+')
            out.push_back(' ');
        else if (body[i] == '%' && i + 2 < body.size())
        {
            out.push_back(static_cast<char>(std::stoi(body.substr(i + 1, 2), nullptr, 16)));
            i += 2;
        }
        else
            out.push_back(body[i]);
    }
    return out;
}

class FirehoseKillTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const std::string reason = TestNet::KinesalitePeer::UnavailableReason();
        if (!reason.empty())
            GTEST_SKIP() << reason;
        TestNet::KinesalitePeerSettings settings;
        settings.streams = {{STREAM, 2}};
        ASSERT_TRUE(peer.Start(settings)) << peer.Error();
        upstream = peer.Url();
        std::filesystem::create_directory(dataDir());
    }

    std::string dataDir() const { return root.File("data"); }
    std::string recordLog() const { return root.File("records.log"); }
    std::string gameLog() const { return root.File("game.log"); }

    // Starts the game with the analytics services pointed at the proxy and the stand-ins.
    pid_t StartGame(int levels)
    {
        std::vector<std::string> variables = {
            "GUARDLINE_KINESIS_STREAM=" + std::string(STREAM),
            "GUARDLINE_KINESIS_REGION=us-west-2",
            "GUARDLINE_COGNITO_IDENTITY_POOL=" + std::string(AnalyticsTest::TEST_POOL),
            "GUARDLINE_KINESIS_ENDPOINT=" + proxy.Url("/"),
            "GUARDLINE_COGNITO_ENDPOINT=" + cognito.Url("/"),
            "GUARDLINE_ANALYTICS_HTTPS_ENDPOINT=" + fallback.Url("/events"),
            "GUARDLINE_GA_GAME_KEY=",
            "GUARDLINE_FACEBOOK_APP_ID=",
            "GUARDLINE_ANALYTICS_RECORD_LOG=" + recordLog(),
        };
        for (char** entry = environ; *entry != nullptr; ++entry)
        {
            const std::string text(*entry);
            if (text.rfind("GUARDLINE_", 0) != 0)
                variables.push_back(text);
        }
        std::vector<char*> envp;
        for (std::string& text : variables)
            envp.push_back(text.data());
        envp.push_back(nullptr);
        std::vector<std::string> args = {GUARDLINE_EXE,          "--headless", "--autoplay", "--levels",
                                         std::to_string(levels), "--data-dir", dataDir()};
        std::vector<char*> argv;
        for (std::string& text : args)
            argv.push_back(text.data());
        argv.push_back(nullptr);
        const int out = ::open(gameLog().c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        const pid_t pid = ::fork();
        if (pid == 0)
        {
            if (out >= 0)
            {
                ::dup2(out, STDOUT_FILENO);
                ::dup2(out, STDERR_FILENO);
            }
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
        if (out >= 0)
            ::close(out);
        return pid;
    }

    // The exit status of `pid`, or -signal when a signal ended it.
    static int Reap(pid_t pid)
    {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR)
        {
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    }

    std::string GameLogTail() const
    {
        const std::string text = testing_support::ReadText(gameLog());
        return text.substr(text.size() > 4000 ? text.size() - 4000 : 0);
    }

    // Every record the game said it made: id -> type.
    std::map<std::string, std::string> Made() const
    {
        std::map<std::string, std::string> made;
        std::istringstream lines(testing_support::ReadText(recordLog()));
        for (std::string line; std::getline(lines, line);)
        {
            const std::size_t space = line.find(' ');
            made[line.substr(0, space)] = space == std::string::npos ? "" : line.substr(space + 1);
        }
        return made;
    }

    // The ids in the local event store's pages.
    std::multiset<std::string> Stored() const
    {
        std::multiset<std::string> ids;
        const nlohmann::json bucket =
            testing_support::StoredBucket((std::filesystem::path(dataDir()) / "prefs.json").string(),
                                          "BUCKET_ANALYTICS_PROVIDER_LOCAL_STORAGE");
        if (!bucket.is_object())
            return ids;
        for (const auto& [key, page] : bucket.items())
        {
            if (key.rfind("item_json", 0) != 0 || !page.is_string() || page.get<std::string>().empty())
                continue;
            bool ok = false;
            ids.insert(IdOf(JsonSerializer::JsonDecode(page.get<std::string>(), ok)));
        }
        return ids;
    }

    testing_support::TempDir root;
    TestNet::KinesalitePeer peer;
    std::string upstream;
    std::atomic<int> mode{static_cast<int>(StreamMode::PASS)};
    std::atomic<int> heldPuts{0};
    std::mutex postedMutex;
    std::vector<std::string> posted;  // the records of the fallback posts
    engine::HttpClient forwarder;
    TestNet::LoopbackServer cognito{AnalyticsTest::CognitoDouble};
    TestNet::LoopbackServer proxy{[this](const ServerRequest& request)
                                  {
                                      const auto now = static_cast<StreamMode>(mode.load());
                                      const bool put = AnalyticsTest::IsTarget(request, "PutRecords");
                                      ServerResponse held;
                                      held.delaySeconds = HOLD_SECONDS;
                                      held.drop = true;
                                      if (now == StreamMode::DOWN)
                                      {
                                          ServerResponse down;
                                          down.status = 503;
                                          down.body = R"({"__type": "ServiceUnavailable"})";
                                          return down;
                                      }
                                      if (put && now == StreamMode::HOLD_UNSENT)
                                      {
                                          ++heldPuts;
                                          return held;
                                      }
                                      const auto answer =
                                          AnalyticsTest::ForwardTo(forwarder, upstream, request);
                                      if (put && now == StreamMode::HOLD_AFTER_FORWARD)
                                      {
                                          ++heldPuts;
                                          return held;
                                      }
                                      return AnalyticsTest::PassBack(answer);
                                  },
                                  TestNet::LoopbackServerSettings{512, 900.0, 32u << 20, 10.0}};
    TestNet::LoopbackServer fallback{[this](const ServerRequest& request)
                                     {
                                         std::lock_guard lock(postedMutex);
                                         for (std::string& object : SplitObjects(FormDecode(request.body)))
                                             posted.push_back(std::move(object));
                                         ServerResponse accepted;
                                         accepted.headers.emplace_back("Content-Type", "application/json");
                                         accepted.body = R"({"ok": true})";
                                         return accepted;
                                     }};
};

TEST_F(FirehoseKillTest, EveryRecordMadeIsDeliveredOrStoredAcrossRandomKills)
{
    const int runs = EnvInt("GUARDLINE_KILL_RUNS", 40);
    const auto seed = static_cast<unsigned>(
        EnvInt("GUARDLINE_KILL_SEED",
               static_cast<int>(std::chrono::system_clock::now().time_since_epoch().count() & 0x7fffffff)));
    std::printf("kill test: %d kills, seed %u (GUARDLINE_KILL_SEED)\n", runs, seed);
    std::mt19937 random(seed);
    // Kills land anywhere from start-up to well into play (about 45 records a second).
    std::uniform_int_distribution<int> killAfterMs(60, 1600);
    std::discrete_distribution<int> pickMode({35, 25, 25, 15});
    int modeRuns[4] = {};
    int endedEarly = 0;

    for (int run = 0; run < runs; ++run)
    {
        const int chosen = pickMode(random);
        mode = chosen;
        ++modeRuns[chosen];
        const pid_t game = StartGame(100000);
        ASSERT_GT(game, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(killAfterMs(random)));
        ::kill(game, SIGKILL);
        if (Reap(game) != -SIGKILL)
            ++endedEarly;
    }
    EXPECT_EQ(endedEarly, 0) << "a run ended before its kill\n" << GameLogTail();

    // A last run with a healthy stream plays two levels and quits as a player would.
    mode = static_cast<int>(StreamMode::PASS);
    const pid_t last = StartGame(2);
    ASSERT_GT(last, 0);
    ASSERT_EQ(Reap(last), 0) << GameLogTail();

    const std::map<std::string, std::string> made = Made();
    std::multiset<std::string> delivered;
    for (const std::string& text : AnalyticsTest::ReadStream(upstream, STREAM))
    {
        ASSERT_FALSE(text.empty());
        bool ok = false;
        delivered.insert(
            IdOf(JsonSerializer::JsonDecode(std::string_view(text).substr(0, text.size() - 1), ok)));
    }
    const std::size_t onStream = delivered.size();
    {
        std::lock_guard lock(postedMutex);
        for (const std::string& object : posted)
        {
            bool ok = false;
            delivered.insert(IdOf(JsonSerializer::JsonDecode(object, ok)));
        }
    }
    const std::multiset<std::string> stored = Stored();

    std::vector<std::string> lost;
    for (const auto& [id, type] : made)
        if (delivered.count(id) == 0 && stored.count(id) == 0)
            lost.push_back(id + " (" + type + ")");
    std::size_t twice = 0;
    for (auto it = delivered.begin(); it != delivered.end(); it = delivered.upper_bound(*it))
        twice += delivered.count(*it) > 1 ? 1 : 0;
    std::printf(
        "kill test: %zu records made; %zu on the stream, %zu posted, %zu stored; %zu lost; %zu delivered "
        "more "
        "than once; runs by mode: %s %d, %s %d, %s %d, %s %d; %d puts held\n",
        made.size(), onStream, delivered.size() - onStream, stored.size(), lost.size(), twice, MODE_NAMES[0],
        modeRuns[0], MODE_NAMES[1], modeRuns[1], MODE_NAMES[2], modeRuns[2], MODE_NAMES[3], modeRuns[3],
        heldPuts.load());

    EXPECT_GE(made.size(), static_cast<std::size_t>(runs) * 5) << "the runs made hardly any records";
    if (runs >= 20)
    {
        EXPECT_GT(heldPuts.load(), 0) << "no kill found the stream stalled";
    }
    EXPECT_EQ(delivered.count(std::string()), 0u) << "a delivered record without its id";
    EXPECT_EQ(stored.count(std::string()), 0u) << "a stored record without its id";
    EXPECT_TRUE(lost.empty()) << lost.size() << " records lost, the first: " << lost.front() << "\n"
                              << GameLogTail();
}

}  // namespace
