// The forced-connection pop-up: shown while the game needs a connection; it checks once per
// CHECK_TIME seconds whether the device is online and then closes itself. The hardware back
// button never closes it.
#pragma once

#include "core/ui/pop_up_base.h"

namespace VXCore::UI
{
class PopUpForceConnection : public PopUpBase
{
public:
    // Seconds between two connection checks.
    static constexpr float CHECK_TIME = 1.0f;

    bool AllowHardBackButtonPress() const override { return false; }

    // Counts the timer down and checks the connection when it runs out.
    void Update() override;

    // Content fields: m_autoCloseWhenConnection; bindings of PopUpBase.
    static void Reflect(engine::TypeBuilder<PopUpForceConnection>& b);

    // Whether the pop-up closes itself once the device is online.
    bool m_autoCloseWhenConnection = true;
    // Seconds until the next check.
    float m_timer = CHECK_TIME;

private:
    bool m_closeRequested = false;
};
}  // namespace VXCore::UI
