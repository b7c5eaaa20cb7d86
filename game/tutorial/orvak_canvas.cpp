/*
 * Keeps the level-complete screen inactive until the completion event arrives. Awake subscribes
 * and hides the screen, the event handler shows it, and OnDestroy ends the subscription.
 */
#include "game/tutorial/orvak_canvas.h"

#include "engine/scene/game_object.h"
#include "game/tutorial/orvak_completed_event.h"
#include "game/tutorial/tutorial_content.h"

void OrvakCanvas::Reflect(engine::TypeBuilder<OrvakCanvas>& b)
{
    b.Field("m_levelCompleteScreen", &OrvakCanvas::m_levelCompleteScreen);
}

void OrvakCanvas::Awake()
{
    OrvakCompletedEvent::OrvakLevelComplete.Subscribe(this,
                                                      &OrvakCanvas::OrvakCompletedEvent_OrvakLevelComplete);
    m_subscribed = true;
    // Hides the screen even if content left it active. A missing screen is reported here once, and
    // the handler below then does nothing.
    if (engine::GameObject* screen = m_levelCompleteScreen.Get())
        screen->SetActive(false);
    else
        tutorial_detail::ReportContentError(gameObject(), "OrvakCanvas: m_levelCompleteScreen is not set");
}

void OrvakCanvas::OnDestroy()
{
    if (!m_subscribed)
        return;
    // The event is static, so it would otherwise keep a reference to a destroyed component.
    OrvakCompletedEvent::OrvakLevelComplete.Unsubscribe(this,
                                                        &OrvakCanvas::OrvakCompletedEvent_OrvakLevelComplete);
    m_subscribed = false;
}

void OrvakCanvas::OrvakCompletedEvent_OrvakLevelComplete()
{
    if (engine::GameObject* screen = m_levelCompleteScreen.Get())
        screen->SetActive(true);
}
