#pragma once
// The named-event providers of the outside services: GAProvider reports level progression (and
// ad events as design events) to GameAnalytics; FacebookProvider reports named events as app
// events. Neither filters event names. Main thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "analytics/pipeline/provider.h"
#include "analytics/providers/service_sdks.h"

namespace VXAnalytics::Analytics
{

// GameAnalytics' progression status.
enum class GAProgressionStatus : int32_t
{
    Undefined = 0,
    Start = 1,
    Complete = 2,
    Fail = 3,
};

class GAProvider final : public Provider
{
public:
    // Takes the SDK (shared) and initialises it.
    explicit GAProvider(std::shared_ptr<GameAnalyticsSdk> sdk);

    void StartSession() override {}
    void FlushSession() override {}
    // "Level_<level>", "Stage_<stage>", "Level_Progress" or "Fight_With_Boss"; a score of -1 means none.
    void SendProgressionEvent(int32_t levelNumber, int32_t stageNumber, ProgressPhase progressPhase,
                              ProgressState progressState, int32_t score) override;
    void LogAdEventInternal(const std::string& eventName) override;
    void LogEventInternal(const std::string& /*eventName*/, EventParameters /*parameters*/) override {}
    void LogErrorEventInternal(const std::string& /*eventName*/,
                               const std::string& /*errorDescription*/) override
    {
    }
    void StartTimedEventInternal(const std::string& /*eventName*/, EventParameters /*parameters*/) override {}
    void StopTimedEventInternal(const std::string& /*eventName*/) override {}
    void ProductPurchasedInternal(double /*price*/, const std::string& /*currencyCode*/,
                                  const std::string& /*productCode*/, const std::string& /*transactionID*/,
                                  const std::string& /*receipt*/) override
    {
    }

    // The status a progression state reports.
    static GAProgressionStatus StatusFor(ProgressState progressState);

private:
    std::shared_ptr<GameAnalyticsSdk> m_sdk;
};

class FacebookProvider final : public Provider
{
public:
    // Takes the SDK (shared) and initialises it; activation follows its completion.
    explicit FacebookProvider(std::shared_ptr<FacebookSdk> sdk);

    void StartSession() override {}
    void FlushSession() override {}
    void LogAdEventInternal(const std::string& eventName) override;
    // Dropped until Facebook is initialised; parameters the service cannot take are left off.
    void LogEventInternal(const std::string& eventName, EventParameters parameters) override;
    void LogErrorEventInternal(const std::string& /*eventName*/,
                               const std::string& /*errorDescription*/) override
    {
    }
    void StartTimedEventInternal(const std::string& /*eventName*/, EventParameters /*parameters*/) override {}
    void StopTimedEventInternal(const std::string& /*eventName*/) override {}
    void ProductPurchasedInternal(double /*price*/, const std::string& /*currencyCode*/,
                                  const std::string& /*productCode*/, const std::string& /*transactionID*/,
                                  const std::string& /*receipt*/) override
    {
    }

private:
    std::shared_ptr<FacebookSdk> m_sdk;
};

}  // namespace VXAnalytics::Analytics
