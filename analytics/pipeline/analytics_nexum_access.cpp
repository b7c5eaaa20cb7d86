#include "analytics/pipeline/analytics_nexum_access.h"

#include "analytics/pipeline/dynamic_type.h"

namespace VXAnalytics::Analytics
{
AnalyticsNexumAccess::AnalyticsNexumAccess(std::shared_ptr<AnalyticsHandler> analyticsHandler,
                                           std::shared_ptr<AnalyticsManager> analyticsManager)
    : m_analyticsHandler(std::move(analyticsHandler)), m_analyticsManager(std::move(analyticsManager))
{
}

void AnalyticsNexumAccess::SendEvent(const std::string& eventName)
{
    m_analyticsHandler->SendEvent(eventName);
}

void AnalyticsNexumAccess::SendEvent(const std::string& eventName, const std::string& paramName,
                                     const VXCore::Utils::Value& paramVal)
{
    m_analyticsHandler->SendEvent(eventName, paramName, paramVal);
}

void AnalyticsNexumAccess::SendEvent(const std::string& eventName,
                                     const std::vector<VXCore::Param>& moreParams)
{
    m_analyticsHandler->SendEvent(eventName, moreParams);
}

// The phase and state are converted by number, so callers must pass the numeric values of the
// ProgressPhase and ProgressState enumerators.
void AnalyticsNexumAccess::SendProgressionEvent(int levelNumber, int stageNumber, int progressPhase,
                                                int progressState, int score)
{
    m_analyticsHandler->SendProgressionEvent(levelNumber, stageNumber,
                                             static_cast<ProgressPhase>(progressPhase),
                                             static_cast<ProgressState>(progressState), score);
}

// Only hands the id to the registered providers. Unlike ChangePlayerID it does not flush, rebuild
// the provider list or start a session.
void AnalyticsNexumAccess::SetPlayerID(const std::string& playerID)
{
    m_analyticsHandler->SetUserId(playerID);
}

void AnalyticsNexumAccess::AddEvent(std::shared_ptr<BaseSchema> baseSchema)
{
    // The manager takes a reference, so null has to be stopped here. AddOpenEvent and
    // AddEventWithKey pass null on, because the manager tests for it.
    if (baseSchema)
        m_analyticsManager->AddInstantEvent(*baseSchema);
}

void AnalyticsNexumAccess::AddOpenEvent(std::shared_ptr<BaseSchema> openSchema)
{
    m_analyticsManager->AddOpenEvent(std::move(openSchema));
}

int AnalyticsNexumAccess::AddEventWithKey(std::shared_ptr<BaseSchema> baseSchema)
{
    return m_analyticsManager->AddOpenEventWithKey(std::move(baseSchema));
}

std::shared_ptr<BaseSchema> AnalyticsNexumAccess::GetOrJoinEvent(
    std::type_index type, const std::function<std::shared_ptr<BaseSchema>()>& create)
{
    return m_analyticsManager->GetOpenOrJoinEvent(type, create);
}

std::shared_ptr<BaseSchema> AnalyticsNexumAccess::GetOrJoinEventWithKey(
    int key, const std::function<std::shared_ptr<BaseSchema>()>& create)
{
    // The facade names no type: the record `create` makes decides it.
    std::shared_ptr<BaseSchema> probe = create ? create() : nullptr;
    // With no record to name a type, this is a plain lookup: it returns whatever is open under the
    // key, or null, and files nothing.
    if (!probe)
        return m_analyticsManager->GetOpenEventWithKey(key);
    const std::type_index type = DynamicType(probe);
    // The lambda hands over the record already made, so `create` runs once per call. If key 5
    // holds the same type, the held record is returned and the probe is discarded; if it holds
    // another type, the probe replaces it.
    return m_analyticsManager->GetOpenOrJoinEventWithKey(key, type, [&probe] { return probe; });
}

void AnalyticsNexumAccess::CloseEvent(std::type_index type)
{
    m_analyticsManager->CloseOpenEvent(type);
}

void AnalyticsNexumAccess::CloseEventWithKey(int key)
{
    m_analyticsManager->CloseOpenEventWithKey(key);
}

}  // namespace VXAnalytics::Analytics
