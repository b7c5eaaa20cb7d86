/*
 * Adapts the pipeline's named-event interface to two shared SDK objects. GAProvider turns level
 * progress into a three-part progression event and ad events into design events, while
 * FacebookProvider forwards named events once its SDK reports that it is initialised. Either
 * provider accepts a null SDK and then ignores its events.
 */
#include "analytics/providers/service_providers.h"

namespace VXAnalytics::Analytics
{

GAProvider::GAProvider(std::shared_ptr<GameAnalyticsSdk> sdk) : Provider("GA"), m_sdk(std::move(sdk))
{
    if (m_sdk)
        m_sdk->Initialize();
}

GAProgressionStatus GAProvider::StatusFor(ProgressState progressState)
{
    switch (progressState)
    {
        case ProgressState::COMPLETE:
            return GAProgressionStatus::Complete;
        case ProgressState::FAIL:
            return GAProgressionStatus::Fail;
        // Every state other than COMPLETE and FAIL is reported as a start.
        default:
            return GAProgressionStatus::Start;
    }
}

void GAProvider::SendProgressionEvent(int32_t levelNumber, int32_t stageNumber, ProgressPhase progressPhase,
                                      ProgressState progressState, int32_t score)
{
    if (!m_sdk)
        return;
    // Level 3, stage 2 in the boss phase gives "Level_3", "Stage_2" and "Fight_With_Boss".
    const std::string progression1 = "Level_" + std::to_string(levelNumber);
    const std::string progression2 = "Stage_" + std::to_string(stageNumber);
    const std::string progression3 =
        progressPhase == ProgressPhase::FIGHT_WITH_BOSS ? "Fight_With_Boss" : "Level_Progress";
    Cloud::GaProgressionStatus status = Cloud::GaProgressionStatus::START;
    switch (StatusFor(progressState))
    {
        case GAProgressionStatus::Complete:
            status = Cloud::GaProgressionStatus::COMPLETE;
            break;
        case GAProgressionStatus::Fail:
            status = Cloud::GaProgressionStatus::FAIL;
            break;
        default:
            break;
    }
    // Only -1 means no score; 0 is passed on as a real score. GameAnalyticsSdk still removes it
    // from start events.
    std::optional<int> sentScore;
    if (score != -1)
        sentScore = score;
    m_sdk->NewProgressionEvent(status, progression1, progression2, progression3, sentScore);
}

void GAProvider::LogAdEventInternal(const std::string& eventName)
{
    if (m_sdk)
        m_sdk->NewDesignEvent(eventName);
}

FacebookProvider::FacebookProvider(std::shared_ptr<FacebookSdk> sdk)
    : Provider("Facebook"), m_sdk(std::move(sdk))
{
    if (!m_sdk)
        return;
    // The callback holds a weak pointer so that a pending initialisation does not keep the SDK
    // alive after its owners have released it.
    std::weak_ptr<FacebookSdk> weak = m_sdk;
    m_sdk->Init(
        [weak]
        {
            if (auto facebook = weak.lock(); facebook && facebook->IsInitialized())
                facebook->ActivateApp();
        });
}

void FacebookProvider::LogAdEventInternal(const std::string& eventName)
{
    if (m_sdk && m_sdk->IsInitialized())
        m_sdk->LogAppEvent(eventName, nullptr);
}

void FacebookProvider::LogEventInternal(const std::string& eventName, EventParameters parameters)
{
    // LogAppEvent returns false before anything is sent, so the second, bare attempt below cannot
    // produce a duplicate of the first.
    if (!m_sdk || !m_sdk->IsInitialized())
        return;
    // Keys are text already; a map the service cannot take is sent as the bare event instead.
    if (parameters == nullptr || !m_sdk->LogAppEvent(eventName, parameters))
        m_sdk->LogAppEvent(eventName, nullptr);
}

}  // namespace VXAnalytics::Analytics
