/*
 * Adds one to the offer count of the open record whenever Start, OnEnable or a content binding
 * reaches IncrementCounter.
 */
#include "analytics/schemas/reward_ad_offered_trigger.h"

#include <memory>
#include <typeindex>

#include "analytics/schemas/schemas.h"
#include "core/services/nexum.h"
#include "engine/content/type_registry.h"

namespace VXAnalytics::Analytics
{

void RewardAdOfferedTrigger::IncrementCounter()
{
    VXCore::AnalyticsAccess* analytics = VXCore::Nexum::Analytics();
    if (analytics == nullptr)
        return;
    auto open = analytics->GetOrJoinEvent(typeid(RewardAdOfferedSchema),
                                          [] { return std::make_shared<RewardAdOfferedSchema>(); });
    // A null record and one of another type both give null here and are skipped. An unset count
    // reads 0, so the first offer stores 1.
    if (auto* record = dynamic_cast<RewardAdOfferedSchema*>(open.get()))
        record->SetOfferedCount(record->OfferedCount() + 1);
}

void RewardAdOfferedTrigger::Start()
{
    if (m_triggerOnStart)
        IncrementCounter();
}

void RewardAdOfferedTrigger::OnEnable()
{
    // With both switches on, one enable plus the start counts two offers.
    if (m_triggerOnEnable)
        IncrementCounter();
}

void RewardAdOfferedTrigger::Reflect(engine::TypeBuilder<RewardAdOfferedTrigger>& b)
{
    b.Field("m_triggerOnStart", &RewardAdOfferedTrigger::m_triggerOnStart)
        .Field("m_triggerOnEnable", &RewardAdOfferedTrigger::m_triggerOnEnable)
        .Binding("IncrementCounter", &RewardAdOfferedTrigger::IncrementCounter);
}

}  // namespace VXAnalytics::Analytics
