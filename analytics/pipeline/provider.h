#pragma once
// Base classes of analytics providers: Provider receives named events (one per outside
// analytics service), BaseProvider receives typed records (the data stream). Main thread only;
// providers swallow their own failures.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/utils/value.h"

namespace VXAnalytics::Analytics
{
class BaseSchema;

// Parameters of a named event: a map from parameter name to value, or nullptr for none.
using EventParameters = const VXCore::Utils::Value::Map*;

// Progression phases and states of named progression events.
enum class ProgressPhase : int32_t
{
    LEVEL_PROGRESS = 0,
    FIGHT_WITH_BOSS = 1,
};
enum class ProgressState : int32_t
{
    START = 0,
    COMPLETE = 1,
    FAIL = 2,
};

// A named-event provider with an optional white list and black list of event names.
class Provider
{
public:
    virtual ~Provider() = default;
    Provider(const Provider&) = delete;
    Provider& operator=(const Provider&) = delete;

    virtual void StartSession() = 0;
    virtual void FlushSession() = 0;
    // Level progression; the base ignores it.
    virtual void SendProgressionEvent(int32_t levelNumber, int32_t stageNumber, ProgressPhase progressPhase,
                                      ProgressState progressState, int32_t score);
    virtual void LogAdEventInternal(const std::string& eventName) = 0;
    virtual void LogEventInternal(const std::string& eventName, EventParameters parameters) = 0;
    virtual void LogErrorEventInternal(const std::string& eventName, const std::string& errorDescription) = 0;
    virtual void StartTimedEventInternal(const std::string& eventName, EventParameters parameters) = 0;
    virtual void StopTimedEventInternal(const std::string& eventName) = 0;
    virtual void ProductPurchasedInternal(double price, const std::string& currencyCode,
                                          const std::string& productCode, const std::string& transactionID,
                                          const std::string& receipt) = 0;
    // Stores the id (empty: none).
    virtual void SetUserId(const std::string& userId);

    // "GA", "Facebook", "Debug".
    const std::string& GetName() const { return m_providerName; }
    const std::string& GetUserId() const { return m_userId; }
    // Allowed = (no white list, or it holds the name) and (no black list, or it does not). Exact,
    // case-sensitive comparison.
    bool CanSendEvent(const std::string& eventName) const;
    bool IsEventOnWhiteList(const std::string& eventName) const;
    bool IsEventOnBlackList(const std::string& eventName) const;
    void SetWhiteList(std::vector<std::string> list) { m_whiteList = std::move(list); }
    void SetBlackList(std::vector<std::string> list) { m_blackList = std::move(list); }
    // Both lists back to none.
    void ClearLists();

    // The gated forms: each calls its ...Internal operation only when CanSendEvent(eventName).
    void LogAdEvent(const std::string& eventName);
    void LogEvent(const std::string& eventName, EventParameters parameters);
    void LogErrorEvent(const std::string& eventName, const std::string& errorDescription);
    void StartTimedEvent(const std::string& eventName, EventParameters parameters);
    void StopTimedEvent(const std::string& eventName);
    // Not gated by name.
    void ProductPurchased(double price, const std::string& currencyCode, const std::string& productCode,
                          const std::string& transactionID, const std::string& receipt);

protected:
    explicit Provider(std::string providerName) : m_providerName(std::move(providerName)) {}

    std::string m_providerName;
    std::string m_userId;
    std::optional<std::vector<std::string>> m_whiteList;
    std::optional<std::vector<std::string>> m_blackList;
};

// A typed-record provider.
class BaseProvider
{
public:
    BaseProvider() = default;
    virtual ~BaseProvider() = default;
    BaseProvider(const BaseProvider&) = delete;
    BaseProvider& operator=(const BaseProvider&) = delete;

    virtual void StartSession() = 0;
    virtual void FlushSession() = 0;
    virtual void LogEventInternal(BaseSchema& baseSchema) = 0;
    // The base ignores purchases.
    virtual void ProductPurchasedInternal(double price, const std::string& currencyCode,
                                          const std::string& productCode, const std::string& transactionID,
                                          const std::string& receipt);
    // True between a suspend notification and the next resume; the base ignores it.
    virtual void AppSuspendHasBegun(bool suspend);

    void LogEvent(BaseSchema& baseSchema) { LogEventInternal(baseSchema); }
    void ProductPurchased(double price, const std::string& currencyCode, const std::string& productCode,
                          const std::string& transactionID, const std::string& receipt)
    {
        ProductPurchasedInternal(price, currencyCode, productCode, transactionID, receipt);
    }
};

}  // namespace VXAnalytics::Analytics
