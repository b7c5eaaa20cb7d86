/*
 * Filters named events by name and passes the survivors to the service-specific hooks of a derived
 * class. The public log and timed-event calls ask CanSendEvent first and return silently when a
 * name is refused, so a derived class need not look at the lists. Purchases go straight to their
 * hook. The lists are consulted afresh on each call, so a changed list takes effect with the next
 * event.
 */
#include "analytics/pipeline/provider.h"

#include <algorithm>

namespace VXAnalytics::Analytics
{

void Provider::SendProgressionEvent(int32_t /*levelNumber*/, int32_t /*stageNumber*/,
                                    ProgressPhase /*progressPhase*/, ProgressState /*progressState*/,
                                    int32_t /*score*/)
{
}

void Provider::SetUserId(const std::string& userId)
{
    m_userId = userId;
}

bool Provider::IsEventOnWhiteList(const std::string& eventName) const
{
    // An absent list answers false here, which is why CanSendEvent tests for presence separately.
    return m_whiteList &&
           std::find(m_whiteList->begin(), m_whiteList->end(), eventName) != m_whiteList->end();
}

bool Provider::IsEventOnBlackList(const std::string& eventName) const
{
    return m_blackList &&
           std::find(m_blackList->begin(), m_blackList->end(), eventName) != m_blackList->end();
}

bool Provider::CanSendEvent(const std::string& eventName) const
{
    // A list that is set but empty still counts: an empty white list refuses every name, while an
    // empty black list refuses none. A name on both lists is refused.
    return (!m_whiteList || IsEventOnWhiteList(eventName)) &&
           (!m_blackList || !IsEventOnBlackList(eventName));
}

void Provider::ClearLists()
{
    m_whiteList.reset();
    m_blackList.reset();
}

void Provider::LogAdEvent(const std::string& eventName)
{
    if (CanSendEvent(eventName))
        LogAdEventInternal(eventName);
}

void Provider::LogEvent(const std::string& eventName, EventParameters parameters)
{
    if (CanSendEvent(eventName))
        LogEventInternal(eventName, parameters);
}

void Provider::LogErrorEvent(const std::string& eventName, const std::string& errorDescription)
{
    if (CanSendEvent(eventName))
        LogErrorEventInternal(eventName, errorDescription);
}

void Provider::StartTimedEvent(const std::string& eventName, EventParameters parameters)
{
    if (CanSendEvent(eventName))
        StartTimedEventInternal(eventName, parameters);
}

void Provider::StopTimedEvent(const std::string& eventName)
{
    // The stop is filtered on its own, so the lists must stay the same between start and stop for
    // both halves to go out.
    if (CanSendEvent(eventName))
        StopTimedEventInternal(eventName);
}

void Provider::ProductPurchased(double price, const std::string& currencyCode, const std::string& productCode,
                                const std::string& transactionID, const std::string& receipt)
{
    ProductPurchasedInternal(price, currencyCode, productCode, transactionID, receipt);
}

void BaseProvider::ProductPurchasedInternal(double /*price*/, const std::string& /*currencyCode*/,
                                            const std::string& /*productCode*/,
                                            const std::string& /*transactionID*/,
                                            const std::string& /*receipt*/)
{
}

void BaseProvider::AppSuspendHasBegun(bool /*suspend*/) {}

}  // namespace VXAnalytics::Analytics
