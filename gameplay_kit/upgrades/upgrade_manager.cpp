/*
 * Keeps the registered upgrades, raises and saves their levels, and offers pay for time away. Each
 * name maps to an index shared by two parallel lists, one of levels and one of UpgradeData, and
 * lookups by name reach both through IndexOf. Registration comes first; Configure then switches
 * the offline part on and makes the first absence check. From then on a pause writes a time stamp,
 * and a resume compares it with the clock and may show an OfflineEarningsPopUp, whose continue
 * button comes back through ResetOfflineTime.
 */
#include "gameplay_kit/upgrades/upgrade_manager.h"

#include <algorithm>
#include <cctype>

#include "analytics/schemas/schemas.h"
#include "core/services/core_events.h"
#include "core/services/nexum.h"
#include "core/ui/pop_up_base.h"
#include "engine/platform/log.h"
#include "gameplay_kit/time/time_utils.h"
#include "gameplay_kit/upgrades/offline_earnings_pop_up.h"

namespace VXGameplay
{
namespace
{
std::string Lower(std::string text)
{
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char may hold for non-ASCII bytes.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}
}  // namespace

int UpgradeManager::NowSeconds()
{
    // Narrowed to int because the stamp is saved and read back with SetInt and GetInt.
    return static_cast<int>(TimeUtils::GetEpochTimeSeconds());
}

void UpgradeManager::Awake()
{
    MonoSingleton<UpgradeManager>::Awake();
    VXCore::CoreEvents::highPriorityOnApplicationPause.Subscribe(this, &UpgradeManager::HandlePause);
    VXCore::CoreEvents::highPriorityOnApplicationQuit.Subscribe(this, &UpgradeManager::HandleQuit);
}

void UpgradeManager::OnDestroy()
{
    // Undoes Awake in reverse order: the handlers are detached before the singleton base is torn
    // down.
    VXCore::CoreEvents::highPriorityOnApplicationPause.Unsubscribe(this, &UpgradeManager::HandlePause);
    VXCore::CoreEvents::highPriorityOnApplicationQuit.Unsubscribe(this, &UpgradeManager::HandleQuit);
    MonoSingleton<UpgradeManager>::OnDestroy();
}

bool UpgradeManager::Register(const std::string& name, std::shared_ptr<UpgradeData> upgradeData,
                              int defaultLevel)
{
    // Both refusals come before any change, so a failed registration leaves the map and the lists
    // as they were.
    if (IsRegistered(name))
    {
        engine::Log::Error("UpgradeManager: upgrade '" + name + "' is registered already");
        return false;
    }
    if (!upgradeData)
    {
        engine::Log::Error("UpgradeManager: upgrade '" + name + "' has no UpgradeData");
        return false;
    }
    // The new index is the count before this entry, which is also the position the two push_back
    // calls fill. The map, both lists and the counter must grow together, or names would point at
    // another upgrade's data.
    m_upgradeIndex.emplace(name, m_nUpgrades);
    // A saved level wins; defaultLevel applies only while nothing is saved under this name.
    m_upgradeLevel.push_back(VXCore::Nexum::Core()->GetInt(LEVEL_KEY, defaultLevel, name));
    m_upgradeData.push_back(std::move(upgradeData));
    ++m_nUpgrades;
    return true;
}

bool UpgradeManager::RegisterOfflineEarnings(const std::string& name,
                                             std::shared_ptr<UpgradeData> upgradeData, int defaultLevel)
{
    // Register would refuse these cases anyway; catching them first keeps a rejected call from
    // replacing the offline key and limits already in use.
    if (IsRegistered(name) || !upgradeData)
        return Register(name, std::move(upgradeData), defaultLevel);  // reports why
    m_offlineEarningsKey = name;
    m_minTimeAway = static_cast<float>(MIN_TIME_AWAY);
    m_maxTimeAway = static_cast<float>(MAX_TIME_AWAY);
    m_hasOfflineEarnings = true;
    return Register(name, std::move(upgradeData), defaultLevel);
}

void UpgradeManager::Configure(bool useLocalisedStrings)
{
    m_useLocalisedStrings = useLocalisedStrings;
    // Opens the gate for HandlePause and HandleQuit. Offline earnings should be registered before
    // this call, since the start-up check below runs only if they are known by then.
    m_initialised = true;
    if (m_hasOfflineEarnings)
        CheckOfflineEarnings();
}

int UpgradeManager::IndexOf(const std::string& upgradeName) const
{
    // An unknown name is logged and gives -1, which the callers turn into a neutral result such as
    // 0, an empty string or false instead of indexing the lists.
    auto it = m_upgradeIndex.find(upgradeName);
    if (it == m_upgradeIndex.end())
    {
        engine::Log::Error("UpgradeManager: upgrade '" + upgradeName + "' was never registered");
        return -1;
    }
    return it->second;
}

int UpgradeManager::GetLevel(const std::string& upgradeName) const
{
    const int i = IndexOf(upgradeName);
    return i < 0 ? 0 : m_upgradeLevel[size_t(i)];
}

int64_t UpgradeManager::GetCost(const std::string& upgradeName, int level) const
{
    const int i = IndexOf(upgradeName);
    return i < 0 ? 0 : m_upgradeData[size_t(i)]->GetCost(LevelArgument(i, level));
}

float UpgradeManager::GetValue(const std::string& upgradeName, int level) const
{
    const int i = IndexOf(upgradeName);
    // Passing true applies an internal cap, so the effective value stops growing there even though
    // the level can still rise.
    return i < 0 ? 0.0f : m_upgradeData[size_t(i)]->GetValue(LevelArgument(i, level), true);
}

std::string UpgradeManager::GetCostFormatted(const std::string& upgradeName, int level,
                                             const std::string& format) const
{
    const int i = IndexOf(upgradeName);
    return i < 0 ? std::string()
                 : m_upgradeData[size_t(i)]->GetCostFormatted(LevelArgument(i, level), format);
}

std::string UpgradeManager::GetValueFormatted(const std::string& upgradeName, int level) const
{
    const int i = IndexOf(upgradeName);
    return i < 0 ? std::string() : m_upgradeData[size_t(i)]->GetValueFormatted(LevelArgument(i, level));
}

std::string UpgradeManager::GetName(const std::string& upgradeName) const
{
    const int i = IndexOf(upgradeName);
    return i < 0 ? std::string() : m_upgradeData[size_t(i)]->GetName();
}

int UpgradeManager::GetOrder(const std::string& upgradeName) const
{
    const int i = IndexOf(upgradeName);
    return i < 0 ? -1 : m_upgradeData[size_t(i)]->GetOrder();
}

int UpgradeManager::GetGamesPlayedThisBootForVideoReward(const std::string& upgradeName) const
{
    const int i = IndexOf(upgradeName);
    return i < 0 ? 0 : m_upgradeData[size_t(i)]->GetGamesPlayedThisBootForVideoReward();
}

int UpgradeManager::GetAttemptsWhilstAvailableBeforeUpgradeHint(const std::string& upgradeName) const
{
    const int i = IndexOf(upgradeName);
    return i < 0 ? -1 : m_upgradeData[size_t(i)]->GetAttemptsWhilstAvailableBeforeUpgradeHint();
}

bool UpgradeManager::GetFreeUpgradeAfterUpgrading(const std::string& upgradeName) const
{
    const int i = IndexOf(upgradeName);
    return i >= 0 && m_upgradeData[size_t(i)]->GetFreeUpgradeAfterUpgrading();
}

bool UpgradeManager::IsAtLevelCap(const std::string& upgradeName) const
{
    const int i = IndexOf(upgradeName);
    return i >= 0 && m_upgradeData[size_t(i)]->IsAtLevelCap(m_upgradeLevel[size_t(i)]);
}

void UpgradeManager::Upgrade(const std::string& upgradeName, bool videoReward)
{
    const int i = IndexOf(upgradeName);
    if (i < 0)
        return;
    // The price is taken at the old level, before the increase, because that is what this step
    // costs. The cap and the payment are not checked here; CoinPurchase does both before it calls.
    const int level = m_upgradeLevel[size_t(i)];
    const int64_t cost = m_upgradeData[size_t(i)]->GetCost(level);
    m_upgradeLevel[size_t(i)] = level + 1;
    VXCore::Nexum::Core()->SetInt(LEVEL_KEY, level + 1, upgradeName);
    // A bought level is an explicit save point, like the coins paid for it.
    VXCore::Nexum::Core()->SaveBucketData();
    // Sent once the list and the saved value both hold the new level, so code that runs in
    // response and asks GetLevel gets the new one.
    SendUpgradeUpgraded(upgradeName);
    // Analytics may be absent; the upgrade itself is already complete and saved at this point.
    if (VXCore::AnalyticsAccess* analytics = VXCore::Nexum::Analytics())
    {
        auto record = std::make_shared<VXAnalytics::Analytics::ProgressionSchema>(Lower(upgradeName));
        record->SetValue(level + 1);
        analytics->AddEvent(std::move(record));
    }
    // Pairs the new level with the price paid to reach it: going from 2 to 3 for 112 is sent as
    // level 3, cost 112.
    SendAnalyticEvent(upgradeName, level + 1, cost, videoReward);
    m_lastUpgrade = upgradeName;
}

void UpgradeManager::SendAnalyticEvent(const std::string& upgradeID, int upgradeLevel, int64_t cost,
                                       bool videoReward)
{
    VXCore::AnalyticsAccess* analytics = VXCore::Nexum::Analytics();
    if (!analytics)
        return;
    std::string id = Lower(upgradeID);
    // Dots become underscores in this event only: "Coin.Value" is sent as "coin_value", while the
    // progression record in Upgrade keeps "coin.value".
    std::replace(id.begin(), id.end(), '.', '_');
    analytics->SendEvent(PRESSED_EVENT,
                         std::vector<VXCore::Param>{{"upgrade_id", VXCore::Utils::Value(id)},
                                                    {"upgrade_cost", VXCore::Utils::Value(cost)},
                                                    {"upgrade_level", VXCore::Utils::Value(upgradeLevel)},
                                                    {"reward_used", VXCore::Utils::Value(videoReward)}});
}

void UpgradeManager::LastUpgradePurchasedForVideo(const std::string& type)
{
    // Clears the memory only if this upgrade is still the latest one; a different upgrade bought
    // since then stays remembered.
    if (m_lastUpgrade == type)
        m_lastUpgrade.clear();
}

void UpgradeManager::ResetOfflineTime()
{
    VXCore::Nexum::Core()->SetInt(TIME_STAMP_KEY, NowSeconds());
}

void UpgradeManager::CheckOfflineEarnings()
{
    const int now = NowSeconds();
    // With no stamp saved the default is now, so a first run counts as no absence and pays
    // nothing.
    const int stamp = VXCore::Nexum::Core()->GetInt(TIME_STAMP_KEY, now);
    // In 32 bits as stored; a clock set back gives a negative absence, which pays nothing.
    const int awaySeconds = static_cast<int>(static_cast<int64_t>(now) - stamp);
    const float away = static_cast<float>(awaySeconds);
    // The limit is strict: an absence exactly as long as the minimum does not pay.
    if (!(away > m_minTimeAway))
        return;
    // Longer absences are cut to the maximum: with a limit of 7200 seconds, 10,000 seconds away
    // pay for 7200.
    const int secondsToPay = m_maxTimeAway < away ? static_cast<int>(m_maxTimeAway) : awaySeconds;
    // An open pop-up keeps the amount it was configured with; a later resume neither replaces it
    // nor stacks a second one.
    if (OfflineEarningsPopUp::IsShowing())
        return;
    // Checked before the pop-up is created, because GetValue would answer an unknown name with a
    // rate of 0 and the player would see an empty payout.
    const int index = IndexOf(m_offlineEarningsKey);
    if (index < 0)
        return;
    const float rate = GetValue(m_offlineEarningsKey, -1);
    OfflineEarningsPopUp* popUp =
        VXCore::UI::PopUpBase::ShowPopup<OfflineEarningsPopUp>(OfflineEarningsPopUp::PREFAB_NAME);
    // The stamp is left alone here; it moves when the player presses continue, or at a later pause
    // or quit.
    if (popUp)
        popUp->Configure(secondsToPay, rate);
}

void UpgradeManager::HandlePause(bool pause)
{
    // Ignoring events before Configure matters: a pause during start-up would otherwise overwrite
    // the last session's stamp before the first check had used it.
    if (!m_hasOfflineEarnings || !m_initialised)
        return;
    if (pause)
        ResetOfflineTime();
    else
        CheckOfflineEarnings();
}

void UpgradeManager::HandleQuit()
{
    // Quitting is leaving too: the next start pays the time since. An offline pop-up still
    // showing was never collected, so its absence stays open and the next start pays all of it.
    if (m_hasOfflineEarnings && m_initialised && !OfflineEarningsPopUp::IsShowing())
        ResetOfflineTime();
}
}  // namespace VXGameplay
