// Start-up order, the pause and quit relays, boot bookkeeping across runs, and the facade.
#include "core/services/bootstrap.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>  // the JSON codec of the stored lists
#include <sstream>
#include <string>
#include <vector>

#include "core/periphery/app_delegate_loudspeaker.h"
#include "core/periphery/device_settings_manager.h"
#include "core/save_data/builtin_buckets.h"
#include "core/save_data/save_data_manager.h"
#include "core/services/core_interfaces.h"
#include "core/services/service_access.h"
#include "core/services/vx_input_controller.h"
#include "services_fixture.h"

namespace
{
using VXCore::Bootstrap;
using VXCore::CoreEvents;
using VXCore::Nexum;
using VXCore::UseStatsManager;
using VXCore::SaveData::BucketUseStats;

// Returns the whole file as one string. A file that cannot be opened gives an empty string instead
// of an error, so searching the text of a missing file just finds nothing.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Records what a hook saw of the start-up so far.
class RecordingCoreUI : public VXCore::ICoreUI
{
public:
    // Stands in for a popup that closes at once: the body text is kept for the test to read and
    // the callback runs before the call returns. The check on the callback is needed because
    // calling an empty std::function throws, and the facade test passes one.
    void ShowPopUpInfo(std::function<void()> closedCallback, const std::string& overrideBodyText) override
    {
        lastBody = overrideBodyText;
        if (closedCallback)
            closedCallback();
    }
    engine::GameObject* GetCanvas() const override { return nullptr; }
    std::string lastBody;
};

// The analytics steps of the relays, written into a shared log.
class RecordingLifecycle : public VXCore::IAnalyticsLifecycle
{
public:
    // The log is held by reference, so the test's own notification handlers can push to the same
    // vector. That gives a single sequence in which relay steps and notifications can be compared
    // for order.
    explicit RecordingLifecycle(std::vector<std::string>& log) : m_log(log) {}
    void AppSuspendHasBegun(bool s) override { m_log.push_back(std::string("suspend ") + (s ? "1" : "0")); }
    void HandlerFlushSession() override { m_log.push_back("handler flush"); }
    void ManagerDoOnApplicationPause(bool p) override
    {
        m_log.push_back(std::string("manager pause ") + (p ? "1" : "0"));
    }
    void ManagerFlushSession() override { m_log.push_back("manager flush"); }

private:
    std::vector<std::string>& m_log;
};

class BootstrapTest : public ServicesTest
{
protected:
    std::string PrefsPath() const { return data.File("prefs.json"); }
    // Reads the file anew on each call, so the answer is what is on disk at that moment. Before
    // the first save there is no file, and the result is false.
    bool PrefsFileHas(const std::string& text) const
    {
        return ReadFile(PrefsPath()).find(text) != std::string::npos;
    }
};

TEST_F(BootstrapTest, StartsUpInOrderAndRegistersTheCoreFacade)
{
    std::vector<std::string> steps;
    // Each getter is turned into 1 or 0 at the moment the hook runs, so the string is a snapshot
    // of which parts exist by then. Looking after start-up could not show the order.
    Bootstrap::Hooks().initCoreUI = [&steps](Bootstrap& boot)
    {
        // The screen layer comes after the device settings and before the input gate.
        steps.push_back(std::string("coreUI device=") + (boot.GetDeviceSettingsManager() ? "1" : "0") +
                        " input=" + (boot.GetInputController() ? "1" : "0") +
                        " core=" + (Nexum::IsCoreRegistered() ? "1" : "0"));
        return std::make_unique<RecordingCoreUI>();
    };
    Bootstrap::Hooks().initAnalytics = [&steps](Bootstrap&)
    { steps.push_back(std::string("analytics core=") + (Nexum::IsCoreRegistered() ? "1" : "0")); };
    Bootstrap::Hooks().initAudio = [&steps](Bootstrap&) { steps.push_back("audio"); };
    Bootstrap::Hooks().initHaptics = [&steps](Bootstrap&) { steps.push_back("haptics"); };
    // Starts inactive so that the activeSelf check further down can only pass if start-up switched
    // on the object listed in the scene execution order.
    engine::GameObject* later = world->CreateGameObject("Later");
    later->SetActive(false);

    Bootstrap* boot = MakeBootstrap(
        [&](Bootstrap& b)
        {
            b.SetInputInterface(std::make_shared<VXCore::CoreInputInterface>());
            b.SetSceneExecutionOrder({engine::Handle<engine::GameObject>(later)});
        });

    // The core facade is registered between the first two entries: the screen layer still sees
    // core=0, while the analytics hook already sees core=1.
    EXPECT_EQ(steps, (std::vector<std::string>{"coreUI device=1 input=0 core=0", "analytics core=1", "audio",
                                               "haptics"}));
    EXPECT_TRUE(later->activeSelf());
    EXPECT_EQ(Bootstrap::Instance(), boot);
    for (const char* name :
         {"AppDelegateLoudspeaker", "DeviceSettingsManager", "VXInputController", "AssertManager"})
        EXPECT_NE(world->Find(name), nullptr) << name;
    EXPECT_TRUE(VXCore::Debugging::Debugger::IsInitialised());
    ASSERT_TRUE(Nexum::IsCoreRegistered());
    EXPECT_EQ(Nexum::Core()->GetSaveDataManager(), boot->GetSaveDataManager());
    EXPECT_FALSE(Nexum::Core()->DeviceGetLanguageCode().empty());
    // The analytics, audio and haptics hooks above only write to the log and register nothing, so
    // these three facade getters stay null even after a full start-up.
    EXPECT_EQ(Nexum::Analytics(), nullptr);
    EXPECT_EQ(Nexum::Audio(), nullptr);
    EXPECT_EQ(Nexum::Haptics(), nullptr);
    Nexum::Core()->ShowPopUpInfo({}, "body");
    // The cast holds because the initCoreUI hook above built this very type. Finding the text here
    // shows that the facade passed the popup call on to the object the hook returned.
    EXPECT_EQ(static_cast<RecordingCoreUI*>(boot->GetCoreUI())->lastBody, "body");
}

TEST_F(BootstrapTest, SecondStartupComponentDestroysItsOwnObject)
{
    Bootstrap* first = MakeBootstrap();
    MakeBootstrap([](Bootstrap&) {}, "Second");
    Step();
    // The lookup comes after Step(), so the test does not demand that the object vanish as soon as
    // it is created.
    EXPECT_EQ(world->Find("Second"), nullptr);
    EXPECT_EQ(Bootstrap::Instance(), first);
    EXPECT_EQ(world->FindObjectsOfType<VXCore::DeviceSettingsManager>().size(), 1u);
    // A count of 1 shows that the duplicate stopped before the boot bookkeeping; had it gone
    // through that as well, this would read 2.
    EXPECT_EQ(first->GetSaveDataManager()->GetInt(BucketUseStats::STATS_BOOT_COUNT, "", 0), 1);
}

TEST_F(BootstrapTest, PauseRelayRunsInOrderAndSavesOnlyWhenPausing)
{
    std::vector<std::string> log;
    Bootstrap::Hooks().initAnalytics = [&log](Bootstrap& boot)
    {
        auto lifecycle = std::make_shared<RecordingLifecycle>(log);
        // The lifecycle is set as a raw pointer, which owns nothing. Handing the shared pointer to
        // KeepAlive is what lets the object outlive this lambda, whose local reference ends on
        // return.
        boot.SetAnalyticsLifecycle(lifecycle.get());
        boot.KeepAlive(lifecycle);
    };
    MakeBootstrap();
    Step();
    CoreEvents::highPriorityOnApplicationPause.Subscribe(engine::Delegate<void(bool)>::FromCallable(
        nullptr,
        [&](bool p)
        {
            log.push_back(std::string("high ") + (p ? "1" : "0") +
                          " saved=" + (PrefsFileHas("BUCKET_USE_STATS") ? "1" : "0"));
        }));
    CoreEvents::lowPriorityOnApplicationPause.Subscribe(engine::Delegate<void(bool)>::FromCallable(
        nullptr,
        [&](bool p)
        {
            log.push_back(std::string("low ") + (p ? "1" : "0") +
                          " saved=" + (PrefsFileHas("BUCKET_USE_STATS") ? "1" : "0"));
        }));

    // Resume is sent before any pause, while no file has been written yet, so the file's absence
    // proves that this relay did not save.
    world->SendApplicationPause(false);
    EXPECT_FALSE(std::filesystem::exists(PrefsPath())) << "resuming writes nothing";
    world->SendApplicationPause(true);
    // Resuming gives four entries and pausing five, the extra one being the handler flush. The
    // save falls between the two notifications of a pause: the high one still reads saved=0, the
    // low one saved=1.
    EXPECT_EQ(log, (std::vector<std::string>{"suspend 0", "high 0 saved=0", "manager pause 0",
                                             "low 0 saved=0", "suspend 1", "high 1 saved=0", "handler flush",
                                             "manager pause 1", "low 1 saved=1"}));

    // Pausing again saves again: the session's end changed the use-stats bucket.
    std::filesystem::remove(PrefsPath());
    Nexum::Core()->SetInt(BucketUseStats::TOTAL_NUMBER_OF_PLAYS, 5);
    world->SendApplicationPause(true);
    // The file was deleted above, so text found now can only come from the second pause.
    EXPECT_TRUE(PrefsFileHas("BUCKET_USE_STATS"));
}

TEST_F(BootstrapTest, QuitRelaySavesBetweenItsNotifications)
{
    std::vector<std::string> log;
    Bootstrap::Hooks().initAnalytics = [&log](Bootstrap& boot)
    {
        auto lifecycle = std::make_shared<RecordingLifecycle>(log);
        boot.SetAnalyticsLifecycle(lifecycle.get());
        boot.KeepAlive(lifecycle);
    };
    MakeBootstrap();
    CoreEvents::highPriorityOnApplicationQuit.Subscribe(engine::Delegate<void()>::FromCallable(
        nullptr,
        [&] { log.push_back(std::string("high saved=") + (PrefsFileHas("BUCKET_USE_STATS") ? "1" : "0")); }));
    CoreEvents::lowPriorityOnApplicationQuit.Subscribe(engine::Delegate<void()>::FromCallable(
        nullptr,
        [&] { log.push_back(std::string("low saved=") + (PrefsFileHas("BUCKET_USE_STATS") ? "1" : "0")); }));
    world->SendApplicationQuit();
    // Quitting begins with the same suspend step as pausing, but then flushes both handler and
    // manager and makes no manager pause call. The save again lands after the high notification
    // and before the low one.
    EXPECT_EQ(log, (std::vector<std::string>{"suspend 1", "high saved=0", "handler flush", "manager flush",
                                             "low saved=1"}));
}

TEST_F(BootstrapTest, BootCountersAcrossRunsAndAnUpdate)
{
    struct Run
    {
        const char* version;
        int boots;
        int bootsThisVersion;
        const char* current;
        const char* original;
    };
    // Each row is one run on the data left by the rows before it. In the third, 1.1 differs from
    // the stored 1.0: total boots go from 2 to 3, the per-version count drops to 0, and the
    // original version stays 1.0.
    const Run runs[] = {
        // A boot that finds another version (the first one too) restarts the per-version counters
        // after counting, so it reads 0 and the next boot of that version 1.
        {"1.0", 1, 0, "1.0", "1.0"},
        {"1.0", 2, 1, "1.0", "1.0"},
        {"1.1", 3, 0, "1.1", "1.0"},
        {"1.1", 4, 1, "1.1", "1.0"},
    };
    int64_t installTime = 0;
    for (const Run& run : runs)
    {
        // Must be set before MakeBootstrap, because start-up itself compares the version and
        // updates the counters.
        UseStatsManager::SetVersionOverrideForTests(std::string(run.version));
        Bootstrap* boot = MakeBootstrap();
        UseStatsManager* stats = boot->GetUseStatsManager();
        EXPECT_EQ(stats->GetBootCount(), run.boots) << run.version;
        EXPECT_EQ(stats->GetBootCountThisVersion(), run.bootsThisVersion) << run.boots;
        EXPECT_EQ(stats->GetCurrentInstallVersion(), run.current);
        EXPECT_EQ(stats->GetOriginalInstallVersion(), run.original);
        // Zero means not captured yet, so the time is taken in the first run and the later three
        // are compared with it.
        if (installTime == 0)
            installTime = stats->GetInstallTime();
        EXPECT_GT(installTime, 0);
        EXPECT_EQ(stats->GetInstallTime(), installTime) << "set once, on the first boot";
        // The quit relay saves the counters while the world still exists; the next pass depends on
        // finding them stored.
        world->SendApplicationQuit();
        Reset();
    }
}

TEST_F(BootstrapTest, FacadeIsNullSafeBeforeStartupAndClearedWithTheWorld)
{
    EXPECT_FALSE(Nexum::IsCoreRegistered());
    // With no core registered the facade can still be called, and a read hands back the caller's
    // default, here 7.
    EXPECT_EQ(Nexum::Core()->GetInt("stats_boot_count", 7), 7);
    Nexum::Core()->SetInt("stats_boot_count", 1);
    EXPECT_TRUE(Nexum::Core()->GetList<int>("stats_boot_count").empty());
    EXPECT_FALSE(Nexum::Core()->GetMouseButton(0));
    EXPECT_TRUE(Nexum::Core()->CheckForConnectionToPlay({}));

    MakeBootstrap();
    EXPECT_TRUE(Nexum::IsCoreRegistered());
    // 40 is neither the default of 0 nor the 1 that a first boot counts, so reading it back proves
    // the write went through.
    Nexum::Core()->SetInt("stats_boot_count", 40);
    EXPECT_EQ(Nexum::Core()->GetInt("stats_boot_count", 0), 40);
    Reset();
    EXPECT_FALSE(Nexum::IsCoreRegistered());
    EXPECT_EQ(Bootstrap::Instance(), nullptr);
}

TEST_F(BootstrapTest, OfflineTestFollowsReachability)
{
    MakeBootstrap();
    // Reachability changes after start-up, so the facade has to follow the current state and not a
    // value remembered from boot.
    engine::Application::SetInternetReachability(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
    EXPECT_FALSE(Nexum::Core()->IsAirplaneMode());
    engine::Application::SetInternetReachability(engine::NetworkReachability::NotReachable);
    EXPECT_TRUE(Nexum::Core()->IsAirplaneMode());
}

TEST_F(BootstrapTest, LogFileOfThePreviousRunIsKept)
{
    MakeBootstrap();
    VXCore::Debugging::Debugger::SetLoggingEnabled(true, 0);
    VXCore::Debugging::Debugger::Log("first run", 0, 0);
    Reset();
    MakeBootstrap();
    // The two checks belong together: the first run's text must have moved to the previous log,
    // and the current log must no longer hold it.
    EXPECT_NE(ReadFile(data.File("previous_tamble_log.txt")).find("first run"), std::string::npos);
    EXPECT_EQ(ReadFile(data.File("tamble_log.txt")).find("first run"), std::string::npos);
}

TEST_F(BootstrapTest, MemoryWarningReachesTheStartupComponentOnceReady)
{
    MakeBootstrap();
    auto* loudspeaker = VXCore::AppDelegateLoudspeaker::Find();
    ASSERT_NE(loudspeaker, nullptr);
    EXPECT_TRUE(loudspeaker->IsReadyForMessages());
    // Exactly one subscriber is expected after start-up; a second would make each warning be
    // handled twice.
    EXPECT_EQ(loudspeaker->MemoryWarning.Count(), 1u);
    loudspeaker->ReceivedMemoryWarning();  // unloads unused assets; must simply not fail
}

}  // namespace
