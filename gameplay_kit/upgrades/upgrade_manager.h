// UpgradeManager: the current level of every registered upgrade (each saved under bucket key
// "upgrade_manager_upgrade" with the upgrade's name as sub-key), cost and value lookups, the
// upgrade itself with its analytics, and the offline-earnings clock.
//
// One upgrade may be registered as the offline-earnings upgrade, whose value is a coin rate per
// minute. Then, once Configure has run, the time the player leaves (pause, and quit) is stamped
// under "while_away_time_stamp", and on return (Configure at start-up, and each resume) an
// absence of more than MIN_TIME_AWAY seconds opens the offline-earnings pop-up, which pays at
// most MAX_TIME_AWAY seconds' worth. The manager follows the start-up component's high-priority
// pause and quit relays, which come before the save of the buckets, so the stamp is saved with
// them.
//
// A name never registered makes per-upgrade calls log one error naming it and give their
// default; a second registration of a name is refused. "Now" is TimeUtils (the engine's wall
// clock). A single-instance component; main thread only.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/services/mono_singleton.h"
#include "engine/events/event.h"
#include "engine/runtime/world_local.h"
#include "gameplay_kit/upgrades/upgrade_data.h"

namespace VXGameplay
{
class UpgradeManager : public VXCore::MonoSingleton<UpgradeManager>
{
public:
    using StringDelegate = engine::Delegate<void(const std::string&)>;
    static constexpr int MIN_TIME_AWAY = 60;
    static constexpr int MAX_TIME_AWAY = 7200;
    static constexpr const char* LEVEL_KEY = "upgrade_manager_upgrade";
    static constexpr const char* TIME_STAMP_KEY = "while_away_time_stamp";
    static constexpr const char* PRESSED_EVENT = "upgrade_pressed";

    // Raised with the upgrade's name after every upgrade.
    inline static engine::WorldEvent<const std::string&> UpgradeUpgraded;

    // Adds an upgrade at its saved level (or `defaultLevel`). False, with an error, for a name
    // registered already or a missing data asset.
    bool Register(const std::string& name, std::shared_ptr<UpgradeData> upgradeData, int defaultLevel);
    // Register, marking the upgrade as the offline-earnings one (its value: coins per minute).
    bool RegisterOfflineEarnings(const std::string& name, std::shared_ptr<UpgradeData> upgradeData,
                                 int defaultLevel);
    // Ends set-up; checks offline earnings at once when an offline-earnings upgrade exists.
    void Configure(bool useLocalisedStrings);
    bool Localised() const { return m_useLocalisedStrings; }
    bool IsRegistered(const std::string& upgradeName) const { return m_upgradeIndex.count(upgradeName) > 0; }

    // In the per-upgrade calls below a negative level means the current level.
    int GetLevel(const std::string& upgradeName) const;
    int64_t GetCost(const std::string& upgradeName, int level) const;
    // Cap applied.
    float GetValue(const std::string& upgradeName, int level) const;
    std::string GetCostFormatted(const std::string& upgradeName, int level, const std::string& format) const;
    // Cap not applied.
    std::string GetValueFormatted(const std::string& upgradeName, int level) const;
    std::string GetName(const std::string& upgradeName) const;
    int GetOrder(const std::string& upgradeName) const;
    int GetGamesPlayedThisBootForVideoReward(const std::string& upgradeName) const;
    int GetAttemptsWhilstAvailableBeforeUpgradeHint(const std::string& upgradeName) const;
    bool GetFreeUpgradeAfterUpgrading(const std::string& upgradeName) const;
    // At the current level.
    bool IsAtLevelCap(const std::string& upgradeName) const;
    // Raises the level by one (saved at once), announces it and reports it. Takes no coins and
    // checks no cap: both are the caller's business.
    void Upgrade(const std::string& upgradeName, bool videoReward);
    const std::string& GetLastUpgradeType() const { return m_lastUpgrade; }
    // Clears the last upgrade when it is `type`.
    void LastUpgradePurchasedForVideo(const std::string& type);
    // Stores now as the start of the absence.
    void ResetOfflineTime();
    // Opens the offline-earnings pop-up for an absence longer than the minimum (see above).
    void CheckOfflineEarnings();
    static void SendUpgradeUpgraded(const std::string& upgradeName) { UpgradeUpgraded.Send(upgradeName); }
    // "upgrade_pressed" with upgrade_id, upgrade_cost, upgrade_level, reward_used.
    void SendAnalyticEvent(const std::string& upgradeID, int upgradeLevel, int64_t cost, bool videoReward);

    // Now as the offline clock reads it (whole seconds, narrowed to 32 bits).
    static int NowSeconds();
    bool HasOfflineEarnings() const { return m_hasOfflineEarnings; }
    const std::string& OfflineEarningsKey() const { return m_offlineEarningsKey; }

    void Awake() override;
    void OnDestroy() override;

    // The manager's state, public for inspection by tests and debug pages (change it only
    // through the operations above).
    std::map<std::string, int> m_upgradeIndex;
    std::vector<int> m_upgradeLevel;
    std::vector<std::shared_ptr<UpgradeData>> m_upgradeData;
    int m_nUpgrades = 0;
    bool m_useLocalisedStrings = false;
    bool m_initialised = false;
    std::string m_offlineEarningsKey;
    bool m_hasOfflineEarnings = false;
    float m_minTimeAway = 0.0f;
    float m_maxTimeAway = 0.0f;
    std::string m_lastUpgrade;

private:
    // The index of a registered name, or -1 with an error logged naming it.
    int IndexOf(const std::string& upgradeName) const;
    int LevelArgument(int index, int level) const
    {
        return level < 0 ? m_upgradeLevel[size_t(index)] : level;
    }
    void HandlePause(bool pause);
    void HandleQuit();
};
}  // namespace VXGameplay
