// The named-event front end, the record manager and the facade access object.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analytics/common/analytics_test_support.h"
#include "analytics/pipeline/analytics_handler.h"
#include "analytics/pipeline/analytics_manager.h"
#include "analytics/pipeline/analytics_nexum_access.h"
#include "analytics/pipeline/vocabulary.h"
#include "analytics/schemas/schemas.h"

namespace
{
using namespace VXAnalytics::Analytics;
using VXCore::Utils::Value;

// Records every call it receives as one line.
class RecordingProvider final : public Provider
{
public:
    // The log is held by reference and may be shared by several providers, which makes the order
    // of calls across them visible. It must outlive them; the name prefix tells their lines apart.
    explicit RecordingProvider(std::vector<std::string>& log, std::string name = "Rec")
        : Provider(std::move(name)), m_log(log)
    {
    }
    void StartSession() override { m_log.push_back(m_providerName + ":start"); }
    void FlushSession() override { m_log.push_back(m_providerName + ":flush"); }
    // Phase and state are left out of the line, so level 3, stage 2 and score -1 read "progress
    // 3/2/-1".
    void SendProgressionEvent(int32_t level, int32_t stage, ProgressPhase, ProgressState,
                              int32_t score) override
    {
        m_log.push_back(m_providerName + ":progress " + std::to_string(level) + "/" + std::to_string(stage) +
                        "/" + std::to_string(score));
    }
    void LogAdEventInternal(const std::string& name) override
    {
        m_log.push_back(m_providerName + ":ad " + name);
    }
    void LogEventInternal(const std::string& name, EventParameters parameters) override
    {
        std::string line = m_providerName + ":event " + name;
        // Parameters may be null, which leaves the bare event name. Text values are written out
        // and others appear as their type name, so n = 3 becomes "n=int".
        if (parameters != nullptr)
            for (const auto& [key, value] : *parameters)
                line += " " + key + "=" +
                        (value.AsString() ? *value.AsString()
                                          : std::string(VXCore::Utils::TypeName(value.GetType())));
        m_log.push_back(line);
        lastParameters = parameters ? Value(*parameters) : Value();
    }
    void LogErrorEventInternal(const std::string& name, const std::string&) override
    {
        m_log.push_back(m_providerName + ":error " + name);
    }
    void StartTimedEventInternal(const std::string& name, EventParameters) override
    {
        m_log.push_back(m_providerName + ":timed " + name);
    }
    void StopTimedEventInternal(const std::string& name) override
    {
        m_log.push_back(m_providerName + ":stop " + name);
    }
    void ProductPurchasedInternal(double, const std::string&, const std::string&, const std::string&,
                                  const std::string&) override
    {
        m_log.push_back(m_providerName + ":purchase");
    }
    using Provider::SetBlackList;
    using Provider::SetWhiteList;
    Value lastParameters;

private:
    std::vector<std::string>& m_log;
};

// Records the event type (and session state) of every record it receives.
class RecordingSchemaProvider final : public BaseProvider
{
public:
    explicit RecordingSchemaProvider(std::vector<std::string>& log) : m_log(log) {}
    void StartSession() override {}
    void FlushSession() override { m_log.push_back("flush"); }
    // The record is expanded to its map first, because the context and join id are read from
    // there. A record with a text context gives a line such as "app_session ENDED"; one without
    // gives its event name alone.
    void LogEventInternal(BaseSchema& schema) override
    {
        Value map = schema.GetDataHastable();
        std::string line = schema.EventName();
        if (const Value* context = map.Find("app_action_context"); context && context->AsString())
            line += " " + *context->AsString();
        // Join ids go to a list of their own, so the log lines can be compared with fixed text.
        if (const Value* join = map.Find("event_join_id"); join && join->AsString())
            joins.push_back(*join->AsString());
        m_log.push_back(line);
    }
    void AppSuspendHasBegun(bool suspend) override { m_log.push_back(suspend ? "suspend" : "resume"); }
    std::vector<std::string> joins;

private:
    std::vector<std::string>& m_log;
};

using PipelineTest = AnalyticsTest::AnalyticsWorldTest;

// Several texts differ from the names of their constants, so a value cannot be worked out from its
// name. These checks pin the exact characters that are sent.
TEST_F(PipelineTest, VocabularyExceptions)
{
    EXPECT_STREQ(Events::UI_BUTTON, "uiselect");
    EXPECT_STREQ(Events::COSMETICS_CHANGED, "costmetics_changed");
    EXPECT_STREQ(Events::UPGRADE_PRESSED, "upgrade_pressed");
    EXPECT_STREQ(Params::NO_CONSTENT_ALLOWED, "no_consent_allowed");
    EXPECT_STREQ(Params::LEVEL_NUMBER, "level_number");
    EXPECT_STREQ(ParamValues::ROLLED, "roll");
}

TEST_F(PipelineTest, InitializeRegistersServicesThenDebugAndReplacesThemOnPlayerChange)
{
    std::vector<std::string> log;
    // The handler keeps this factory and runs it again when the player changes, so each call has
    // to return new providers.
    AnalyticsHandler handler(
        [&log]
        {
            return std::vector<std::shared_ptr<Provider>>{
                std::make_shared<RecordingProvider>(log, "GA"),
                std::make_shared<RecordingProvider>(log, "Facebook")};
        });
    handler.Initialize("");
    ASSERT_EQ(handler.Providers().size(), 3u);
    EXPECT_EQ(handler.Providers()[0]->GetName(), "GA");
    EXPECT_EQ(handler.Providers()[1]->GetName(), "Facebook");
    EXPECT_EQ(handler.Providers()[2]->GetName(), "Debug");
    // Holding the old provider keeps its address in use, so the pointer comparison below cannot
    // pass or fail through reuse of freed memory.
    const std::shared_ptr<Provider> firstGa = handler.Providers()[0];
    log.clear();
    handler.ChangePlayerID("player-7");
    // Both old providers are flushed before either new one starts. Old and new share their names,
    // so the log alone cannot show the replacement; the pointer check after it does.
    EXPECT_EQ(log, (std::vector<std::string>{"GA:flush", "Facebook:flush", "GA:start", "Facebook:start"}));
    EXPECT_NE(handler.Providers()[0], firstGa);
    EXPECT_EQ(handler.Providers()[0]->GetUserId(), "player-7");
}

TEST_F(PipelineTest, FilterAndDisabledEvents)
{
    std::vector<std::string> log;
    AnalyticsHandler handler;
    auto provider = std::make_shared<RecordingProvider>(log);
    handler.RegisterProvider(provider);
    // Each slash, hyphen and space becomes one underscore, with no merging or trimming: "a/b-c d"
    // gives "a_b_c_d", and the three characters of "/- " give "___".
    handler.SendEvent("e", "where", Value("a/b-c d"));
    handler.SendEvent("e", "only", Value("/- "));
    handler.SendEvent("e", std::vector<AnalyticsHandler::Param>{{"n", Value(3)}, {"b", Value(true)}});
    EXPECT_EQ(log, (std::vector<std::string>{"Rec:event e where=a_b_c_d", "Rec:event e only=___",
                                             "Rec:event e n=int b=bool"}));
    log.clear();
    handler.SendEvent("dup", std::vector<AnalyticsHandler::Param>{{"n", Value(1)}, {"n", Value(2)}});
    EXPECT_TRUE(log.empty()) << "a repeated name drops the event";
    // LogEvent passes parameters untouched.
    Value::Map raw;
    raw.Set("p", Value("a/b"));
    handler.LogEvent("raw", &raw);
    EXPECT_EQ(log, (std::vector<std::string>{"Rec:event raw p=a/b"}));
    log.clear();
    handler.EnableEvents(false);
    handler.SendEvent("x");
    handler.SendProgressionEvent(1, 1, ProgressPhase::LEVEL_PROGRESS, ProgressState::START, -1);
    // Stopping a timed event still reaches the provider while events are disabled, whereas the
    // plain and progression events before it are dropped.
    handler.StopTimedEvent("t", nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"Rec:stop t"}));
}

TEST_F(PipelineTest, WhiteAndBlackLists)
{
    std::vector<std::string> log;
    AnalyticsHandler handler;
    auto provider = std::make_shared<RecordingProvider>(log);
    handler.RegisterProvider(provider);
    // Names must match exactly, case included: of the three events sent, "keep" passes and "Keep"
    // does not.
    provider->SetWhiteList({"keep"});
    handler.SendEvent("keep");
    handler.SendEvent("other");
    handler.SendEvent("Keep");
    EXPECT_EQ(log, (std::vector<std::string>{"Rec:event keep"}));
    // "keep" has now been given to both lists and is held back, so the log stays at one line.
    provider->SetBlackList({"keep"});
    handler.SendEvent("keep");
    EXPECT_EQ(log.size(), 1u);
    handler.SetSampling();
    // "other" was stopped while the white list was in force and gets through after SetSampling.
    handler.SendEvent("other");
    EXPECT_EQ(log.back(), "Rec:event other");
}

TEST_F(PipelineTest, OpenEventKeysAndJoinIds)
{
    std::vector<std::string> log;
    AnalyticsManager manager;
    auto provider = std::make_shared<RecordingSchemaProvider>(log);
    manager.RegisterProvider(provider);
    EXPECT_EQ(manager.AddOpenEventWithKey(std::make_shared<PlayerPopupSchema>("a")), 0);
    EXPECT_EQ(manager.AddOpenEventWithKey(std::make_shared<PlayerPopupSchema>("b")), 1);
    // Asking for an unused key creates the record and occupies that key, here 2, without moving on
    // the next key to be handed out.
    ASSERT_NE(manager.GetOpenOrJoinEventWithKey<PlayerPopupSchema>(2), nullptr);
    // The next key in turn is 2, which is taken, so the add fails with -1. The repeat shows that a
    // failed add does not advance the key; once 2 is closed, the following add receives it.
    EXPECT_EQ(manager.AddOpenEventWithKey(std::make_shared<PlayerPopupSchema>("c")), -1);
    EXPECT_EQ(manager.AddOpenEventWithKey(std::make_shared<PlayerPopupSchema>("c")), -1);
    EXPECT_EQ(manager.GetOpenEventWithKey<RewardAdOfferedSchema>(0), nullptr) << "another type reads as none";
    manager.CloseOpenEventWithKey<PlayerPopupSchema>(2);
    EXPECT_EQ(manager.AddOpenEventWithKey(std::make_shared<PlayerPopupSchema>("d")), 2);

    // A typed open record of a type already open is dropped.
    auto first = std::make_shared<RewardAdOfferedSchema>();
    manager.AddOpenEvent(first);
    manager.AddOpenEvent(std::make_shared<RewardAdOfferedSchema>());
    EXPECT_EQ(manager.GetOpenEvent<RewardAdOfferedSchema>(), first);
    // Closing key 2 above already logged a record, so its join id is cleared before counting.
    provider->joins.clear();
    manager.CloseAnyOpenEvents();
    // Four records are open: keys 0, 1 and 2 plus the one typed record. Had the second
    // RewardAdOfferedSchema been kept, there would be five. All are closed in one go and carry the
    // same join id.
    ASSERT_EQ(provider->joins.size(), 4u);
    for (const std::string& join : provider->joins)
        EXPECT_EQ(join, provider->joins.front());
    EXPECT_EQ(manager.GetOpenEvent<RewardAdOfferedSchema>(), nullptr);
}

TEST_F(PipelineTest, PauseLogsTheSessionEndBeforeClosingOpenRecords)
{
    std::vector<std::string> log;
    AnalyticsManager manager;
    manager.RegisterProvider(std::make_shared<RecordingSchemaProvider>(log));
    // An open record is not logged when added; it appears in the log only once the pause closes
    // it.
    manager.AddOpenEvent(std::make_shared<RewardAdOfferedSchema>());
    manager.AppSuspendHasBegun(true);
    manager.DoOnApplicationPause(true);
    manager.AppSuspendHasBegun(false);
    manager.DoOnApplicationPause(false);
    // The order matters: providers hear of the suspend first, the session end is logged next, then
    // the open record is closed, and the flush comes last so that it covers both. Resuming starts
    // a session without another flush.
    EXPECT_EQ(log, (std::vector<std::string>{"suspend", "app_session ENDED", "ad_reward_offered", "flush",
                                             "resume", "app_session STARTED"}));
}

TEST_F(PipelineTest, FacadeForwardsToBoth)
{
    std::vector<std::string> named;
    std::vector<std::string> typed;
    auto handler = std::make_shared<AnalyticsHandler>();
    auto manager = std::make_shared<AnalyticsManager>();
    handler->RegisterProvider(std::make_shared<RecordingProvider>(named));
    manager->RegisterProvider(std::make_shared<RecordingSchemaProvider>(typed));
    AnalyticsNexumAccess access(handler, manager);
    access.SendEvent(Events::SETTINGS_PRESSED);
    // Phase and state are passed as plain integers here, while the provider receives them as
    // enums.
    access.SendProgressionEvent(3, 2, 0, 1, -1);
    access.AddEvent(
        std::make_shared<GameLevelProgressSchema>(3, 2, GameLevelProgressSchema::ProgressState::COMPLETE));
    auto open = access.GetOrJoinEvent(typeid(RewardAdOfferedSchema),
                                      [] { return std::make_shared<RewardAdOfferedSchema>(); });
    // The lookup goes by type, so the second call returns the record already open instead of a new
    // one from its factory.
    EXPECT_EQ(access.GetOrJoinEvent(typeid(RewardAdOfferedSchema),
                                    [] { return std::make_shared<RewardAdOfferedSchema>(); }),
              open);
    access.CloseEvent(typeid(RewardAdOfferedSchema));
    const int key = access.AddEventWithKey(std::make_shared<PlayerPopupSchema>("p"));
    // The key alone is enough to close the record; unlike the manager's call, no schema type is
    // named.
    access.CloseEventWithKey(key);
    // Separate logs show that each call reaches one side only. In the typed log the finished
    // record appears at once and the two open ones in the order they were closed.
    EXPECT_EQ(named, (std::vector<std::string>{"Rec:event settings_pressed", "Rec:progress 3/2/-1"}));
    EXPECT_EQ(typed, (std::vector<std::string>{"game_level_progress", "ad_reward_offered", "player_popup"}));
}

}  // namespace
