/*
 * Plays the hint's in and out animations in answer to touch input and removes the hint on
 * completion. Awake subscribes to both events and starts the first in animation, and the handlers
 * take over from there.
 */
#include "game/tutorial/orvak_ftue.h"

#include "engine/scene/game_object.h"
#include "game/tutorial/orvak_completed_event.h"
#include "game/tutorial/tutorial_content.h"

void OrvakFTUE::Reflect(engine::TypeBuilder<OrvakFTUE>& b)
{
    b.Field("m_uiAnimator", &OrvakFTUE::m_uiAnimator);
}

void OrvakFTUE::Awake()
{
    VXGameplay::TouchArea::Input.Subscribe(this, &OrvakFTUE::Event_Input);
    OrvakCompletedEvent::OrvakLevelComplete.Subscribe(this,
                                                      &OrvakFTUE::OrvakCompletedEvent_OrvakLevelComplete);
    m_subscribed = true;
    if (!m_uiAnimator)
        tutorial_detail::ReportContentError(gameObject(),
                                            "OrvakFTUE: m_uiAnimator is not set; the hint cannot show");
    PlayHint(ORVAK_FTUE_IN);
}

void OrvakFTUE::OnDestroy()
{
    if (!m_subscribed)
        return;
    VXGameplay::TouchArea::Input.Unsubscribe(this, &OrvakFTUE::Event_Input);
    OrvakCompletedEvent::OrvakLevelComplete.Unsubscribe(this,
                                                        &OrvakFTUE::OrvakCompletedEvent_OrvakLevelComplete);
    m_subscribed = false;
}

void OrvakFTUE::PlayHint(const char* state)
{
    // A missing animator is passed over silently, because Awake has already reported it.
    if (VXCore::UI::UIAnimator* animator = m_uiAnimator.Get())
        animator->PlayAnimation(state, {}, 0.0f, false, 0.0f, 0);
}

void OrvakFTUE::Event_Input(PressType press)
{
    // Any press type other than UP counts as a touch and hides the hint.
    PlayHint(press == PressType::UP ? ORVAK_FTUE_IN : ORVAK_FTUE_OUT);
}

void OrvakFTUE::OrvakCompletedEvent_OrvakLevelComplete()
{
    // This does not unsubscribe; both subscriptions last until OnDestroy.
    gameObject().SetActive(false);
}
