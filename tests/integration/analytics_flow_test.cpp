// What the shipped game reports: the real start-up from the first scene, one level lost and then
// won through the pointer path, a pop-up closed by the device's back control, a pause; the
// named events, progression events and typed records that reach the providers are checked by
// kind and key fields, so that a record whose hook nobody installs fails here. Also: with no cloud
// settings the won level's records are in the local event store on disk after the run.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "analytics/pipeline/analytics_nexum_access.h"
#include "analytics/pipeline/provider.h"
#include "analytics/schemas/base_schema.h"
#include "common/world/temp_dir.h"
#include "core/save_data/builtin_buckets.h"
#include "core/services/nexum.h"
#include "core/ui/pop_up_base.h"
#include "core/utils/json_serializer.h"
#include "game/actors/president.h"
#include "game/save/vorlix.h"
#include "integration/game_driver.h"

namespace
{
using VXAnalytics::Analytics::BaseProvider;
using VXAnalytics::Analytics::BaseSchema;
using VXAnalytics::Analytics::EventParameters;
using VXAnalytics::Analytics::ProgressPhase;
using VXAnalytics::Analytics::ProgressState;
using VXAnalytics::Analytics::Provider;
using VXCore::Utils::Value;

// Every named event and progression event the front end fans out.
class NamedEventTap final : public Provider
{
public:
    NamedEventTap() : Provider("Tap") {}
    void StartSession() override {}
    void FlushSession() override {}
    void SendProgressionEvent(int32_t level, int32_t stage, ProgressPhase, ProgressState state,
                              int32_t) override
    {
        progressions.push_back(std::to_string(level) + "/" + std::to_string(stage) + "/" +
                               std::to_string(static_cast<int>(state)));
    }
    void LogAdEventInternal(const std::string&) override {}
    void LogEventInternal(const std::string& name, EventParameters) override { events.push_back(name); }
    void LogErrorEventInternal(const std::string&, const std::string&) override {}
    void StartTimedEventInternal(const std::string&, EventParameters) override {}
    void StopTimedEventInternal(const std::string&) override {}
    void ProductPurchasedInternal(double, const std::string&, const std::string&, const std::string&,
                                  const std::string&) override
    {
    }
    std::vector<std::string> progressions;
    std::vector<std::string> events;
};

// Every typed record the manager fans out, as the flat map a provider receives.
class RecordTap final : public BaseProvider
{
public:
    void StartSession() override {}
    void FlushSession() override {}
    void LogEventInternal(BaseSchema& schema) override { records.push_back(schema.GetDataHastable()); }
    // "event_info_type" + " " + the field, for every record of that type.
    std::vector<std::string> Of(const std::string& type, const std::string& field) const
    {
        std::vector<std::string> out;
        for (const Value& record : records)
        {
            const Value* kind = record.Find("event_info_type");
            if (!kind || !kind->AsString() || *kind->AsString() != type)
                continue;
            const Value* value = record.Find(field);
            out.push_back(value ? VXCore::Utils::JsonSerializer::JsonEncode(*value).value_or("?") : "-");
        }
        return out;
    }
    std::vector<Value> records;
};

class AnalyticsFlowTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        game.Shutdown();
        GameplayEvents::ClearAllForTests();
    }
    void Tap()
    {
        auto* access =
            dynamic_cast<VXAnalytics::Analytics::AnalyticsNexumAccess*>(VXCore::Nexum::Analytics());
        ASSERT_NE(access, nullptr) << "start-up registered analytics";
        named = std::make_shared<NamedEventTap>();
        typed = std::make_shared<RecordTap>();
        access->Handler().RegisterProvider(named);
        access->Manager().RegisterProvider(typed);
    }
    // Runs the level undrawn until the loss is announced, then waits for the rebuild.
    void LoseOnce()
    {
        engine::Handle<VXGameplay::Chunk> chunk(game.CurrentChunk());
        game.Step(30);
        ASSERT_TRUE(game.Click("RunButton"));
        bool lost = false;
        auto onLoss = engine::Delegate<void()>::FromCallable(&lost, [&lost] { lost = true; });
        GameplayEvents::GameOver.Subscribe(onLoss);
        ASSERT_GE(game.RunUntil(60 * 30, [&] { return lost; }), 0) << "no loss";
        GameplayEvents::GameOver.Unsubscribe(onLoss);
        ASSERT_TRUE(game.WaitForLevel(chunk));
    }

    testing_support::TempDir data;
    integration::GameDriver game;
    std::shared_ptr<NamedEventTap> named;
    std::shared_ptr<RecordTap> typed;
};

TEST_F(AnalyticsFlowTest, ALostAndAWonLevelReachTheProviders)
{
    ASSERT_TRUE(game.Boot(data.path()));
    ASSERT_TRUE(game.WaitForLevel());
    Tap();

    LoseOnce();
    const integration::GameDriver::Result won = game.PlaySolution(game.CurrentScene());
    ASSERT_TRUE(won.won);
    game.Step();

    // Start, fail, start, complete of level 0 stage 0: to the services and as typed records.
    EXPECT_EQ(named->progressions, (std::vector<std::string>{"0/0/0", "0/0/2", "0/0/0", "0/0/1"}));
    EXPECT_EQ(typed->Of("game_level_progress", "game_stage_context"),
              (std::vector<std::string>{"\"start\"", "\"fail\"", "\"start\"", "\"complete\""}));
    EXPECT_EQ(typed->Of("game_level_progress", "game_level_value"),
              (std::vector<std::string>{"0", "0", "0", "0"}));
    // Both plays are counted, and the win is on disk without waiting for a pause or quit.
    EXPECT_EQ(VXCore::Nexum::Core()->GetInt("total_number_of_plays", 0), 2);
    EXPECT_NE(testing_support::ReadText(data.File("prefs.json")).find("BUCKET_GAMEPLAYSUBMODULE"),
              std::string::npos);

    // A pop-up keeps its record open; the device's back control (as the host raises it) closes the
    // pop-up, which sends the record.
    VXCore::Nexum::Core()->ShowPopUpInfo({}, "hello");
    game.Step(2);
    ASSERT_EQ(VXCore::UI::PopUpBase::NumPopupsActive(), 1);
    EXPECT_TRUE(typed->Of("player_popup", "app_action_type").empty()) << "open until closed";
    game.world->SendBackPressed();
    game.Step(90);
    EXPECT_EQ(VXCore::UI::PopUpBase::NumPopupsActive(), 0);
    EXPECT_EQ(typed->Of("player_popup", "app_action_type"), std::vector<std::string>{"\"PopUpInfo\""});

    // The offered-video counter joins one open record; a pause closes it and ends the session.
    Vorlix::IncreaseRewardAdOfferedCount();
    Vorlix::IncreaseRewardAdOfferedCount();
    game.world->SendApplicationPause(true);
    EXPECT_EQ(typed->Of("ad_reward_offered", "app_ad_value"), std::vector<std::string>{"2"});
    EXPECT_EQ(typed->Of("app_session", "app_action_context"), std::vector<std::string>{"\"ENDED\""});
    game.world->SendApplicationPause(false);
    EXPECT_EQ(typed->Of("app_session", "app_action_context"),
              (std::vector<std::string>{"\"ENDED\"", "\"STARTED\""}));

    // The pause put the data stream's records in the local store (no cloud settings), each with
    // its own id.
    using Bucket = VXCore::SaveData::BucketAnalyticsProviderLocalStorage;
    VXCore::CoreAccess* core = VXCore::Nexum::Core();
    const int pages = core->GetInt(Bucket::ITEM_COUNT, 0);
    std::set<std::string> ids;
    for (int page = 0; page < pages; ++page)
    {
        bool ok = false;
        const Value record = VXCore::Utils::JsonSerializer::JsonDecode(
            core->GetString(Bucket::ITEM_JSON, "", std::to_string(page)), ok);
        ASSERT_TRUE(ok) << page;
        const Value* id = record.Find("event_info_id");
        ASSERT_TRUE(id && id->AsString()) << page;
        ids.insert(*id->AsString());
    }
    EXPECT_GE(pages, static_cast<int>(typed->records.size()) - 1) << "all but the STARTED record stored";
    EXPECT_EQ(ids.size(), static_cast<std::size_t>(pages));
}

TEST_F(AnalyticsFlowTest, WithoutCloudSettingsAWonLevelsRecordsAreStoredOnDisk)
{
    ASSERT_TRUE(game.Boot(data.path()));
    ASSERT_TRUE(game.WaitForLevel());
    ASSERT_TRUE(game.PlaySolution(game.CurrentScene()).won);
    game.Step();
    game.Shutdown();

    // A new run over the same folder (the stream is still not configured, so nothing re-sends).
    ASSERT_TRUE(game.Boot(data.path()));
    using Bucket = VXCore::SaveData::BucketAnalyticsProviderLocalStorage;
    VXCore::CoreAccess* core = VXCore::Nexum::Core();
    const int pages = core->GetInt(Bucket::ITEM_COUNT, 0);
    int completes = 0;
    for (int page = 0; page < pages; ++page)
    {
        const std::string text = core->GetString(Bucket::ITEM_JSON, "", std::to_string(page));
        if (text.find("\"game_level_progress\"") != std::string::npos &&
            text.find("\"complete\"") != std::string::npos)
            ++completes;
    }
    EXPECT_EQ(completes, 1) << pages << " pages stored";
}

}  // namespace
