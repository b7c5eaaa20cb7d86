// Local push notifications: present so the facade and start-up have their object, with no
// behaviour in this build (nothing is scheduled or shown).
#pragma once

#include <cstdint>
#include <string>

namespace VXCore
{
class LocalPushNotification
{
public:
    // Nothing to set up.
    void Initialise() { m_initialised = true; }
    bool IsInitialised() const { return m_initialised; }
    // Nothing is pending, so pausing changes nothing.
    void DoOnApplicationPause(bool /*pause*/) {}
    // Not scheduled in this build.
    void CreateLocalPushNotification(int64_t /*inMilisecons*/, const std::string& /*title*/,
                                     const std::string& /*messageBody*/, const std::string& /*cancelKey*/)
    {
    }

private:
    bool m_initialised = false;
};

}  // namespace VXCore
