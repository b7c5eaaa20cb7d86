#pragma once
// The named-event front end: fans every event out to its providers (one per outside service,
// plus the on-screen debug provider), in registration order. A plain object created by the
// start-up; main thread only. Providers are shared so that tests and the start-up can keep them.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "analytics/pipeline/provider.h"
#include "core/services/service_access.h"
#include "core/utils/value.h"

namespace VXAnalytics::Analytics
{

class AnalyticsHandler
{
public:
    // One named parameter (name, value).
    using Param = VXCore::Param;
    using ProgressPhase = Analytics::ProgressPhase;
    using ProgressState = Analytics::ProgressState;
    // Makes the outside-service providers that Initialize registers before the debug provider
    // (the GameAnalytics provider, then the Facebook provider).
    using ServiceProviderFactory = std::function<std::vector<std::shared_ptr<Provider>>()>;

    // `serviceProviders` may be empty: then only the debug provider is registered.
    explicit AnalyticsHandler(ServiceProviderFactory serviceProviders = {});

    // Flushes and forgets the registered providers, registers new ones (services, then debug),
    // sets the user id and starts a session.
    void Initialize(const std::string& userId);
    // Same as Initialize.
    void ChangePlayerID(const std::string& userId);
    // Appends a provider (no duplicate test).
    void RegisterProvider(std::shared_ptr<Provider> provider);
    void SetUserId(const std::string& userId);
    void StartSession();
    void FlushSession();
    void DoOnApplicationQuit();
    // Flushes when paused; nothing on resume.
    void DoOnApplicationPause(bool paused);
    void EnableEvents(bool enabled) { s_enabled = enabled; }
    bool EventsEnabled() const { return s_enabled; }

    void SendEvent(const std::string& eventName);
    // One parameter, its value passed through Filter.
    void SendEvent(const std::string& eventName, const std::string& paramName,
                   const VXCore::Utils::Value& paramVal);
    // Parameters in order, each value passed through Filter. A repeated or empty name drops the event.
    void SendEvent(const std::string& eventName, const std::vector<Param>& moreParams);
    // To every accepting provider, parameters untouched (when events are enabled).
    void LogEvent(const std::string& eventName, EventParameters parameters);
    void SendAdEvent(const std::string& eventName) { LogAdEvent(eventName); }
    void LogAdEvent(const std::string& eventName);
    void LogErrorEvent(const std::string& eventName, const std::string& description);
    void StartTimeEvent(const std::string& eventName, EventParameters parameters);
    // Reaches accepting providers even while events are disabled; parameters are not passed on.
    void StopTimedEvent(const std::string& eventName, EventParameters parameters);
    // To every provider, no name filter (when events are enabled).
    void SendProgressionEvent(int32_t levelNumber, int32_t stageNumber, ProgressPhase progressPhase,
                              ProgressState progressState, int32_t score);
    void SendProductPurchased(double price, const std::string& currencyCode, const std::string& productCode,
                              const std::string& transactionID, const std::string& receipt)
    {
        ProductPurchased(price, currencyCode, productCode, transactionID, receipt);
    }
    void ProductPurchased(double price, const std::string& currencyCode, const std::string& productCode,
                          const std::string& transactionID, const std::string& receipt);
    // Clears every provider's white and black list.
    void SetSampling();

    // True when `providers` holds a string equal to `provider`.
    static bool DoesListContainsProvider(const std::vector<std::string>& providers,
                                         const std::string& provider);
    // A string value with every '/', '-' and ' ' replaced by '_'; any other value unchanged.
    static VXCore::Utils::Value Filter(const VXCore::Utils::Value& param);

    // The registered providers, in order.
    const std::vector<std::shared_ptr<Provider>>& Providers() const { return s_providersList; }

private:
    ServiceProviderFactory m_serviceProviders;
    // Instance fields despite the prefix: the names are the vocabulary's.
    std::vector<std::shared_ptr<Provider>> s_providersList;
    bool s_enabled = true;
};

}  // namespace VXAnalytics::Analytics
