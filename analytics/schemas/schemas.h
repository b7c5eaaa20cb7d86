#pragma once
// The concrete analytics records: each class fixes its event name and the fields its constructor
// and setters write. Fields not written stay absent. Main thread only.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "analytics/schemas/base_schema.h"

namespace VXAnalytics::Analytics
{

// "app_session": a session start or end.
class SessionSchema : public BaseSchema
{
public:
    enum class State : int32_t
    {
        STARTED = 0,
        ENDED = 1,
    };
    static constexpr const char* EVENT_NAME = "app_session";
    // "app_action_context" = "STARTED" or "ENDED".
    explicit SessionSchema(State state);
};

// "currency_transaction": a change of a currency balance.
class CurrencyTransactionSchema : public ClosedSchema
{
public:
    enum class CurrencyType : int32_t
    {
        SOFT = 0,
        HARD = 1,
    };
    static constexpr const char* EVENT_NAME = "currency_transaction";
    CurrencyTransactionSchema(CurrencyType currencyType, const std::string& currencyCode,
                              int64_t currencyValue, int64_t newBalance, const std::string& description);
    // "hard_currency", "soft_currency" or "soft_currency_" + code.
    static std::string CurrencyTypeText(CurrencyType currencyType, const std::string& currencyCode);
};

// "game_level_progress": a stage started, completed or failed.
class GameLevelProgressSchema : public ClosedSchema
{
public:
    enum class ProgressState : int32_t
    {
        START = 0,
        COMPLETE = 1,
        FAIL = 2,
    };
    static constexpr const char* EVENT_NAME = "game_level_progress";
    // "game_stage_context" is the state's name in lower case.
    GameLevelProgressSchema(int32_t level, int32_t stage, ProgressState progressState);
};

// "progression": an item of the progression systems (upgrades) changed.
class ProgressionSchema : public ClosedSchema
{
public:
    static constexpr const char* EVENT_NAME = "progression";
    explicit ProgressionSchema(const std::string& itemName);
    void SetDescription(const std::string& desc);
    void SetValue(int32_t val);
};

// "player_interaction": the player switched something.
class PlayerInteractionSchema : public BaseSchema
{
public:
    enum class InteractionAction : int32_t
    {
        TOGGLED = 0,
    };
    static constexpr const char* EVENT_NAME = "player_interaction";
    PlayerInteractionSchema(const std::string& systemInteractWith, InteractionAction interactionAction,
                            int32_t value);
};

// "player_popup": a pop-up's life, kept open while it shows.
class PlayerPopupSchema : public OpenSchema
{
public:
    static constexpr const char* EVENT_NAME = "player_popup";
    PlayerPopupSchema();
    explicit PlayerPopupSchema(const std::string& popupType);
    void SetCloseType(const std::string& closeType);
    void SetValue(int32_t val);
};

// "ad_reward_offered": how often a rewarded video was offered, kept open.
class RewardAdOfferedSchema : public OpenSchema
{
public:
    static constexpr const char* EVENT_NAME = "ad_reward_offered";
    RewardAdOfferedSchema();
    // "app_ad_value"; 0 while unset.
    int32_t OfferedCount() const;
    void SetOfferedCount(int32_t count);
};

// "game_over_stats": statistics of one play, kept open.
class GameOverStatsSchema : public OpenSchema
{
public:
    enum class CompletedStatus : int32_t
    {
        SUCCESS = 0,
        FAILED = 1,
        RETRY = 2,
        SKIPPED = 3,
    };
    static constexpr const char* EVENT_NAME = "game_over_stats";
    GameOverStatsSchema();
    // The ids are written only when non-empty.
    GameOverStatsSchema(const std::string& levelID, int32_t levelNumber, const std::string& stageID,
                        int32_t stageNumber);
    void SetCompletedStatus(CompletedStatus status);
    void SetEnvironmentObjectID(const std::string& id);
    void SetPlayerObjectID(const std::string& id);
    int32_t EnvironmentObjectDamage() const;
    void SetEnvironmentObjectDamage(int32_t damage);
    int32_t EnvironmentObjectHealth() const;
    void SetEnvironmentObjectHealthProperty(int32_t health);
    // Writes "game_stage_env_object_damage" (the record vocabulary's historical behaviour).
    void SetEnvironmentObjectHealth(int32_t damage);
    void SetRewardUsed(bool used);
    void SetStageDuration(int64_t duration);
    void SetStageProgress(float progress);
    void SetStageCount(int32_t count);
    void SetDistance(float distance);
    void SetPlayerObjectCount(int32_t count);
    void SetLevelType(const std::string& levelType);
    void SetEnviromentObjectCount(int32_t count);
};

// "player_created": the device description of a new player.
class PlayerCreatedSchema : public ClosedSchema
{
public:
    static constexpr const char* EVENT_NAME = "player_created";
    // Screen facts of the device, in pixels and dots per inch.
    struct Screen
    {
        int32_t width = 0;
        int32_t height = 0;
        float dpi = 0.0f;
    };
    // Diagonals above this many inches are tablets.
    static constexpr float TABLET_MIN_INCHES = 6.75f;

    // With the current screen's facts.
    PlayerCreatedSchema(const std::string& countryCode, const std::vector<std::string>& segmentIDs);
    PlayerCreatedSchema(const std::string& countryCode, const std::vector<std::string>& segmentIDs,
                        Screen screen);
    // sqrt(width^2 + height^2) / dpi in 32-bit floats (infinite for a dpi of 0).
    static float ScreenSizeInches(Screen screen);
};

// "player_notification": the answer to the push-notification prompt.
class PlayerNotificationSchema : public ClosedSchema
{
public:
    enum class PushNotificationAcceptance : int32_t
    {
        ACCEPTED = 0,
        REJECTED = 1,
    };
    static constexpr const char* EVENT_NAME = "player_notification";
    explicit PlayerNotificationSchema(PushNotificationAcceptance acceptance);
};

// "game_item": an item and quantity.
class GameItemSchema : public BaseSchema
{
public:
    static constexpr const char* EVENT_NAME = "game_item";
    GameItemSchema(const std::string& itemID, int32_t quantity, const std::string& context);
};

// "ml_optimise": one answer of an optimisation experiment.
class MLOptimiseSchema : public ClosedSchema
{
public:
    static constexpr const char* EVENT_NAME = "ml_optimise";
    MLOptimiseSchema(const std::string& mlName, const std::string& mlValue, const std::string& mlQuestion,
                     const std::string& mlTreatmentGroup);
};

// Base of the advertisement records: the interaction kind, bid and provider.
class AdSchema : public ClosedSchema
{
public:
    void SetInteractionClicked();
    void SetInteractionShown();
    void SetInteractionClosed();
    void SetInteractionSkipped();
    void SetInteractionFailed();
    void SetInteractionRewarded();
    void SetBidUSD(float bid);
    void SetAdProvider(const std::string& adProvider);

protected:
    using ClosedSchema::ClosedSchema;
};

// "ad_banner".
class AdBannerSchema : public AdSchema
{
public:
    static constexpr const char* EVENT_NAME = "ad_banner";
    explicit AdBannerSchema(const std::string& adMediator);
};

// "ad_interstitial".
class AdInterstitialSchema : public AdSchema
{
public:
    static constexpr const char* EVENT_NAME = "ad_interstitial";
    explicit AdInterstitialSchema(const std::string& mediator);
};

// "ad_reward".
class AdRewardSchema : public AdSchema
{
public:
    static constexpr const char* EVENT_NAME = "ad_reward";
    explicit AdRewardSchema(const std::string& mediator);
};

// "ad_impression": one impression's revenue report; each value is written only when present.
class AdImpressionSchema : public ClosedSchema
{
public:
    static constexpr const char* EVENT_NAME = "ad_impression";
    AdImpressionSchema(const std::string& appVersion, const std::string& adUnitID,
                       const std::string& adUnitName, const std::string& adUnitFormat,
                       const std::string& impressionID, const std::string& currency,
                       std::optional<double> publisherRevenue, const std::string& adGroupID,
                       const std::string& adGroupType, const std::string& adGroupName,
                       std::optional<int32_t> adGroupPriority, const std::string& country,
                       const std::string& precision, const std::string& networkName,
                       const std::string& networkPlacementID, const std::string& jsonRepresentation);
};

}  // namespace VXAnalytics::Analytics
