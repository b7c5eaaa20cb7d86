#pragma once
// Counts offers of a rewarded video in the open "ad_reward_offered" record, at the component's
// first frame and/or each time it is enabled, as its template says.

#include "engine/content/fwd.h"
#include "engine/scene/component.h"

namespace VXAnalytics::Analytics
{

class RewardAdOfferedTrigger : public engine::Component
{
public:
    // Gets or joins the open RewardAdOfferedSchema and raises its OfferedCount by one. Does
    // nothing while analytics is not registered.
    void IncrementCounter();

    void Start() override;
    void OnEnable() override;

    // Content fields m_triggerOnStart, m_triggerOnEnable; binding "IncrementCounter".
    static void Reflect(engine::TypeBuilder<RewardAdOfferedTrigger>& b);

    bool m_triggerOnStart = false;
    bool m_triggerOnEnable = false;
};

}  // namespace VXAnalytics::Analytics
