// Start-up of the whole game: the services come up in their fixed order (screen layer,
// analytics, audio, haptics) before the game's objects are activated, every access object of the
// facade is set, and pause and quit leave the saved state behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analytics/schemas/schemas.h"
#include "app/game_setup.h"
#include "common/world/world_fixture.h"
#include "core/debugging/debugger.h"
#include "core/periphery/app_delegate_loudspeaker.h"
#include "core/services/bootstrap.h"
#include "core/services/core_events.h"
#include "core/services/nexum.h"
#include "core/utils/compression.h"
#include "core/utils/json_serializer.h"
#include "engine/content/scene_manager.h"
#include "game/progress/game_progress_manager.h"

namespace
{
class ServiceStartupTest : public testing_support::WorldTest
{
protected:
    void SetUp() override
    {
        guardline::RegisterAllTypes();
        VXCore::Nexum::Reset();
        VXCore::Debugging::Debugger::Shutdown();
        VXGameplay::GameProgressManager::ResetForTests();
        saved = VXCore::Bootstrap::Hooks();
        // Record the order of the steps while still running the real ones.
        auto& hooks = VXCore::Bootstrap::Hooks();
        auto wrap = [this](auto original, const char* name)
        {
            return [this, original, name](VXCore::Bootstrap& b)
            {
                order.push_back(name);
                return original(b);
            };
        };
        hooks.initCoreUI = wrap(saved.initCoreUI, "ui");
        hooks.initAnalytics = wrap(saved.initAnalytics, "analytics");
        hooks.initAudio = wrap(saved.initAudio, "audio");
        hooks.initHaptics = wrap(saved.initHaptics, "haptics");
        WorldTest::SetUp();
    }
    void TearDown() override
    {
        WorldTest::TearDown();
        VXCore::Bootstrap::Hooks() = saved;
        VXCore::Nexum::Reset();
        VXCore::Debugging::Debugger::Shutdown();
    }

    VXCore::BootstrapHooks saved;
    std::vector<std::string> order;
};
}  // namespace

TEST_F(ServiceStartupTest, ServicesStartInOrderAndTheFacadeIsComplete)
{
    ASSERT_TRUE(world->scenes().LoadSceneNow("Boot", engine::LoadSceneMode::Single));
    EXPECT_EQ(order, (std::vector<std::string>{"ui", "analytics", "audio", "haptics"}));
    EXPECT_NE(VXCore::Nexum::Core(), nullptr);
    EXPECT_NE(VXCore::Nexum::Analytics(), nullptr);
    EXPECT_NE(VXCore::Nexum::Audio(), nullptr);
    EXPECT_NE(VXCore::Nexum::Haptics(), nullptr);
    // The game's objects of the execution-order list are active once the services exist.
    EXPECT_NE(world->Find("GameManager"), nullptr);
    Step(10);
    world->SendApplicationPause(true);
    world->SendApplicationPause(false);
    world->SendApplicationQuit();
    world->prefs().Save();
    EXPECT_TRUE(world->prefs().HasKey("BUCKET_USE_STATS"));
}

TEST_F(ServiceStartupTest, RecordsFlushedAtQuitReachTheDisk)
{
    // No stream or endpoint is configured in a test's data folder, so every record the quit
    // flush produces goes to the local event store, which must be saved after the flush.
    ASSERT_TRUE(world->scenes().LoadSceneNow("Boot", engine::LoadSceneMode::Single));
    Step(30);
    using VXAnalytics::Analytics::PlayerInteractionSchema;
    ASSERT_NE(VXCore::Nexum::Analytics(), nullptr);
    VXCore::Nexum::Analytics()->AddEvent(std::make_shared<PlayerInteractionSchema>(
        "sound", PlayerInteractionSchema::InteractionAction::TOGGLED, 1));
    world->SendApplicationQuit();
    world->prefs().Save();
    Reset();  // a restart over the same data folder
    ASSERT_TRUE(world->prefs().HasKey("BUCKET_ANALYTICS_PROVIDER_LOCAL_STORAGE"))
        << "the local event store was not written at quit";
}

TEST_F(ServiceStartupTest, RecordsMadeAfterTheQuitFlushAreStoredBeforeTheServicesGo)
{
    ASSERT_TRUE(world->scenes().LoadSceneNow("Boot", engine::LoadSceneMode::Single));
    Step(5);
    world->SendApplicationQuit();
    // Late work of the quit (a pop-up closing, a toggle) still makes records; they wait in the
    // data stream's cache, suspended, until the start-up component ends with the world.
    using VXAnalytics::Analytics::PlayerInteractionSchema;
    ASSERT_NE(VXCore::Nexum::Analytics(), nullptr);
    VXCore::Nexum::Analytics()->AddEvent(std::make_shared<PlayerInteractionSchema>(
        "late", PlayerInteractionSchema::InteractionAction::TOGGLED, 1));
    Reset();  // the world ends without another save, then a restart over the same folder
    VXCore::Nexum::Reset();
    const std::string bucket = world->prefs().GetString("BUCKET_ANALYTICS_PROVIDER_LOCAL_STORAGE");
    ASSERT_FALSE(bucket.empty()) << "the cache was dropped with the facade";
    bool ok = false;
    const VXCore::Utils::Value record = VXCore::Utils::JsonSerializer::JsonDecode(bucket, ok);
    ASSERT_TRUE(ok);
    auto stored = VXCore::Utils::Compression::DecompressStringGZip(*record.Find("data")->AsString());
    ASSERT_TRUE(stored);
    EXPECT_NE(stored->find("late"), std::string::npos);
}

TEST_F(ServiceStartupTest, TheHostsBackControlAndLowMemoryReachTheFramework)
{
    ASSERT_TRUE(world->scenes().LoadSceneNow("Boot", engine::LoadSceneMode::Single));
    VXCore::AppDelegateLoudspeaker* loudspeaker = VXCore::Bootstrap::Instance()->GetAppDelegateLoudspeaker();
    ASSERT_NE(loudspeaker, nullptr);
    int warnings = 0, backs = 0;
    loudspeaker->MemoryWarning.Subscribe(
        engine::Delegate<void()>::FromCallable(&warnings, [&] { ++warnings; }));
    VXCore::CoreEvents::SystemBackPressed.Subscribe(
        engine::Delegate<void()>::FromCallable(&backs, [&] { ++backs; }));
    world->SendLowMemory();
    world->SendBackPressed();
    world->SendBackPressed();
    EXPECT_EQ(warnings, 1);
    EXPECT_EQ(backs, 2);
    VXCore::CoreEvents::SystemBackPressed.Unsubscribe(engine::Delegate<void()>::FromCallable(&backs, [] {}));
}
