// The game's buckets after start-up, and Vorlix with and without a running save store.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>  // the JSON codec of the stored lists

#include "common/world/world_fixture.h"
#include "core/debugging/debugger.h"
#include "core/services/bootstrap.h"
#include "core/services/nexum.h"
#include "engine/platform/player_prefs.h"
#include "game/save/game_buckets.h"
#include "game/save/shared_systems.h"
#include "game/save/vorlix.h"

namespace
{
// Checks that the game's save keys land in the right buckets, that values written through Vorlix
// survive a new world, and that Vorlix falls back to defaults when no services run. Each test
// starts with Nexum and the debugger cleared, and a test that needs the save store calls Boot()
// itself. Stored values travel from Vorlix to a bucket and, on Save(), to PlayerPrefs, where the
// next Boot() finds them.
class GameSaveTest : public testing_support::WorldTest
{
protected:
    void SetUp() override
    {
        VXCore::Nexum::Reset();
        VXCore::Debugging::Debugger::Shutdown();
        // Has to follow Shutdown(), so that the names belong to the debugger state this test uses.
        VXCore::Debugging::Debugger::RegisterSystemNames(SharedSystems::SystemNames());
        WorldTest::SetUp();
    }
    void TearDown() override
    {
        // The world goes first, so its objects are torn down while the debugger is still up.
        WorldTest::TearDown();
        VXCore::Debugging::Debugger::Shutdown();
    }
    void Boot()
    {
        engine::GameObject* object = world->CreateGameObject("Bootstrap");
        // Kept inactive while it is assembled: activation starts the bootstrap, which must already
        // hold the game's save interface by then.
        object->SetActive(false);
        object->AddComponent<VXCore::Bootstrap>()->SetSaveDataInterface(
            std::make_shared<ProjectSaveDataInterface>());
        object->SetActive(true);
    }
};

TEST_F(GameSaveTest, EveryGameKeyRoutesToItsBucket)
{
    Boot();
    const auto* store = VXCore::Nexum::Core()->GetSaveDataManager();
    ASSERT_NE(store, nullptr);
    ASSERT_EQ(store->GetBuckets().size(), 8u);
    // Positions 6 and 7 are the last of the eight, so this pins the registration order as well as
    // the keys.
    EXPECT_EQ(store->GetBuckets()[6]->GetBucketKey(), "BUCKET_GAMEPLAYSUBMODULE");
    EXPECT_EQ(store->GetBuckets()[7]->GetBucketKey(), "BUCKET_GAMEPLAY");
    for (const char* key : BucketGameplaySubmodule::KEYS)
    {
        ASSERT_NE(store->GetBucketForKey(key), nullptr) << key;
        EXPECT_EQ(store->GetBucketForKey(key)->GetBucketKey(), "BUCKET_GAMEPLAYSUBMODULE") << key;
    }
    // Adding or removing a submodule key means changing this count.
    EXPECT_EQ(std::size(BucketGameplaySubmodule::KEYS), 19u);
    EXPECT_EQ(store->GetBucketForKey("upgrade_unafford_cost")->GetBucketKey(), "BUCKET_GAMEPLAYSUBMODULE");
    EXPECT_EQ(store->GetBucketForKey("sample_ley")->GetBucketKey(), "BUCKET_GAMEPLAY");
    // No key clashes with the framework's.
    EXPECT_TRUE(VXCore::Debugging::Debugger::GetSystemLogs(-1).empty());
}

TEST_F(GameSaveTest, FreshInstallHasNoGameEntriesUntilTheFirstWrite)
{
    Boot();
    // Nothing is stored, so the caller's default comes back; neither this read nor the pause below
    // may create the entry.
    EXPECT_EQ(Vorlix::GetInt("simple_bank_money", 11), 11);
    world->SendApplicationPause(true);
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("BUCKET_GAMEPLAYSUBMODULE"));
    // A missing key counts from 0: 0 + 3 = 3, then 3 + 2 = 5.
    EXPECT_EQ(Vorlix::IncrementAndSetInt("prize_box_keys", "", 3), 3);
    EXPECT_EQ(Vorlix::IncrementAndSetInt("prize_box_keys", "", 2), 5);
    Vorlix::SetList<std::string>("unlocked_items", {"hat", "cape"});
    Vorlix::Save();
    EXPECT_TRUE(engine::PlayerPrefs::HasKey("BUCKET_GAMEPLAYSUBMODULE"));
    // Drops the world but keeps PlayerPrefs, so the 5 read after the second Boot() can only come
    // from what was saved.
    Reset();
    EXPECT_EQ(Vorlix::GetInt("prize_box_keys"), 0) << "no save store in the new world yet";
    Boot();
    EXPECT_EQ(Vorlix::GetInt("prize_box_keys"), 5);
    EXPECT_EQ(Vorlix::GetList<std::string>("unlocked_items"), (std::vector<std::string>{"hat", "cape"}));
}

TEST_F(GameSaveTest, ServiceCallsWithoutServicesDoNothing)
{
    // No Boot() here; these three calls pass simply by returning.
    Vorlix::SendEvent("anything");
    Vorlix::TriggerHaptics(1);
    Vorlix::StopSFX(2);
    EXPECT_TRUE(Vorlix::CheckCanPlay({}));
    EXPECT_FALSE(Vorlix::IsInAirplaneMode());
    // The write is dropped without a store, so the read below yields its default -1, not 4.
    Vorlix::SetInt("simple_bank_money", 4);
    EXPECT_EQ(Vorlix::GetInt("simple_bank_money", -1), -1);
}

TEST(SharedSystemsNames, FollowTheEnumeration)
{
    const auto& names = SharedSystems::SystemNames();
    // One more than MAX_SYSTEMS, as that value has an entry too: 45 + 1 = 46 names, indexed by
    // enumerator.
    ASSERT_EQ(names.size(), static_cast<size_t>(SharedSystems::MAX_SYSTEMS) + 1);
    EXPECT_EQ(names[SharedSystems::CORE], "CORE");
    EXPECT_EQ(names[SharedSystems::SAVE_DATA], "SAVE_DATA");
    EXPECT_EQ(names[SharedSystems::RATING], "RATING");
    EXPECT_EQ(SharedSystems::MAX_SYSTEMS, 45);
}

}  // namespace
