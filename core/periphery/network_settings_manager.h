// Network settings: the offline test, from the engine's internet reachability. The
// force-connection pop-up of the UI settings is not shown in this build.
#pragma once

#include <memory>

namespace VXCore
{
class CoreUIInterface;

// The network facts the framework asks about.
class NetworkSettings
{
public:
    // True when the engine reports no internet reachability.
    bool IsAirplaneMode() const;
};

// Plain object owned by the start-up component.
class NetworkSettingsManager
{
public:
    // `coreUIInterface` (may be null) gives the force-connection pop-up template.
    NetworkSettingsManager(std::shared_ptr<CoreUIInterface> coreUIInterface,
                           std::unique_ptr<NetworkSettings> settings);
    ~NetworkSettingsManager();

    bool IsAirplaneMode() const;
    const NetworkSettings& GetNetworkSettings() const { return *m_settings; }

private:
    std::shared_ptr<CoreUIInterface> m_coreUIInterface;
    std::unique_ptr<NetworkSettings> m_settings;
};

}  // namespace VXCore
