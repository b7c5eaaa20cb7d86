// A stand-in for a rewarded video advert: a pop-up that "plays" for m_duration seconds of real
// time, counting down on its caption, then reports the reward as earned and closes. Its cancel
// button (and the back control) closes it without reporting anything.
#pragma once

#include <functional>
#include <string>

#include "core/ui/pop_up_base.h"
#include "engine/routines/routine.h"
#include "engine/ui/graphic.h"

namespace VXGameplay
{
class PopUpRewardedVideoStandIn : public VXCore::UI::PopUpBase
{
public:
    // Starts playing; `onEarned` runs once when the video ends (never after a cancel).
    void Play(std::function<void()> onEarned);
    // Cancel-button handler: closes without a reward.
    void OnCancelPressed();
    bool IsPlaying() const { return static_cast<bool>(m_onEarned); }

    // Content fields: m_duration, m_countdownText, m_countdownFormat; binding OnCancelPressed.
    static void Reflect(engine::TypeBuilder<PopUpRewardedVideoStandIn>& b);

    float m_duration = 3.0f;
    engine::Handle<engine::Text> m_countdownText;
    std::string m_countdownFormat = "Reward in {0}s";

private:
    engine::Routine Play_CR();
    void ShowRemaining(int seconds);

    std::function<void()> m_onEarned;
};
}  // namespace VXGameplay
