// OrvakCompletedEvent: the hold-to-play scene's completion notification, OrvakLevelComplete, and
// the component whose SendCompleteEvent the scene's sequence (or a clip event) calls at its end.
// Main thread only.
#pragma once

#include "engine/content/type_registry.h"
#include "engine/events/event.h"
#include "engine/runtime/world_local.h"
#include "engine/scene/component.h"

class OrvakCompletedEvent : public engine::Component
{
public:
    // Told once the scene's animated sequence is complete.
    inline static engine::WorldEvent<> OrvakLevelComplete;

    // Sends OrvakLevelComplete (nothing without subscribers).
    static void SendLevelCompleteEvent() { OrvakLevelComplete.Send(); }
    // Binding for the scene's sequence or clip event: SendLevelCompleteEvent().
    void SendCompleteEvent() { SendLevelCompleteEvent(); }

    // Binding: SendCompleteEvent.
    static void Reflect(engine::TypeBuilder<OrvakCompletedEvent>& b);
};
