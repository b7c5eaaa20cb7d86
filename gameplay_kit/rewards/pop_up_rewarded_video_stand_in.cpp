/*
 * Runs a countdown in a routine and hands out the reward callback at its end. Play stores the
 * callback and starts the routine; m_onEarned stays set while the countdown runs, which is what
 * IsPlaying reads. Finishing and cancelling both empty it, but finishing alone calls it.
 */
#include "gameplay_kit/rewards/pop_up_rewarded_video_stand_in.h"

#include <cmath>

namespace VXGameplay
{
void PopUpRewardedVideoStandIn::Reflect(engine::TypeBuilder<PopUpRewardedVideoStandIn>& b)
{
    b.Base<VXCore::UI::PopUpBase>()
        .Field("m_duration", &PopUpRewardedVideoStandIn::m_duration)
        .Field("m_countdownText", &PopUpRewardedVideoStandIn::m_countdownText)
        .Field("m_countdownFormat", &PopUpRewardedVideoStandIn::m_countdownFormat)
        .Binding("OnCancelPressed", &PopUpRewardedVideoStandIn::OnCancelPressed);
}

void PopUpRewardedVideoStandIn::Play(std::function<void()> onEarned)
{
    m_onEarned = std::move(onEarned);
    StartRoutine(Play_CR());
}

void PopUpRewardedVideoStandIn::ShowRemaining(int seconds)
{
    engine::Text* caption = m_countdownText.Get();
    if (!caption)
        return;
    // Works on a copy so that m_countdownFormat keeps its placeholder for the next second. A
    // format without {0} is shown unchanged.
    std::string text = m_countdownFormat;
    if (size_t at = text.find("{0}"); at != std::string::npos)
        text.replace(at, 3, std::to_string(seconds));
    caption->SetText(text);
}

// Real time: an advert plays on whatever the game's time scale is.
engine::Routine PopUpRewardedVideoStandIn::Play_CR()
{
    // A negative duration counts as 0: the loop is skipped and the reward is earned straight away.
    float remaining = std::max(0.0f, m_duration);
    while (remaining > 0.0f)
    {
        // Rounding up keeps the caption above 0 until time is up. With m_duration 2.5 it shows 3,
        // 2 and 1, waiting 1, 1 and 0.5 seconds, and then 0.
        ShowRemaining(static_cast<int>(std::ceil(remaining)));
        const float step = std::min(1.0f, remaining);
        co_await engine::WaitForSecondsRealtime{step};
        remaining -= step;
    }
    ShowRemaining(0);
    // The callback moves to a local so the member can be cleared before Close; by the time it
    // runs, IsPlaying is already false.
    std::function<void()> earned = std::move(m_onEarned);
    m_onEarned = nullptr;
    Close();
    if (earned)
        earned();
}

void PopUpRewardedVideoStandIn::OnCancelPressed()
{
    // The routine is stopped first so that the countdown cannot reach its end and award anything.
    StopAllRoutines();
    m_onEarned = nullptr;
    Close();
}
}  // namespace VXGameplay
