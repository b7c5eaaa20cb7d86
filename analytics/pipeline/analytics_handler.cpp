/*
 * Delivers named events by looping over the provider list and calling one method on each entry.
 * The SendEvent overloads shape the parameters and end in LogEvent, while ad, error, timed,
 * progression and purchase events have loops of their own. Sending is gated by s_enabled, except
 * for StopTimedEvent, and an event that carries a name must also pass each provider's
 * CanSendEvent. Session calls and the user id ignore that switch. Until Initialize or
 * RegisterProvider fills the list, calls reach nobody.
 */
#include "analytics/pipeline/analytics_handler.h"

#include <algorithm>

#include "analytics/pipeline/analytic_debug_provider.h"

namespace VXAnalytics::Analytics
{
using VXCore::Utils::Value;

AnalyticsHandler::AnalyticsHandler(ServiceProviderFactory serviceProviders)
    : m_serviceProviders(std::move(serviceProviders))
{
}

// Can run repeatedly: the list is rebuilt from the factory, so a provider added through
// RegisterProvider alone is dropped and has to be added again afterwards.
void AnalyticsHandler::Initialize(const std::string& userId)
{
    // Flush before clearing, because clearing may release the last reference to a provider, after
    // which it can no longer be flushed. On a first run the list is normally empty and the loop
    // does nothing.
    for (const auto& provider : s_providersList)
        provider->FlushSession();
    s_providersList.clear();
    // Calling an empty std::function throws std::bad_function_call, hence the test.
    if (m_serviceProviders)
        for (auto& provider : m_serviceProviders())
            if (provider)
                RegisterProvider(std::move(provider));
    RegisterProvider(std::make_shared<AnalyticDebugProvider>());
    // The id goes out before the session starts, so StartSession runs on providers that were
    // already given it. Both calls need the complete list and therefore follow the last
    // registration.
    SetUserId(userId);
    StartSession();
}

void AnalyticsHandler::ChangePlayerID(const std::string& userId)
{
    Initialize(userId);
}

void AnalyticsHandler::RegisterProvider(std::shared_ptr<Provider> provider)
{
    if (provider)
        s_providersList.push_back(std::move(provider));
}

// Reaches the providers registered at this moment. The id is not stored here, so one registered
// later does not receive it.
void AnalyticsHandler::SetUserId(const std::string& userId)
{
    for (const auto& provider : s_providersList)
        provider->SetUserId(userId);
}

void AnalyticsHandler::StartSession()
{
    for (const auto& provider : s_providersList)
        provider->StartSession();
}

void AnalyticsHandler::FlushSession()
{
    for (const auto& provider : s_providersList)
        provider->FlushSession();
}

void AnalyticsHandler::DoOnApplicationQuit()
{
    FlushSession();
}

void AnalyticsHandler::DoOnApplicationPause(bool paused)
{
    if (paused)
        FlushSession();
}

void AnalyticsHandler::SendEvent(const std::string& eventName)
{
    // A null pointer stands for no parameters, whereas the list overload passes a pointer to an
    // empty map when its list is empty.
    LogEvent(eventName, nullptr);
}

void AnalyticsHandler::SendEvent(const std::string& eventName, const std::string& paramName,
                                 const Value& paramVal)
{
    // The map lives in this stack frame and providers get its address, so the pointer is valid
    // only until LogEvent returns. The parameter name goes out unfiltered.
    Value::Map parameters;
    parameters.Set(paramName, Filter(paramVal));
    LogEvent(eventName, &parameters);
}

// Builds the whole map before sending, so a bad name found late still sends nothing: with the
// names a, b, a the third one returns and no provider sees the first two.
void AnalyticsHandler::SendEvent(const std::string& eventName, const std::vector<Param>& moreParams)
{
    Value::Map parameters;
    parameters.Reserve(moreParams.size());
    for (const Param& param : moreParams)
    {
        // A name that cannot be a map key drops the whole event rather than a silently merged one.
        if (param.name.empty() || parameters.Contains(param.name))
            return;
        parameters.Set(param.name, Filter(param.value));
    }
    LogEvent(eventName, &parameters);
}

void AnalyticsHandler::LogEvent(const std::string& eventName, EventParameters parameters)
{
    if (!s_enabled)
        return;
    for (const auto& provider : s_providersList)
        if (provider->CanSendEvent(eventName))
            provider->LogEventInternal(eventName, parameters);
}

void AnalyticsHandler::LogAdEvent(const std::string& eventName)
{
    if (!s_enabled)
        return;
    for (const auto& provider : s_providersList)
        if (provider->CanSendEvent(eventName))
            provider->LogAdEventInternal(eventName);
}

void AnalyticsHandler::LogErrorEvent(const std::string& eventName, const std::string& description)
{
    if (!s_enabled)
        return;
    for (const auto& provider : s_providersList)
        if (provider->CanSendEvent(eventName))
            provider->LogErrorEventInternal(eventName, description);
}

void AnalyticsHandler::StartTimeEvent(const std::string& eventName, EventParameters parameters)
{
    if (!s_enabled)
        return;
    for (const auto& provider : s_providersList)
        if (provider->CanSendEvent(eventName))
            provider->StartTimedEventInternal(eventName, parameters);
}

void AnalyticsHandler::StopTimedEvent(const std::string& eventName, EventParameters /*parameters*/)
{
    // A timed event that was started must be able to stop even after events were switched off.
    for (const auto& provider : s_providersList)
        if (provider->CanSendEvent(eventName))
            provider->StopTimedEventInternal(eventName);
}

// There is no event name to hand to CanSendEvent, so the enabled switch is the only gate.
void AnalyticsHandler::SendProgressionEvent(int32_t levelNumber, int32_t stageNumber,
                                            ProgressPhase progressPhase, ProgressState progressState,
                                            int32_t score)
{
    if (!s_enabled)
        return;
    for (const auto& provider : s_providersList)
        provider->SendProgressionEvent(levelNumber, stageNumber, progressPhase, progressState, score);
}

void AnalyticsHandler::ProductPurchased(double price, const std::string& currencyCode,
                                        const std::string& productCode, const std::string& transactionID,
                                        const std::string& receipt)
{
    if (!s_enabled)
        return;
    for (const auto& provider : s_providersList)
        provider->ProductPurchasedInternal(price, currencyCode, productCode, transactionID, receipt);
}

void AnalyticsHandler::SetSampling()
{
    for (const auto& provider : s_providersList)
        provider->ClearLists();
}

bool AnalyticsHandler::DoesListContainsProvider(const std::vector<std::string>& providers,
                                                const std::string& provider)
{
    return std::find(providers.begin(), providers.end(), provider) != providers.end();
}

// Works on a copy and leaves the caller's value alone. For example "level-1/boss a" becomes
// "level_1_boss_a". Different inputs can end up equal: "a-b" and "a b" both give "a_b".
Value AnalyticsHandler::Filter(const Value& param)
{
    const std::string* text = param.AsString();
    if (text == nullptr)
        return param;
    std::string filtered = *text;
    std::replace(filtered.begin(), filtered.end(), '/', '_');
    std::replace(filtered.begin(), filtered.end(), '-', '_');
    std::replace(filtered.begin(), filtered.end(), ' ', '_');
    return Value(std::move(filtered));
}

}  // namespace VXAnalytics::Analytics
