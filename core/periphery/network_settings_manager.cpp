/*
 * Answers whether the device is offline by asking the engine for its internet reachability on each
 * call; nothing is cached.
 */
#include "core/periphery/network_settings_manager.h"

#include "engine/platform/application.h"

namespace VXCore
{
bool NetworkSettings::IsAirplaneMode() const
{
    return engine::Application::internetReachability() == engine::NetworkReachability::NotReachable;
}

// A null `settings` is replaced by a default object, because IsAirplaneMode and GetNetworkSettings
// dereference m_settings without a test.
NetworkSettingsManager::NetworkSettingsManager(std::shared_ptr<CoreUIInterface> coreUIInterface,
                                               std::unique_ptr<NetworkSettings> settings)
    : m_coreUIInterface(std::move(coreUIInterface)),
      m_settings(settings ? std::move(settings) : std::make_unique<NetworkSettings>())
{
}

NetworkSettingsManager::~NetworkSettingsManager() = default;

bool NetworkSettingsManager::IsAirplaneMode() const
{
    return m_settings->IsAirplaneMode();
}

}  // namespace VXCore
