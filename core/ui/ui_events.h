// Class-wide notifications of the pop-up layer: a pop-up was shown or closed, with the number of
// pop-ups open afterwards. Each world has its own handlers (engine::WorldEvent).
#pragma once

#include "engine/events/event.h"
#include "engine/runtime/world_local.h"

namespace VXCore::UI
{
class UIEvents
{
public:
    // A pop-up was initialised; the argument is the number of open pop-ups including it.
    inline static engine::WorldEvent<int> PopUpShown;
    // A pop-up was destroyed; the argument is the number of pop-ups still open.
    inline static engine::WorldEvent<int> PopUpClosed;

    static void SendPopUpShownEvent(int totalActivePopUps) { PopUpShown.Send(totalActivePopUps); }
    static void SendPopUpClosedEvent(int totalActivePopUps) { PopUpClosed.Send(totalActivePopUps); }

    // Drops every handler (tests).
    static void ClearAllForTests()
    {
        PopUpShown.Clear();
        PopUpClosed.Clear();
    }
};
}  // namespace VXCore::UI
