// The shipped first scene: it boots through the start-up component, activates the game's
// persistent objects, and its quit leaves the stored buckets and the log files behind.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/game_setup.h"
#include "common/world/world_fixture.h"
#include "core/debugging/debugger.h"
#include "core/services/bootstrap.h"
#include "core/services/core_types.h"
#include "core/services/nexum.h"
#include "core/services/vx_input_controller.h"
#include "core/utils/compression.h"
#include "core/utils/json_serializer.h"
#include "engine/content/scene_manager.h"
#include "engine/platform/log.h"
#include "game/progress/game_progress_manager.h"
#include "game/progress/game_spine_types.h"

namespace
{
using VXCore::Utils::JsonSerializer;
using VXCore::Utils::Value;

// A file that cannot be opened gives an empty string, since inserting the buffer of a failed
// stream adds no characters. A missing log then fails the search for its text.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class BootSceneTest : public testing_support::WorldTest
{
protected:
    void SetUp() override
    {
        // The shipped first scene holds objects of every layer.
        guardline::RegisterAllTypes();
        // These three hold state outside the world, so it would carry over from an earlier test in
        // the same process. They are cleared before the base set-up makes the new world.
        VXCore::Nexum::Reset();
        VXCore::Debugging::Debugger::Shutdown();
        VXGameplay::GameProgressManager::ResetForTests();
        WorldTest::SetUp();
    }
    void TearDown() override
    {
        // The world ends first, while the debugger is still up, so objects being torn down can
        // still reach it.
        WorldTest::TearDown();
        VXCore::Debugging::Debugger::Shutdown();
    }
    // One run of the game: load "Boot", run frames, quit (which saves), flush.
    void Run(int frames)
    {
        Reset();
        // The error counter belongs to the whole process, so the check is on its growth during the
        // load and not on its absolute value.
        const int errorsBefore = engine::Log::ContentErrorCount();
        // A failed load leaves Run at once, so no frames are stepped and no quit is sent.
        ASSERT_TRUE(world->scenes().LoadSceneNow("Boot", engine::LoadSceneMode::Single));
        EXPECT_EQ(engine::Log::ContentErrorCount(), errorsBefore);
        Step(frames);
        // The order matters: the quit puts the final state into the prefs, and Save then writes
        // them to disk.
        world->SendApplicationQuit();
        world->prefs().Save();
    }
};

TEST_F(BootSceneTest, BootsSavesAndRotatesItsLogAcrossRuns)
{
    Run(60);
    ASSERT_NE(VXCore::Bootstrap::Instance(), nullptr);
    EXPECT_NE(VXCore::Bootstrap::Instance()->GetInputController(), nullptr);
    EXPECT_TRUE(VXCore::Debugging::Debugger::IsLoggingEnabled(15)) << "CORE is on in the shipped settings";
    EXPECT_TRUE(VXGameplay::GameProgressManager::HasInstance()) << "activated by the execution-order list";
    EXPECT_EQ(VXCore::Nexum::Core()->GetSaveDataManager()->GetBuckets().size(), 8u);
    VXCore::Debugging::Debugger::Log("first run was here", 15, 0);

    Run(10);
    bool ok = false;
    // The stored form is nested. The file maps a bucket name to a string, that string is itself a
    // JSON record with "version", "compressed" and "data", and "data" unpacks to the JSON text of
    // the bucket.
    Value prefs = JsonSerializer::JsonDecode(ReadFile(data.File("prefs.json")), ok);
    ASSERT_TRUE(ok);
    const Value* entry = prefs.Find("BUCKET_USE_STATS");
    ASSERT_NE(entry, nullptr);
    Value record = JsonSerializer::JsonDecode(*entry->AsString());
    EXPECT_EQ(*record.Find("version")->AsString(), "0.0.1.0");
    EXPECT_EQ(record.Find("compressed")->AsBool(), true);
    auto bucketJson = VXCore::Utils::Compression::DecompressStringGZip(*record.Find("data")->AsString());
    ASSERT_TRUE(bucketJson);
    Value stats = JsonSerializer::JsonDecode(*bucketJson);
    // Each run adds one: 60 frames in the first and 10 in the second still make 2, which shows
    // that the second run loaded the stored count.
    EXPECT_EQ(stats.Find("stats_boot_count")->AsInt(), 2);
    EXPECT_NE(ReadFile(data.File("previous_tamble_log.txt")).find("first run was here"), std::string::npos);
}

}  // namespace
