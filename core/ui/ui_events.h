// Class-wide notifications of the pop-up layer: a pop-up was shown or closed, with the number of
// pop-ups open afterwards. Main thread only.
#pragma once

#include "engine/events/event.h"

namespace VXCore::UI
{
class UIEvents
{
public:
    // A pop-up was initialised; the argument is the number of open pop-ups including it.
    inline static engine::Event<int> PopUpShown;
    // A pop-up was destroyed; the argument is the number of pop-ups still open.
    inline static engine::Event<int> PopUpClosed;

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
