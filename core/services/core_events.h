// Class-wide notifications of the framework: back button, pop-ups shown and closed, the two
// priority tiers of the pause and quit relays, and a finished play. Components subscribe when
// created and unsubscribe the same handler when destroyed. Each world has its own handlers
// (engine::WorldEvent): a send reaches those subscribed in the current world only.
#pragma once

#include "engine/events/event.h"
#include "engine/runtime/world_local.h"
#include "engine/scene/component.h"

namespace VXCore
{
class CoreEvents
{
public:
    // The hardware back button was pressed.
    inline static engine::WorldEvent<> SystemBackPressed;
    // A pop-up (its PopUpBase component) was shown / closed.
    inline static engine::WorldEvent<engine::Component*> PopupShown;
    inline static engine::WorldEvent<engine::Component*> PopupClosed;
    // Sent by the start-up component before / after the managers handle a pause or resume.
    inline static engine::WorldEvent<bool> highPriorityOnApplicationPause;
    inline static engine::WorldEvent<bool> lowPriorityOnApplicationPause;
    // Sent by the start-up component before / after the quit save.
    inline static engine::WorldEvent<> highPriorityOnApplicationQuit;
    inline static engine::WorldEvent<> lowPriorityOnApplicationQuit;
    // A play (round) was recorded.
    inline static engine::WorldEvent<> newPlayRecorded;

    static void SendSystemBackPressedEvent() { SystemBackPressed.Send(); }
    static void SendPopupShownEvent(engine::Component* popUp) { PopupShown.Send(popUp); }
    static void SendPopupClosedEvent(engine::Component* popUp) { PopupClosed.Send(popUp); }
    static void SendHighPriorityOnApplicationPauseEvent(bool pause)
    {
        highPriorityOnApplicationPause.Send(pause);
    }
    static void SendLowPriorityOnApplicationPauseEvent(bool pause)
    {
        lowPriorityOnApplicationPause.Send(pause);
    }
    static void SendHighPriorityOnApplicationQuitEvent() { highPriorityOnApplicationQuit.Send(); }
    static void SendLowPriorityOnApplicationQuitEvent() { lowPriorityOnApplicationQuit.Send(); }
    static void SendNewPlayRecordedEvent() { newPlayRecorded.Send(); }

    // Drops every handler of every event (tests).
    static void ClearAllForTests()
    {
        SystemBackPressed.Clear();
        PopupShown.Clear();
        PopupClosed.Clear();
        highPriorityOnApplicationPause.Clear();
        lowPriorityOnApplicationPause.Clear();
        highPriorityOnApplicationQuit.Clear();
        lowPriorityOnApplicationQuit.Clear();
        newPlayRecorded.Clear();
    }
};

}  // namespace VXCore
