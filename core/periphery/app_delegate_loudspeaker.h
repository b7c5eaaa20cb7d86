// The application-event broadcaster: relays platform notifications that have no component hook
// (the memory warning) to whoever subscribed. A component on the persistent object
// "AppDelegateLoudspeaker" created at start-up; the host calls ReceivedMemoryWarning.
#pragma once

#include "engine/events/event.h"
#include "engine/scene/component.h"

namespace VXCore
{
class AppDelegateLoudspeaker : public engine::Component
{
public:
    // Sent when the platform reports low memory (only once ready for messages).
    engine::Event<> MemoryWarning;

    // Until this is set, platform messages are dropped (start-up is not finished yet).
    void SetReadyForMessages(bool ready) { m_readyForMessages = ready; }
    bool IsReadyForMessages() const { return m_readyForMessages; }
    // Entry point for the host's memory-warning notification.
    void ReceivedMemoryWarning();

    // The broadcaster of the current world, or nullptr (for hosts).
    static AppDelegateLoudspeaker* Find();

private:
    bool m_readyForMessages = false;
};

}  // namespace VXCore
