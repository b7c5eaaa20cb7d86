/*
 * Passes a scene's upgrade entries to the UpgradeManager and then ends set-up, and registers the
 * types by the names content uses for them. The Reflect functions tie field names to members, and
 * Awake reads those members, so they must be filled before it runs.
 */
#include "gameplay_kit/upgrades/upgrade_setup.h"

#include "engine/content/type_registry.h"
#include "engine/platform/log.h"
#include "gameplay_kit/upgrades/offline_earnings_pop_up.h"
#include "gameplay_kit/upgrades/upgrade_button.h"
#include "gameplay_kit/upgrades/upgrade_manager.h"

namespace VXGameplay
{
void UpgradeEntry::Reflect(engine::TypeBuilder<UpgradeEntry>& b)
{
    // These strings are the field names scene content uses; renaming one cuts off content already
    // written with it.
    b.Field("m_name", &UpgradeEntry::m_name)
        .Field("m_data", &UpgradeEntry::m_data)
        .Field("m_defaultLevel", &UpgradeEntry::m_defaultLevel)
        .Field("m_offlineEarnings", &UpgradeEntry::m_offlineEarnings);
}

void UpgradeSetup::Reflect(engine::TypeBuilder<UpgradeSetup>& b)
{
    b.Field("m_upgrades", &UpgradeSetup::m_upgrades)
        .Field("m_useLocalisedStrings", &UpgradeSetup::m_useLocalisedStrings);
}

void UpgradeSetup::Awake()
{
    UpgradeManager* upgrades = UpgradeManager::Instance();
    if (!upgrades)
        return;
    for (const UpgradeEntry& entry : m_upgrades)
    {
        // The name is the save sub-key, so an unnamed entry is skipped with an error while the
        // rest still register.
        if (entry.m_name.empty())
        {
            engine::Log::Error("UpgradeSetup on '" + gameObject().name() + "': an upgrade without m_name");
            continue;
        }
        // Results are ignored: the manager logs a refused duplicate or missing data asset, and the
        // loop goes on.
        if (entry.m_offlineEarnings)
            upgrades->RegisterOfflineEarnings(entry.m_name, entry.m_data, entry.m_defaultLevel);
        else
            upgrades->Register(entry.m_name, entry.m_data, entry.m_defaultLevel);
    }
    // Must follow the loop: Configure checks offline earnings at once, which needs the offline
    // upgrade registered already.
    upgrades->Configure(m_useLocalisedStrings);
}

void RegisterUpgradeTypes()
{
    auto& registry = engine::TypeRegistry::Instance();
    registry.RegisterRecord<UpgradeCost>("UpgradeCost");
    registry.RegisterRecord<UpgradeValue>("UpgradeValue");
    registry.RegisterRecord<UpgradeLevelCap>("UpgradeLevelCap");
    registry.RegisterRecord<UpgradeEntry>("UpgradeEntry");
    registry.RegisterDataAsset<UpgradeData>("UpgradeData");
    registry.RegisterEnum<UpgradeButton::CostType>({{"MONEY", UpgradeButton::CostType::MONEY}});
    registry.RegisterComponent<UpgradeManager>("UpgradeManager");
    registry.RegisterComponent<UpgradeButton>("UpgradeButton");
    registry.RegisterComponent<OfflineEarningsPopUp>("OfflineEarningsPopUp");
    registry.RegisterComponent<UpgradeSetup>("UpgradeSetup");
}
}  // namespace VXGameplay
