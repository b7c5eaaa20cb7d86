/*
 * Declares the adapter that lets code knowing only VXCore::AnalyticsAccess reach both analytics
 * pipelines. Named events and typed records stay separate behind it: a call goes to one target,
 * and nothing is copied from one pipeline to the other.
 */
#pragma once
// What Nexum::Analytics() answers: forwards named events to the front end and typed records to
// the record manager. Holds both by shared ownership so that the facade never outlives them.
// Main thread only.

#include <memory>

#include "analytics/pipeline/analytics_handler.h"
#include "analytics/pipeline/analytics_manager.h"
#include "core/services/service_access.h"

namespace VXAnalytics::Analytics
{

class AnalyticsNexumAccess final : public VXCore::AnalyticsAccess
{
public:
    // Both pointers must be non-null, since the forwarding methods and the accessors below
    // dereference them without a test.
    AnalyticsNexumAccess(std::shared_ptr<AnalyticsHandler> analyticsHandler,
                         std::shared_ptr<AnalyticsManager> analyticsManager);

    void SendEvent(const std::string& eventName) override;
    void SendEvent(const std::string& eventName, const std::string& paramName,
                   const VXCore::Utils::Value& paramVal) override;
    void SendEvent(const std::string& eventName, const std::vector<VXCore::Param>& moreParams) override;
    void SendProgressionEvent(int levelNumber, int stageNumber, int progressPhase, int progressState,
                              int score) override;
    void SetPlayerID(const std::string& playerID) override;
    void AddEvent(std::shared_ptr<BaseSchema> baseSchema) override;
    void AddOpenEvent(std::shared_ptr<BaseSchema> openSchema) override;
    // Returns the key to pass to CloseEventWithKey later, or -1 when nothing was filed.
    int AddEventWithKey(std::shared_ptr<BaseSchema> baseSchema) override;
    std::shared_ptr<BaseSchema> GetOrJoinEvent(
        std::type_index type, const std::function<std::shared_ptr<BaseSchema>()>& create) override;
    // `create` runs on every call, even when a record is already open under the key, so it should
    // have no side effects beyond making the record.
    std::shared_ptr<BaseSchema> GetOrJoinEventWithKey(
        int key, const std::function<std::shared_ptr<BaseSchema>()>& create) override;
    void CloseEvent(std::type_index type) override;
    void CloseEventWithKey(int key) override;

    // The reference stays valid only while this object or another owner keeps the handler alive;
    // the same holds for Manager.
    AnalyticsHandler& Handler() const { return *m_analyticsHandler; }
    AnalyticsManager& Manager() const { return *m_analyticsManager; }

private:
    std::shared_ptr<AnalyticsHandler> m_analyticsHandler;
    std::shared_ptr<AnalyticsManager> m_analyticsManager;
};

}  // namespace VXAnalytics::Analytics
