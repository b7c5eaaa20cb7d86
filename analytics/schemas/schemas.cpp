/*
 * Turns typed arguments into the named fields of the analytics records. Constructors hand the
 * event name to their base and then write fields through SetDictValue, where the template argument
 * picks the field; setters on some records add further fields later. Enum values become fixed
 * texts here, so those texts are part of what the reports contain. Several records reuse the same
 * general fields, so a field's meaning depends on the event name beside it. The player-created
 * record also gathers device facts from PlatformInfo and the engine.
 */
#include "analytics/schemas/schemas.h"

#include <cmath>

#include "analytics/schemas/platform_info.h"
#include "engine/input/input.h"
#include "engine/platform/application.h"

namespace VXAnalytics::Analytics
{
namespace
{
using Types = AnalyticParameterTypes;
}

SessionSchema::SessionSchema(State state) : BaseSchema(EVENT_NAME)
{
    // Only ENDED is tested, so every other value is reported as a start.
    SetDictValue<Types::AppActionContext>(std::string(state == State::ENDED ? "ENDED" : "STARTED"));
}

CurrencyTransactionSchema::CurrencyTransactionSchema(CurrencyType currencyType,
                                                     const std::string& currencyCode, int64_t currencyValue,
                                                     int64_t newBalance, const std::string& description)
    : ClosedSchema(EVENT_NAME)
{
    SetDictValue<Types::GameCurrencyType>(CurrencyTypeText(currencyType, currencyCode));
    // Both amounts are written as passed. The balance is not worked out from the adjustment, so
    // the caller must pass the balance that holds after the change.
    SetDictValue<Types::GameCurrencyAdjustment>(currencyValue);
    SetDictValue<Types::GameCurrencyBalance>(newBalance);
    SetDictValue<Types::GameCurrencyContext>(description);
}

std::string CurrencyTransactionSchema::CurrencyTypeText(CurrencyType currencyType,
                                                        const std::string& currencyCode)
{
    // Hard currency ignores the code. For SOFT, "gems" gives "soft_currency_gems", while an empty
    // code gives plain "soft_currency" with no trailing underscore.
    if (currencyType == CurrencyType::HARD)
        return "hard_currency";
    return currencyCode.empty() ? std::string("soft_currency") : "soft_currency_" + currencyCode;
}

GameLevelProgressSchema::GameLevelProgressSchema(int32_t level, int32_t stage, ProgressState progressState)
    : ClosedSchema(EVENT_NAME)
{
    SetDictValue<Types::GameLevelValue>(level);
    SetDictValue<Types::GameStageValue>(stage);
    // START is the fallback: a value that is neither COMPLETE nor FAIL also yields "start".
    const char* context = progressState == ProgressState::COMPLETE ? "complete"
                          : progressState == ProgressState::FAIL   ? "fail"
                                                                   : "start";
    SetDictValue<Types::GameStageContext>(std::string(context));
}

ProgressionSchema::ProgressionSchema(const std::string& itemName) : ClosedSchema(EVENT_NAME)
{
    // The item name fills the action type; context and value stay absent until SetDescription and
    // SetValue are called.
    SetDictValue<Types::AppActionType>(itemName);
}

void ProgressionSchema::SetDescription(const std::string& desc)
{
    SetDictValue<Types::AppActionContext>(desc);
}

void ProgressionSchema::SetValue(int32_t val)
{
    SetDictValue<Types::AppActionValue>(val);
}

PlayerInteractionSchema::PlayerInteractionSchema(const std::string& systemInteractWith,
                                                 InteractionAction /*interactionAction*/, int32_t value)
    : BaseSchema(EVENT_NAME)
{
    // Here the context field names the system touched, whereas ProgressionSchema uses the same
    // field for a description.
    SetDictValue<Types::AppActionContext>(systemInteractWith);
    // TOGGLED is the action's only value.
    SetDictValue<Types::AppActionType>(std::string("TOGGLED"));
    SetDictValue<Types::AppActionValue>(value);
}

PlayerPopupSchema::PlayerPopupSchema() : OpenSchema(EVENT_NAME) {}

PlayerPopupSchema::PlayerPopupSchema(const std::string& popupType) : OpenSchema(EVENT_NAME)
{
    // Written even when empty, unlike the default constructor, which leaves the field absent.
    SetDictValue<Types::AppActionType>(popupType);
}

void PlayerPopupSchema::SetCloseType(const std::string& closeType)
{
    // The closing reason has its own field, so the pop-up type set at construction survives.
    SetDictValue<Types::AppActionContext>(closeType);
}

void PlayerPopupSchema::SetValue(int32_t val)
{
    SetDictValue<Types::AppActionValue>(val);
}

RewardAdOfferedSchema::RewardAdOfferedSchema() : OpenSchema(EVENT_NAME) {}

int32_t RewardAdOfferedSchema::OfferedCount() const
{
    // Reads back as int32_t, the type SetOfferedCount writes; keep the two in step.
    return GetDictValue<Types::AppAdValue, int32_t>();
}

void RewardAdOfferedSchema::SetOfferedCount(int32_t count)
{
    // Stores a total, not an increment. A caller that counts must add to OfferedCount() first, as
    // RewardAdOfferedTrigger does.
    SetDictValue<Types::AppAdValue>(count);
}

GameOverStatsSchema::GameOverStatsSchema() : OpenSchema(EVENT_NAME) {}

GameOverStatsSchema::GameOverStatsSchema(const std::string& levelID, int32_t levelNumber,
                                         const std::string& stageID, int32_t stageNumber)
    : OpenSchema(EVENT_NAME)
{
    if (!levelID.empty())
        SetDictValue<Types::GameLevelID>(levelID);
    if (!stageID.empty())
        SetDictValue<Types::GameStageID>(stageID);
    // The numbers are written unconditionally, so a level or stage of 0 appears in the record
    // while an empty id does not.
    SetDictValue<Types::GameLevelValue>(levelNumber);
    SetDictValue<Types::GameStageValue>(stageNumber);
}

void GameOverStatsSchema::SetCompletedStatus(CompletedStatus status)
{
    // Indexed by the enum's numeric value, so the order must follow CompletedStatus: RETRY is 2
    // and picks "retry".
    static constexpr const char* NAMES[] = {"success", "failed", "retry", "skipped"};
    const auto index = static_cast<int32_t>(status);
    // A status outside 0 to 3 writes nothing and leaves an earlier outcome in place. A new
    // enumerator needs both a name in the table and a higher bound here.
    if (index >= 0 && index < 4)
        SetDictValue<Types::GameStageOutcome>(std::string(NAMES[index]));
}

void GameOverStatsSchema::SetEnvironmentObjectID(const std::string& id)
{
    SetDictValue<Types::GameStageEnvObjectID>(id);
}

void GameOverStatsSchema::SetPlayerObjectID(const std::string& id)
{
    SetDictValue<Types::GameStagePlayerObjectID>(id);
}

int32_t GameOverStatsSchema::EnvironmentObjectDamage() const
{
    return GetDictValue<Types::GameStageEnvObjectDamage, int32_t>();
}

void GameOverStatsSchema::SetEnvironmentObjectDamage(int32_t damage)
{
    SetDictValue<Types::GameStageEnvObjectDamage>(damage);
}

int32_t GameOverStatsSchema::EnvironmentObjectHealth() const
{
    return GetDictValue<Types::GameStageEnvObjectHealth, int32_t>();
}

// The counterpart of EnvironmentObjectHealth(): both use the health field.
void GameOverStatsSchema::SetEnvironmentObjectHealthProperty(int32_t health)
{
    SetDictValue<Types::GameStageEnvObjectHealth>(health);
}

void GameOverStatsSchema::SetEnvironmentObjectHealth(int32_t damage)
{
    SetDictValue<Types::GameStageEnvObjectDamage>(damage);
}

void GameOverStatsSchema::SetRewardUsed(bool used)
{
    SetDictValue<Types::GameStageRewardUsed>(used);
}

void GameOverStatsSchema::SetStageDuration(int64_t duration)
{
    SetDictValue<Types::GameStageDuration>(duration);
}

void GameOverStatsSchema::SetStageProgress(float progress)
{
    // Pass a finite number: nothing is filtered here, and infinity has no JSON text.
    SetDictValue<Types::GameStageProgression>(progress);
}

void GameOverStatsSchema::SetStageCount(int32_t count)
{
    SetDictValue<Types::GameStageCount>(count);
}

void GameOverStatsSchema::SetDistance(float distance)
{
    SetDictValue<Types::GameStageDistance>(distance);
}

void GameOverStatsSchema::SetPlayerObjectCount(int32_t count)
{
    SetDictValue<Types::GameStagePlayerObjectCount>(count);
}

void GameOverStatsSchema::SetLevelType(const std::string& levelType)
{
    SetDictValue<Types::GameLevelType>(levelType);
}

void GameOverStatsSchema::SetEnviromentObjectCount(int32_t count)
{
    SetDictValue<Types::GameStageEnvObjectCount>(count);
}

// Samples the screen at the moment of construction and delegates, so the other constructor can
// build the same record from given dimensions.
PlayerCreatedSchema::PlayerCreatedSchema(const std::string& countryCode,
                                         const std::vector<std::string>& segmentIDs)
    : PlayerCreatedSchema(countryCode, segmentIDs,
                          Screen{engine::Screen::width(), engine::Screen::height(), engine::Screen::dpi()})
{
}

PlayerCreatedSchema::PlayerCreatedSchema(const std::string& countryCode,
                                         const std::vector<std::string>& segmentIDs, Screen screen)
    : ClosedSchema(EVENT_NAME)
{
    // A fixed text, not a platform query.
    SetDictValue<Types::GameDevicePlatform>(std::string("android"));
    SetDictValue<Types::GameDeviceVersion>(engine::Application::version());
    SetDictValue<Types::GameDeviceModel>(PlatformInfo::DeviceModel());
    SetDictValue<Types::GameDeviceOS>(PlatformInfo::OperatingSystem());
    SetDictValue<Types::GameDeviceScreenDPI>(screen.dpi);
    SetDictValue<Types::GameDeviceScreenHeight>(screen.height);
    SetDictValue<Types::GameDeviceScreenWidth>(screen.width);
    SetDictValue<Types::GameDeviceSystemMemory>(PlatformInfo::SystemMemorySize());
    SetDictValue<Types::GameDeviceProcessorType>(PlatformInfo::ProcessorType());
    SetDictValue<Types::GameDeviceCountry>(countryCode);
    std::string segments;
    // Joins the ids with commas and no trailing one: "a" and "b" give "a,b". An empty list gives
    // an empty text, which is still written. Ids are not escaped, so a comma inside one reads as a
    // separator.
    for (std::size_t i = 0; i < segmentIDs.size(); ++i)
    {
        if (i > 0)
            segments.push_back(',');
        segments += segmentIDs[i];
    }
    SetDictValue<Types::GameSegmentId>(segments);
    const float size = ScreenSizeInches(screen);
    // An infinite size (no dpi) has no JSON text and would make the whole record unsendable, so
    // only the device type reports it.
    if (std::isfinite(size))
        SetDictValue<Types::GameDeviceScreenSize>(size);
    // Exactly 6.75 inches is still MOBILE. A dpi of 0 makes the size infinite, which compares
    // greater, so such a device is reported as TABLET with no size field.
    SetDictValue<Types::GameDeviceType>(std::string(size > TABLET_MIN_INCHES ? "TABLET" : "MOBILE"));
}

float PlayerCreatedSchema::ScreenSizeInches(Screen screen)
{
    // Converting before squaring avoids int32_t overflow, which would start at a side of 46341
    // pixels. For 1600 x 2560 at 320 dpi the diagonal is about 3018.9 pixels, or 9.43 inches,
    // hence a tablet.
    const float width = static_cast<float>(screen.width);
    const float height = static_cast<float>(screen.height);
    const float diagonal = std::sqrt(width * width + height * height);
    // Tested explicitly so that a 0 x 0 screen with no dpi also gives infinity; dividing 0 by 0
    // would give NaN, which compares false and would turn the device type into MOBILE.
    if (screen.dpi == 0.0f)
        return INFINITY;
    return diagonal / screen.dpi;
}

PlayerNotificationSchema::PlayerNotificationSchema(PushNotificationAcceptance acceptance)
    : ClosedSchema(EVENT_NAME)
{
    // Anything other than REJECTED is reported as accepted.
    SetDictValue<Types::AppActionContext>(
        std::string(acceptance == PushNotificationAcceptance::REJECTED ? "rejected" : "accepted"));
}

GameItemSchema::GameItemSchema(const std::string& itemID, int32_t quantity, const std::string& context)
    : BaseSchema(EVENT_NAME)
{
    // The item id goes to the type field and the quantity to the value field; an empty context is
    // written too.
    SetDictValue<Types::GameItemContext>(context);
    SetDictValue<Types::GameItemType>(itemID);
    SetDictValue<Types::GameItemValue>(quantity);
}

MLOptimiseSchema::MLOptimiseSchema(const std::string& mlName, const std::string& mlValue,
                                   const std::string& mlQuestion, const std::string& mlTreatmentGroup)
    : ClosedSchema(EVENT_NAME)
{
    // All four texts are written even when empty, unlike the ones in AdImpressionSchema.
    SetDictValue<Types::GameMLName>(mlName);
    SetDictValue<Types::GameMLValue>(mlValue);
    SetDictValue<Types::GameMLQuestion>(mlQuestion);
    SetDictValue<Types::GameMLTreatmentGroup>(mlTreatmentGroup);
}

// The six interaction setters share one field, so a record carries a single interaction and the
// last call decides it. Without a call the field is absent.
void AdSchema::SetInteractionClicked()
{
    SetDictValue<Types::AppAdType>(std::string("clicked"));
}
void AdSchema::SetInteractionShown()
{
    SetDictValue<Types::AppAdType>(std::string("shown"));
}
void AdSchema::SetInteractionClosed()
{
    SetDictValue<Types::AppAdType>(std::string("closed"));
}
void AdSchema::SetInteractionSkipped()
{
    SetDictValue<Types::AppAdType>(std::string("skipped"));
}
void AdSchema::SetInteractionFailed()
{
    SetDictValue<Types::AppAdType>(std::string("failed"));
}
void AdSchema::SetInteractionRewarded()
{
    SetDictValue<Types::AppAdType>(std::string("rewarded"));
}
// Bid and provider have fields of their own and can be set in any order relative to the
// interaction.
void AdSchema::SetBidUSD(float bid)
{
    SetDictValue<Types::AppAdBid>(bid);
}
void AdSchema::SetAdProvider(const std::string& adProvider)
{
    SetDictValue<Types::AppAdProvider>(adProvider);
}

// The mediator goes to the context field, apart from the provider that SetAdProvider writes. The
// banner, interstitial and reward records fill it alike and differ in event name.
AdBannerSchema::AdBannerSchema(const std::string& adMediator) : AdSchema(EVENT_NAME)
{
    SetDictValue<Types::AppAdContext>(adMediator);
}

AdInterstitialSchema::AdInterstitialSchema(const std::string& mediator) : AdSchema(EVENT_NAME)
{
    SetDictValue<Types::AppAdContext>(mediator);
}

AdRewardSchema::AdRewardSchema(const std::string& mediator) : AdSchema(EVENT_NAME)
{
    SetDictValue<Types::AppAdContext>(mediator);
}

AdImpressionSchema::AdImpressionSchema(const std::string& appVersion, const std::string& adUnitID,
                                       const std::string& adUnitName, const std::string& adUnitFormat,
                                       const std::string& impressionID, const std::string& currency,
                                       std::optional<double> publisherRevenue, const std::string& adGroupID,
                                       const std::string& adGroupType, const std::string& adGroupName,
                                       std::optional<int32_t> adGroupPriority, const std::string& country,
                                       const std::string& precision, const std::string& networkName,
                                       const std::string& networkPlacementID,
                                       const std::string& jsonRepresentation)
    : ClosedSchema(EVENT_NAME)
{
    // The field type P appears in no argument and cannot be deduced, so the calls below must name
    // it through operator(). An empty text counts as absent and writes no field.
    auto text = [this]<class P>(const std::string& value)
    {
        if (!value.empty())
            SetDictValue<P>(value);
    };
    text.operator()<Types::AppAdVersion>(appVersion);
    text.operator()<Types::AppAdUnitID>(adUnitID);
    text.operator()<Types::AppAdUnitName>(adUnitName);
    text.operator()<Types::AppAdUnitFormat>(adUnitFormat);
    text.operator()<Types::AppAdImpressionID>(impressionID);
    text.operator()<Types::AppAdCurrency>(currency);
    // Tests presence, not the amount, so a revenue of 0.0 is still reported; the priority below
    // works the same way.
    if (publisherRevenue)
        SetDictValue<Types::AppAdPublisherRevenue>(*publisherRevenue);
    text.operator()<Types::AppAdGroupID>(adGroupID);
    text.operator()<Types::AppAdGroupType>(adGroupType);
    text.operator()<Types::AppAdGroupName>(adGroupName);
    if (adGroupPriority)
        SetDictValue<Types::AppAdGroupPriority>(*adGroupPriority);
    text.operator()<Types::AppAdCountry>(country);
    text.operator()<Types::AppAdPrecision>(precision);
    text.operator()<Types::AppAdNetworkName>(networkName);
    text.operator()<Types::AppAdNetworkPlacementID>(networkPlacementID);
    // The JSON is stored as one text value and is not unpacked into separate fields.
    text.operator()<Types::AppAdMopubJson>(jsonRepresentation);
}

}  // namespace VXAnalytics::Analytics
