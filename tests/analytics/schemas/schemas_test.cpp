// Typed records: envelope, field keys and value types, the derived texts, the device identity.
#include "analytics/schemas/schemas.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "analytics/common/analytics_test_support.h"
#include "analytics/schemas/platform_info.h"
#include "core/save_data/builtin_buckets.h"

namespace
{
using namespace VXAnalytics::Analytics;
using VXCore::Utils::Value;
using Types = AnalyticParameterTypes;

// Builds analytics records and checks their keys, value types and derived texts. Construction
// fills a common envelope plus the record's own fields, and GetDataHastable returns the data with
// event type, submission time and, for open records, a join id added. Whole key sets are compared
// through Keys, so a surplus field fails just as a missing one does. The remaining tests cover the
// typed setters, the values derived from the screen, and the vendor id that is kept in save data.
std::set<std::string> Keys(const Value::Map& map)
{
    std::set<std::string> keys;
    for (const auto& [key, value] : map)
        keys.insert(key);
    return keys;
}

// The keys present straight after construction. Type and submission time are not among them
// because they appear only when the data is taken.
const std::set<std::string> ENVELOPE = {"event_info_created", "event_info_timezone_offset", "app_session_id",
                                        "game_info_id", "game_vendor_id"};

using SchemasTest = AnalyticsTest::AnalyticsWorldTest;

TEST_F(SchemasTest, EnvelopeKeysAndTypes)
{
    // This record has no fields of its own at the start, so its keys must equal the envelope
    // exactly.
    RewardAdOfferedSchema open;
    EXPECT_EQ(Keys(open.Fields()), ENVELOPE);
    const Value::Map& fields = open.Fields();
    // The integer width is part of the format: creation time and session id are 64-bit, the
    // timezone offset is a plain int.
    EXPECT_TRUE(fields.Find("event_info_created")->IsInt64());
    EXPECT_TRUE(fields.Find("event_info_timezone_offset")->IsInt());
    EXPECT_TRUE(fields.Find("app_session_id")->IsInt64());
    EXPECT_EQ(*fields.Find("game_info_id")->AsString(), "Vorlix.Guardline");
    EXPECT_EQ(fields.Find("game_vendor_id")->AsString()->size(), 32u);

    // Has to run before SetAsNewInstance below. The join id belongs to no single record, so once
    // it exists open records carry it.
    Value taken = open.GetDataHastable();
    std::set<std::string> expected = ENVELOPE;
    expected.insert({"event_info_type", "event_info_submitted"});
    EXPECT_EQ(Keys(*taken.AsMap()), expected) << "no join id before any open record was added";
    EXPECT_EQ(*taken.Find("event_info_type")->AsString(), "ad_reward_offered");
    EXPECT_TRUE(taken.Find("event_info_submitted")->IsInt64());

    // Called without an object, yet the record built earlier has the id when it is taken again:
    // the id is looked up at that moment, not at construction.
    OpenSchema::SetAsNewInstance();
    taken = open.GetDataHastable();
    const std::string* join = taken.Find("event_join_id")->AsString();
    ASSERT_NE(join, nullptr);
    // A length of 36 with a dash at index 8 fits the usual UUID text of 8-4-4-4-12 digits.
    EXPECT_EQ(join->size(), 36u);
    EXPECT_EQ((*join)[8], '-');
    // A closed record never carries the join id.
    GameLevelProgressSchema closed(1, 1, GameLevelProgressSchema::ProgressState::START);
    // The record was built after the join id came into being, so the missing key is due to its
    // kind and not to timing.
    EXPECT_EQ(closed.GetDataHastable().Find("event_join_id"), nullptr);
}

TEST_F(SchemasTest, FieldsOfEachRecord)
{
    struct Case
    {
        const char* name;
        std::shared_ptr<BaseSchema> record;
        const char* eventName;
        // The record's own fields, without the envelope. Two groups of rows list only some of
        // them, and the key check below leaves those out.
        std::vector<std::pair<std::string, Value>> fields;
    };
    // These two records get part of their data through setters, so they are completed before the
    // table takes them.
    auto progression = std::make_shared<ProgressionSchema>("upgrade_speed");
    progression->SetDescription("bought");
    progression->SetValue(3);
    auto popup = std::make_shared<PlayerPopupSchema>("settings");
    popup->SetCloseType("x");
    // A soft currency appends its code, so "gems" gives "soft_currency_gems". An empty code leaves
    // no trailing underscore, and a hard currency drops the code altogether.
    const std::vector<Case> cases = {
        {"session ended",
         std::make_shared<SessionSchema>(SessionSchema::State::ENDED),
         "app_session",
         {{"app_action_context", Value("ENDED")}}},
        {"level complete",
         std::make_shared<GameLevelProgressSchema>(4, 2, GameLevelProgressSchema::ProgressState::COMPLETE),
         "game_level_progress",
         {{"game_level_value", Value(4)},
          {"game_stage_value", Value(2)},
          {"game_stage_context", Value("complete")}}},
        {"soft with code",
         std::make_shared<CurrencyTransactionSchema>(CurrencyTransactionSchema::CurrencyType::SOFT, "gems",
                                                     int64_t{5}, int64_t{20}, "prize"),
         "currency_transaction",
         {{"game_currency_type", Value("soft_currency_gems")},
          {"game_currency_adjustment", Value(int64_t{5})},
          {"game_currency_balance", Value(int64_t{20})},
          {"game_currency_context", Value("prize")}}},
        {"soft without code",
         std::make_shared<CurrencyTransactionSchema>(CurrencyTransactionSchema::CurrencyType::SOFT, "",
                                                     int64_t{-1}, int64_t{0}, "spend"),
         "currency_transaction",
         {{"game_currency_type", Value("soft_currency")}}},
        {"hard ignores code",
         std::make_shared<CurrencyTransactionSchema>(CurrencyTransactionSchema::CurrencyType::HARD, "gems",
                                                     int64_t{1}, int64_t{1}, ""),
         "currency_transaction",
         {{"game_currency_type", Value("hard_currency")}}},
        {"progression",
         progression,
         "progression",
         {{"app_action_type", Value("upgrade_speed")},
          {"app_action_context", Value("bought")},
          {"app_action_value", Value(3)}}},
        {"interaction",
         std::make_shared<PlayerInteractionSchema>("sound",
                                                   PlayerInteractionSchema::InteractionAction::TOGGLED, 1),
         "player_interaction",
         {{"app_action_context", Value("sound")},
          {"app_action_type", Value("TOGGLED")},
          {"app_action_value", Value(1)}}},
        {"popup",
         popup,
         "player_popup",
         {{"app_action_type", Value("settings")}, {"app_action_context", Value("x")}}},
        {"notification",
         std::make_shared<PlayerNotificationSchema>(
             PlayerNotificationSchema::PushNotificationAcceptance::REJECTED),
         "player_notification",
         {{"app_action_context", Value("rejected")}}},
        {"game over ids",
         std::make_shared<GameOverStatsSchema>("", 3, "s", 1),
         "game_over_stats",
         {{"game_stage_id", Value("s")}, {"game_level_value", Value(3)}, {"game_stage_value", Value(1)}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.record->EventName(), c.eventName);
        // The exact comparison also covers values left out: the game over row passes an empty
        // first argument and must end up with just its three listed fields.
        std::set<std::string> expected = ENVELOPE;
        for (const auto& [key, value] : c.fields)
        {
            expected.insert(key);
            const Value* stored = c.record->Fields().Find(key);
            // Stops the test before a missing field would be dereferenced on the next line.
            ASSERT_NE(stored, nullptr) << key;
            EXPECT_EQ(*stored, value) << key;
        }
        // The skipped rows list only the currency type although their records hold more fields.
        // They are picked by the start of their name, so renaming a row can change what is
        // checked.
        if (std::string(c.name).rfind("soft without", 0) != 0 && std::string(c.name).rfind("hard", 0) != 0)
        {
            EXPECT_EQ(Keys(c.record->Fields()), expected);
        }
    }
}

TEST_F(SchemasTest, SettersKeepOnlyTheirOwnType)
{
    GameOverStatsSchema record;
    record.SetDictValue<Types::GameStageDuration>(5);  // int for a 64-bit field: ignored
    EXPECT_EQ(record.Fields().Find("game_stage_duration"), nullptr);
    // The same number with the right width is stored, which shows that the value above was dropped
    // for its type alone.
    record.SetDictValue<Types::GameStageDuration>(int64_t{5});
    EXPECT_EQ(*record.Fields().Find("game_stage_duration"), Value(int64_t{5}));
    // Null text and a null value are both ignored and create no key. The cast gives the null
    // pointer the type of a C string.
    record.SetDictValue<Types::GameLevelType>(static_cast<const char*>(nullptr));
    record.SetDictValue<Types::GameLevelType>(Value());
    EXPECT_EQ(record.Fields().Find("game_level_type"), nullptr);
    // Reading with another type gives the default even though the key is there.
    EXPECT_EQ((record.GetDictValue<Types::GameStageDuration, int32_t>()), 0);
    // The extra parentheses are needed because the comma between the template arguments would
    // otherwise split the macro's arguments.
    EXPECT_EQ((record.GetDictValue<Types::GameStageDuration, int64_t>()), 5);

    RewardAdOfferedSchema offered;
    EXPECT_EQ(offered.OfferedCount(), 0);
    // Setting the count twice replaces it: the result is 7, not 9.
    offered.SetOfferedCount(2);
    offered.SetOfferedCount(7);
    EXPECT_EQ(offered.OfferedCount(), 7);
}

TEST_F(SchemasTest, PlayerCreatedSegmentsAndScreen)
{
    struct Case
    {
        std::vector<std::string> segments;
        PlayerCreatedSchema::Screen screen;
        const char* joined;
        const char* type;
        // The diagonal in inches. A negative number marks the row in which no size field may
        // exist.
        float size;
    };
    // The diagonal of 1080 by 1920 is about 2202.9 pixels: at 480 per inch that is 4.589 inches, a
    // phone, and at 240 it is 9.179, a tablet. A density of zero gives an infinite size, which
    // still counts as a tablet.
    const std::vector<Case> cases = {
        {{"a", "b", "c"}, {1080, 1920, 480.0f}, "a,b,c", "MOBILE", 4.589f},
        {{"only"}, {1080, 1920, 240.0f}, "only", "TABLET", 9.179f},
        {{}, {1080, 1920, 0.0f}, "", "TABLET", -1.0f},
    };
    for (const Case& c : cases)
    {
        PlayerCreatedSchema record("GB", c.segments, c.screen);
        // An empty list still writes the key, with empty text, so the pointer can be dereferenced
        // in every row.
        EXPECT_EQ(*record.Fields().Find("game_segment_id")->AsString(), c.joined);
        EXPECT_EQ(*record.Fields().Find("game_device_type")->AsString(), c.type);
        EXPECT_EQ(*record.Fields().Find("game_device_platform")->AsString(), "android");
        EXPECT_EQ(*record.Fields().Find("game_device_version")->AsString(), "0.0.1.0");
        EXPECT_TRUE(record.Fields().Find("game_device_system_memory")->IsInt());
        if (c.size > 0)
        {
            // The tolerance covers the expected sizes being rounded to three decimals.
            EXPECT_NEAR(*record.Fields().Find("game_device_screen_size")->AsFloat(), c.size, 0.01f);
        }
        else
        {
            EXPECT_EQ(record.Fields().Find("game_device_screen_size"), nullptr)
                << "an infinite size has no JSON text";
        }
        EXPECT_FALSE(record.GetDataDictionaryAsJson().empty());
    }
}

TEST_F(SchemasTest, VendorIdIsStableAndRecomputedIdentically)
{
    const std::string known = VendorID::FromDeviceIdentifier("device-1234");
    // The upper-case MD5 of the identifier's bytes.
    EXPECT_EQ(VendorID::FromDeviceIdentifier("abc"), "900150983CD24FB0D6963F7D28E17F72");
    EXPECT_EQ(known.size(), 32u);
    // Lower-case digits would fail here: the id is compared as text, so its letter case must not
    // vary.
    for (char c : known)
        EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')) << known;
    EXPECT_EQ(VendorID::FromDeviceIdentifier("device-1234"), known);
    // This identifier stands for no identifier at all, so the result is made up and differs on
    // each call. It stays stable only if it is stored.
    const std::string madeUp = VendorID::FromDeviceIdentifier("n/a");
    EXPECT_EQ(madeUp.rfind(VendorID::FALLBACK_PREFIX, 0), 0u);
    EXPECT_NE(VendorID::FromDeviceIdentifier("n/a"), madeUp);

    SessionSchema first(SessionSchema::State::STARTED);
    const std::string id = *first.Fields().Find("game_vendor_id")->AsString();
    // Building the first record has already saved the vendor id, so later records can take it from
    // there.
    EXPECT_EQ(VXCore::Nexum::Core()->GetString(VXCore::SaveData::BucketDevice::VENDOR_ID, ""), id);
    // With the saved id gone, the second record has to work it out again. That gives the same text
    // only on a device with a real identifier, hence the condition below.
    VXCore::Nexum::Core()->DeleteKey(VXCore::SaveData::BucketDevice::VENDOR_ID);
    SessionSchema second(SessionSchema::State::STARTED);
    if (PlatformInfo::DeviceUniqueIdentifier() != PlatformInfo::NO_DEVICE_IDENTIFIER)
    {
        EXPECT_EQ(*second.Fields().Find("game_vendor_id")->AsString(), id);
    }
}

}  // namespace
