// UpgradeSetup: registers a scene's upgrades from their data assets when it is created, then
// configures the manager (which checks offline earnings at once). Put it before the upgrade
// buttons in the scene so that they find their upgrades.
//
//   {"type": "UpgradeSetup", "fields": {"m_upgrades": [
//       {"m_name": "coin_value", "m_data": "Data/Upgrades/CoinValue"},
//       {"m_name": "offline", "m_data": "Data/Upgrades/OfflineEarnings", "m_offlineEarnings": true}]}}
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/content/type_registry.h"
#include "engine/scene/component.h"
#include "gameplay_kit/upgrades/upgrade_data.h"

namespace VXGameplay
{
struct UpgradeEntry
{
    // The upgrade's key (its save sub-key and analytics id).
    std::string m_name;
    std::shared_ptr<UpgradeData> m_data;
    int m_defaultLevel = 0;
    // The one upgrade whose value is the offline coin rate per minute.
    bool m_offlineEarnings = false;

    static void Reflect(engine::TypeBuilder<UpgradeEntry>& b);
};

class UpgradeSetup : public engine::Component
{
public:
    void Awake() override;

    static void Reflect(engine::TypeBuilder<UpgradeSetup>& b);

    std::vector<UpgradeEntry> m_upgrades;
    bool m_useLocalisedStrings = false;
};

// Registers the upgrade types: records, UpgradeData, UpgradeManager, UpgradeButton,
// OfflineEarningsPopUp, UpgradeSetup. Idempotent.
void RegisterUpgradeTypes();
}  // namespace VXGameplay
