/*
 * Passes the host's low-memory notice on to MemoryWarning subscribers; one that arrives before
 * SetReadyForMessages(true) is dropped, not queued.
 */
#include "core/periphery/app_delegate_loudspeaker.h"

#include "engine/runtime/world.h"

namespace VXCore
{
void AppDelegateLoudspeaker::ReceivedMemoryWarning()
{
    if (m_readyForMessages)
        MemoryWarning.Send();
}

AppDelegateLoudspeaker* AppDelegateLoudspeaker::Find()
{
    return engine::FindObjectOfType<AppDelegateLoudspeaker>(true);
}

}  // namespace VXCore
