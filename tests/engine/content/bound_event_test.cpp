// Bound events read from content (targets, component filters, arguments, destroyed targets,
// missing methods), code listeners, and SendMessage.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "content_fixture.h"

using namespace engine;
using namespace content_test;

namespace
{
class BoundEventTest : public ContentTest
{
protected:
    // The base class must run first, since it creates the world and starts the error capture. The
    // call list is cleared last because components woken by the scene load record their own Awake
    // and OnEnable. A failed assertion here keeps the test body from running.
    void SetUp() override
    {
        ContentTest::SetUp();
        ASSERT_TRUE(world->scenes().LoadSceneNow("bound", LoadSceneMode::Single)) << AllErrors();
        ASSERT_TRUE(errors().empty()) << AllErrors();
        button = world->Find("Button")->GetComponent<Probe>();
        receiver = world->Find("Receiver");
        Calls().clear();
    }
    Probe* button = nullptr;
    GameObject* receiver = nullptr;
};

TEST_F(BoundEventTest, CallsRunInOrderWithTheirOwnOrTheRuntimeArgument)
{
    world->DestroyImmediate(world->Find("Gone"));
    // The runtime argument reaches only calls that have none of their own: SetText records
    // "typed", while SetValue still records 7.
    button->m_onClick.Invoke(BindingArg{std::string("typed")});
    const std::vector<std::string> expected = {"Ping:Receiver", "SetValue:7", "SetText:typed"};
    EXPECT_EQ(Calls(), expected);  // the destroyed target is skipped without a message
    // The first component offering the method gets the call: here the Bodyguard, not the Recorder.
    EXPECT_FLOAT_EQ(receiver->GetComponent<Bodyguard>()->m_runSpeed, 1.5f);
    // The count covers what the content lists, not what ran: six calls are counted although three
    // were recorded, and the call to the destroyed target is still among them.
    EXPECT_EQ(button->m_onClick.GetPersistentEventCount(), 6);
}

TEST_F(BoundEventTest, AMissingMethodIsReportedOnce)
{
    button->m_onClick.Invoke();
    button->m_onClick.Invoke();
    int reports = 0;
    // Matches on both the method and the target name, so other errors don't disturb the count. Two
    // invocations must leave one report.
    for (const std::string& e : errors())
        if (e.find("'Missing'") != std::string::npos && e.find("'Receiver'") != std::string::npos)
            ++reports;
    EXPECT_EQ(reports, 1) << AllErrors();
}

TEST_F(BoundEventTest, CodeListenersRunAfterTheContentCallsUntilRemoved)
{
    BoundEvent event;
    // A call added with AddCall behaves like one from content: it runs before both listeners and
    // stays after RemoveAllListeners, as the second Invoke shows.
    event.AddCall(receiver, "SetFlag");
    event.AddListener([] { Calls().push_back("listener"); });
    event.AddListener(
        [](const BindingArg& arg)
        {
            // get_if gives null when the argument holds another type, so "listener:true" proves
            // that a bool arrived and that it was true.
            const bool* b = std::get_if<bool>(&arg);
            Calls().push_back(std::string("listener:") + (b && *b ? "true" : "false"));
        });
    event.Invoke(BindingArg{true});
    EXPECT_EQ(Calls(), (std::vector<std::string>{"SetFlag:true", "listener", "listener:true"}));

    Calls().clear();
    event.RemoveAllListeners();
    event.Invoke(BindingArg{false});
    EXPECT_EQ(Calls(), (std::vector<std::string>{"SetFlag:false"}));
}

TEST_F(BoundEventTest, BadCallsInContentAreReported)
{
    // json is the value given to m_onClick, and what is a fragment the resulting error must
    // contain.
    struct Case
    {
        const char* json;
        const char* what;
    };
    const Case cases[] = {
        {R"([{"target": {"ref": "receiver"}}])", "\"method\""},
        {R"([{"target": {"ref": "nobody"}, "method": "Ping"}])", "dangling reference 'nobody'"},
        {R"([{"target": {"ref": "receiver"}, "method": "Ping", "component": "NoType"}])", "NoType"},
        {R"([{"target": {"ref": "receiver"}, "method": "Ping", "arg": [1]}])", "\"arg\""},
        {R"({"target": "receiver"})", "list of calls"},
    };
    for (const Case& c : cases)
    {
        // Without this, a message left by an earlier case could satisfy the check for this one.
        ClearErrors();
        // Read through a real file context: load a scene-like document by instantiating fields.
        Json doc = {
            {"objects",
             {{{"id", "receiver"}, {"name", "R"}, {"components", {{{"type", "Recorder"}}}}},
              {{"name", "B"},
               {"components", {{{"type", "Probe"}, {"fields", {{"m_onClick", Json::parse(c.json)}}}}}}}}}};
        auto file = testing_support::TempDir();
        const std::string scenes = file.path() + "/scenes";
        std::filesystem::create_directories(scenes);
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before the load below opens it.
        std::ofstream(scenes + "/inline.json") << doc.dump();
        WorldSettings settings;
        settings.assetsPath = file.path();
        World local(settings);
        // A bad call is reported but doesn't fail the scene load.
        EXPECT_TRUE(local.scenes().LoadSceneNow("inline", LoadSceneMode::Single));
        EXPECT_TRUE(HasError({"inline.json", "'B'", "m_onClick", c.what})) << c.json << "\n" << AllErrors();
        // Makes the fixture's world current again before local is destroyed at the end of this
        // pass.
        world->MakeCurrent();
    }
}

TEST_F(BoundEventTest, SendMessageCallsEveryComponentOfferingTheBinding)
{
    GameObject* go = world->CreateGameObject("Target");
    go->AddComponent<Recorder>();
    go->AddComponent<Bodyguard>();
    go->AddComponent<Recorder>()->SetEnabled(false);  // disabled components still get messages
    Calls().clear();
    EXPECT_TRUE(SendMessage(*go, "Ping"));
    // Two entries stand for the two Recorders, the disabled one included. The Bodyguard has no
    // Ping binding and is passed over.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Ping:Target", "Ping:Target"}));
    EXPECT_TRUE(SendMessage(*go, "SetSpeed", BindingArg{6.0f}));
    EXPECT_FLOAT_EQ(go->GetComponent<Bodyguard>()->m_runSpeed, 6.0f);
    // The result tells whether any component offered the binding, so an unknown name gives false.
    EXPECT_FALSE(SendMessage(*go, "NoSuchBinding"));
}

}  // namespace
