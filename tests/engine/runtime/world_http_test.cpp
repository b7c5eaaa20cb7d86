// The world's HTTP client: completions are delivered by the frame loop right after input, on the
// main thread, whatever became of the object that sent the request.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "common/net/loopback_server.h"
#include "common/world/world_fixture.h"
#include "engine/net/http_client.h"
#include "engine/runtime/world.h"
#include "engine/runtime/world_system.h"

using namespace engine;
using testing_support::WorldTest;

namespace
{
// Checks that an HTTP response reaches its callback inside the frame loop, after the input phase,
// even when the object that sent the request is inactive. A loopback server answers the request,
// and the test steps frames until the callback stores a status. The marker system and the callback
// write to one log through this pointer, which the fixture sets before the test body and clears
// after it.
std::vector<std::string>* g_log = nullptr;

class InputMarker : public WorldSystem
{
public:
    using WorldSystem::WorldSystem;
    void OnInput() override { g_log->push_back("input"); }
};

class Sender : public Component
{
public:
    void Send(const std::string& url)
    {
        HttpRequest request;
        request.url = url;
        // The callback captures this, so the component has to exist until the response arrives.
        // The test therefore deactivates the sender's object and does not destroy it.
        GetWorld().http()->Send(std::move(request),
                                [this](const HttpResponse& response)
                                {
                                    status = response.status;
                                    g_log->push_back("callback");
                                });
    }
    void Start() override { g_log->push_back("start"); }
    int status = 0;
};

class WorldHttpTest : public WorldTest
{
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        g_log = &log;
    }
    void TearDown() override
    {
        // The world goes down while g_log still points at the log, so a late callback has
        // somewhere to write.
        WorldTest::TearDown();
        g_log = nullptr;
    }
    std::vector<std::string> log;
};

TEST_F(WorldHttpTest, CallbackArrivesAfterInputEvenWhenItsSenderIsInactive)
{
    TestNet::LoopbackServer server(
        [](const TestNet::ServerRequest&)
        {
            TestNet::ServerResponse response;
            response.body = "ok";
            return response;
        });
    ASSERT_TRUE(server.Listening());
    // The result is dropped: the call is made to put the system into the world, so that its
    // OnInput runs each frame.
    world->GetSystem<InputMarker>();
    GameObject* go = world->CreateGameObject("sender");
    auto* sender = go->AddComponent<Sender>();
    sender->Send("http://127.0.0.1:" + std::to_string(server.Port()) + "/");
    go->SetActive(false);  // nothing of the sender runs any more

    // The reply takes real time, not a fixed number of frames. 600 frames with a 5 ms sleep give
    // it at least 3 s before the check fails.
    for (int frame = 0; frame < 600 && sender->status == 0; ++frame)
    {
        // Keeps only the current frame's entries; otherwise every frame spent waiting would leave
        // its own "input" in the log.
        log.clear();
        Step(1);
        if (sender->status == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(sender->status, 200);
    // Delivered in the frame loop, after that frame's input phase.
    EXPECT_EQ(log, (std::vector<std::string>{"input", "callback"}));
}
}  // namespace
