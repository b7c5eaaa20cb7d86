/*
 * Makes the completion call available to content under a fixed name.
 */
#include "game/tutorial/orvak_completed_event.h"

void OrvakCompletedEvent::Reflect(engine::TypeBuilder<OrvakCompletedEvent>& b)
{
    b.Binding("SendCompleteEvent", &OrvakCompletedEvent::SendCompleteEvent);
}
