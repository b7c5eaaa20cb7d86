/*
 * Makes each record key a C++ type of its own, so its text and value type are known at compile
 * time. A macro line inside AnalyticParameterTypes generates a class with a ValueType alias and a
 * NAME constant, which the templates in base_schema.h use to check, write and read a field. The
 * virtual Name and Type give the same two facts at run time through a BaseParameterType reference.
 * Detail::ValueKindOf joins the two sides by mapping the C++ type to the Value kind that stored
 * values are compared with. The descriptors hold no data.
 */
#pragma once
// The field keys of analytics records: one small descriptor class per key, each naming its key
// text and the one value type a record may hold under it. A record field can only be written
// through its descriptor, so a key is never written with the wrong type.

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "core/utils/value.h"

namespace VXAnalytics::Analytics
{

// What every descriptor answers: its key text and its value kind.
class BaseParameterType
{
public:
    // GetParameterType returns references to static objects, which callers must not delete; the
    // virtual destructor matters only for a descriptor created on the heap and deleted through
    // this base.
    virtual ~BaseParameterType() = default;
    // The key text written into records.
    virtual std::string_view Name() const = 0;
    // The value kind a record holds under that key.
    virtual VXCore::Utils::Value::Type Type() const = 0;
};

namespace Detail
{
// The Value kind of a descriptor's C++ value type.
template <class V>
constexpr VXCore::Utils::Value::Type ValueKindOf()
{
    using VXCore::Utils::Value;
    // The comparisons are exact, with no widening or decay: int32_t gives INT and int64_t gives
    // INT64, while a const or reference type matches no branch. The choice is made at compile
    // time, so a new value type needs a branch here and one in BaseSchema::GetDictValue.
    if constexpr (std::is_same_v<V, std::string>)
        return Value::Type::STRING;
    else if constexpr (std::is_same_v<V, int32_t>)
        return Value::Type::INT;
    else if constexpr (std::is_same_v<V, int64_t>)
        return Value::Type::INT64;
    else if constexpr (std::is_same_v<V, float>)
        return Value::Type::FLOAT;
    else if constexpr (std::is_same_v<V, double>)
        return Value::Type::DOUBLE;
    else
    {
        // The condition depends on V, so it is checked only when this branch is instantiated; an
        // unsupported type in the table then stops the build instead of being recorded as BOOL.
        static_assert(std::is_same_v<V, bool>,
                      "descriptor value types are string, int32, int64, float, double, bool");
        return Value::Type::BOOL;
    }
}
}  // namespace Detail

// The descriptor table. GetParameterType<P>() hands out the one shared instance of P.
class AnalyticParameterTypes
{
public:
    // The shared descriptor of class P, created on first request (thread-safe static init).
    template <class P>
    static const BaseParameterType& GetParameterType()
    {
        // Each P has its own static, so repeated calls return the same object and the reference
        // stays valid until program exit. The definition has no initializer, which a const object
        // allows here because descriptors have no data members; adding one without a default value
        // would break the build.
        static const P s_instance;
        return s_instance;
    }

// Declares one descriptor: its class, key text and value type (ValueType, NAME).
#define VX_ANALYTIC_PARAMETER(ClassName, KeyText, CppType)                                          \
    class ClassName final : public BaseParameterType                                                \
    {                                                                                               \
    public:                                                                                         \
        using ValueType = CppType;                                                                  \
        static constexpr const char* NAME = KeyText;                                                \
        std::string_view Name() const override { return NAME; }                                     \
        VXCore::Utils::Value::Type Type() const override { return Detail::ValueKindOf<CppType>(); } \
    }

    // Records carry the key text, not the class name: renaming a class affects only the code,
    // while changing the text changes the data that is sent.
    VX_ANALYTIC_PARAMETER(AppActionContext, "app_action_context", std::string);
    VX_ANALYTIC_PARAMETER(AppActionType, "app_action_type", std::string);
    VX_ANALYTIC_PARAMETER(AppActionValue, "app_action_value", int32_t);
    // The stored type is float, so a plain 0.25, which is a double, is ignored by SetDictValue; it
    // has to be 0.25f.
    VX_ANALYTIC_PARAMETER(AppAdBid, "app_ad_bid_usd", float);
    VX_ANALYTIC_PARAMETER(AppAdContext, "app_ad_context", std::string);
    VX_ANALYTIC_PARAMETER(AppAdCountry, "app_ad_country", std::string);
    VX_ANALYTIC_PARAMETER(AppAdCurrency, "app_ad_currency", std::string);
    VX_ANALYTIC_PARAMETER(AppAdGroupID, "app_ad_group_id", std::string);
    VX_ANALYTIC_PARAMETER(AppAdGroupName, "app_ad_group_name", std::string);
    VX_ANALYTIC_PARAMETER(AppAdGroupPriority, "app_ad_group_priority", int32_t);
    VX_ANALYTIC_PARAMETER(AppAdGroupType, "app_ad_group_type", std::string);
    VX_ANALYTIC_PARAMETER(AppAdImpressionID, "app_ad_impression_id", std::string);
    // The JSON is held as one string; nothing here parses it or checks that it is well formed.
    VX_ANALYTIC_PARAMETER(AppAdMopubJson, "app_ad_mopub_json", std::string);
    VX_ANALYTIC_PARAMETER(AppAdNetworkName, "app_ad_network_name", std::string);
    VX_ANALYTIC_PARAMETER(AppAdNetworkPlacementID, "app_ad_network_placement_id", std::string);
    VX_ANALYTIC_PARAMETER(AppAdPrecision, "app_ad_precision", std::string);
    VX_ANALYTIC_PARAMETER(AppAdProvider, "app_ad_provider", std::string);
    // The only double in the table, so a float argument is ignored here just as a double is for
    // the float fields.
    VX_ANALYTIC_PARAMETER(AppAdPublisherRevenue, "app_ad_publisher_revenue", double);
    VX_ANALYTIC_PARAMETER(AppAdType, "app_ad_type", std::string);
    VX_ANALYTIC_PARAMETER(AppAdUnitFormat, "app_ad_unit_format", std::string);
    VX_ANALYTIC_PARAMETER(AppAdUnitID, "app_ad_unit_id", std::string);
    VX_ANALYTIC_PARAMETER(AppAdUnitName, "app_ad_unit_name", std::string);
    VX_ANALYTIC_PARAMETER(AppAdValue, "app_ad_value", int32_t);
    VX_ANALYTIC_PARAMETER(AppAdVersion, "app_ad_version", std::string);
    VX_ANALYTIC_PARAMETER(AppIAPContext, "app_iap_context", std::string);
    VX_ANALYTIC_PARAMETER(AppIAPCurrency, "app_iap_currency", std::string);
    VX_ANALYTIC_PARAMETER(AppIAPID, "app_iap_id", std::string);
    VX_ANALYTIC_PARAMETER(AppIAPPrice, "app_iap_price", float);
    // BaseSchema's constructor fills this from PlatformInfo::SessionId, which keeps the number
    // below 10^15 so that the JSON writer prints every digit.
    VX_ANALYTIC_PARAMETER(AppSessionID, "app_session_id", int64_t);
    // The writer's limit of 15 significant digits applies here too: 1234567890123456 has 16 digits
    // and would come out rounded, though the map itself holds it exactly.
    VX_ANALYTIC_PARAMETER(AppTransactionID, "app_transaction_id", int64_t);
    VX_ANALYTIC_PARAMETER(EventInfoCreated, "event_info_created", int64_t);
    // Overwritten each time the record is taken, while EventInfoCreated keeps its construction
    // value, so the difference shows how long the record was held. Epoch milliseconds have 13
    // digits and need 64 bits.
    VX_ANALYTIC_PARAMETER(EventInfoSubmitted, "event_info_submitted", int64_t);
    VX_ANALYTIC_PARAMETER(EventInfoTimezoneOffset, "event_info_timezone_offset", int32_t);
    VX_ANALYTIC_PARAMETER(EventInfoType, "event_info_type", std::string);
    // The class says Joint but the key says join; search sent data for the key text. Open records
    // have this field only once a join id exists.
    VX_ANALYTIC_PARAMETER(EventJointID, "event_join_id", std::string);
    // A 64-bit field ignores a plain int, so an amount must be passed as int64_t, for example
    // int64_t{-50}.
    VX_ANALYTIC_PARAMETER(GameCurrencyAdjustment, "game_currency_adjustment", int64_t);
    VX_ANALYTIC_PARAMETER(GameCurrencyBalance, "game_currency_balance", int64_t);
    VX_ANALYTIC_PARAMETER(GameCurrencyContext, "game_currency_context", std::string);
    VX_ANALYTIC_PARAMETER(GameCurrencyType, "game_currency_type", std::string);
    VX_ANALYTIC_PARAMETER(GameDeviceCountry, "game_device_country", std::string);
    VX_ANALYTIC_PARAMETER(GameDeviceModel, "game_device_model", std::string);
    VX_ANALYTIC_PARAMETER(GameDeviceOS, "game_device_os", std::string);
    VX_ANALYTIC_PARAMETER(GameDevicePlatform, "game_device_platform", std::string);
    VX_ANALYTIC_PARAMETER(GameDeviceProcessorType, "game_device_processor_type", std::string);
    VX_ANALYTIC_PARAMETER(GameDeviceScreenDPI, "game_device_screen_dpi", float);
    VX_ANALYTIC_PARAMETER(GameDeviceScreenHeight, "game_device_screen_height", int32_t);
    VX_ANALYTIC_PARAMETER(GameDeviceScreenSize, "game_device_screen_size", float);
    VX_ANALYTIC_PARAMETER(GameDeviceScreenWidth, "game_device_screen_width", int32_t);
    // PlatformInfo::SystemMemorySize returns this same int32_t type, in megabytes, so its result
    // fits without a cast.
    VX_ANALYTIC_PARAMETER(GameDeviceSystemMemory, "game_device_system_memory", int32_t);
    VX_ANALYTIC_PARAMETER(GameDeviceType, "game_device_type", std::string);
    VX_ANALYTIC_PARAMETER(GameDeviceVersion, "game_device_version", std::string);
    VX_ANALYTIC_PARAMETER(GameInfoID, "game_info_id", std::string);
    VX_ANALYTIC_PARAMETER(GameItemContext, "game_item_context", std::string);
    VX_ANALYTIC_PARAMETER(GameItemType, "game_item_type", std::string);
    VX_ANALYTIC_PARAMETER(GameItemValue, "game_item_value", int32_t);
    VX_ANALYTIC_PARAMETER(GameLevelContext, "game_level_context", std::string);
    VX_ANALYTIC_PARAMETER(GameLevelID, "game_level_id", std::string);
    VX_ANALYTIC_PARAMETER(GameLevelType, "game_level_type", std::string);
    VX_ANALYTIC_PARAMETER(GameLevelValue, "game_level_value", int32_t);
    VX_ANALYTIC_PARAMETER(GamePlayerID, "game_player_id", std::string);
    VX_ANALYTIC_PARAMETER(GameSegmentId, "game_segment_id", std::string);
    VX_ANALYTIC_PARAMETER(GameStageBalance, "game_stage_balance", int32_t);
    VX_ANALYTIC_PARAMETER(GameStageContext, "game_stage_context", std::string);
    VX_ANALYTIC_PARAMETER(GameStageCount, "game_stage_count", int32_t);
    VX_ANALYTIC_PARAMETER(GameStageDistance, "game_stage_distance", float);
    VX_ANALYTIC_PARAMETER(GameStageDuration, "game_stage_duration", int64_t);
    VX_ANALYTIC_PARAMETER(GameStageEnvObjectCount, "game_stage_env_object_count", int32_t);
    VX_ANALYTIC_PARAMETER(GameStageEnvObjectDamage, "game_stage_env_object_damage", int32_t);
    VX_ANALYTIC_PARAMETER(GameStageEnvObjectHealth, "game_stage_env_object_health", int32_t);
    VX_ANALYTIC_PARAMETER(GameStageEnvObjectID, "game_stage_env_object_id", std::string);
    VX_ANALYTIC_PARAMETER(GameStageEnvObjectType, "game_stage_env_object_type", std::string);
    VX_ANALYTIC_PARAMETER(GameStageID, "game_stage_id", std::string);
    VX_ANALYTIC_PARAMETER(GameStageItem, "game_stage_item", std::string);
    VX_ANALYTIC_PARAMETER(GameStageOutcome, "game_stage_outcome", std::string);
    VX_ANALYTIC_PARAMETER(GameStagePlayerObjectCount, "game_stage_player_object_count", int32_t);
    VX_ANALYTIC_PARAMETER(GameStagePlayerObjectDamage, "game_stage_player_object_damage", int32_t);
    VX_ANALYTIC_PARAMETER(GameStagePlayerObjectHealth, "game_stage_player_object_health", int32_t);
    VX_ANALYTIC_PARAMETER(GameStagePlayerObjectID, "game_stage_player_object_id", std::string);
    VX_ANALYTIC_PARAMETER(GameStagePlayerObjectType, "game_stage_player_object_type", std::string);
    VX_ANALYTIC_PARAMETER(GameStagePosition, "game_stage_position", int32_t);
    VX_ANALYTIC_PARAMETER(GameStageProgression, "game_stage_progression", float);
    VX_ANALYTIC_PARAMETER(GameStageRewardID, "game_stage_reward_id", std::string);
    VX_ANALYTIC_PARAMETER(GameStageRewardType, "game_stage_reward_type", std::string);
    // The only bool in the table; an int 1 is ignored. GetDictValue gives false both for a stored
    // false and for a missing field.
    VX_ANALYTIC_PARAMETER(GameStageRewardUsed, "game_stage_reward_used", bool);
    // GetDictValue gives 0 when no score was written, so a real score of 0 can be told from a
    // missing one only by looking the key up in Fields().
    VX_ANALYTIC_PARAMETER(GameStageScore, "game_stage_score", int32_t);
    VX_ANALYTIC_PARAMETER(GameStageType, "game_stage_type", std::string);
    VX_ANALYTIC_PARAMETER(GameStageValue, "game_stage_value", int32_t);
    VX_ANALYTIC_PARAMETER(GameVendorID, "game_vendor_id", std::string);
    VX_ANALYTIC_PARAMETER(GameMLName, "game_ml_name", std::string);
    // Held as text, so a numeric value must be formatted as a string first or the write is
    // ignored.
    VX_ANALYTIC_PARAMETER(GameMLValue, "game_ml_value", std::string);
    VX_ANALYTIC_PARAMETER(GameMLTreatmentGroup, "game_ml_treatment_group", std::string);
    VX_ANALYTIC_PARAMETER(GameMLQuestion, "game_ml_question", std::string);

#undef VX_ANALYTIC_PARAMETER
};

}  // namespace VXAnalytics::Analytics
