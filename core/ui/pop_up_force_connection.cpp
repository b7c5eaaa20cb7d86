#include "core/ui/pop_up_force_connection.h"

#include "core/services/nexum.h"
#include "engine/runtime/time.h"

namespace VXCore::UI
{
void PopUpForceConnection::Reflect(engine::TypeBuilder<PopUpForceConnection>& b)
{
    b.Base<PopUpBase>().Field("m_autoCloseWhenConnection", &PopUpForceConnection::m_autoCloseWhenConnection);
}

void PopUpForceConnection::Update()
{
    // Real time: the check goes on while the game stands still behind the dialog.
    m_timer -= engine::Time::unscaledDeltaTime();
    if (m_timer > 0.0f)
        return;
    // Close once: a check during a long outro would otherwise restart it every second.
    if (m_autoCloseWhenConnection && !m_closeRequested && !Nexum::Core()->IsAirplaneMode())
    {
        m_closeRequested = true;
        Close();
    }
    m_timer = CHECK_TIME;
}
}  // namespace VXCore::UI
