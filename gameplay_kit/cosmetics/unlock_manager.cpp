#include "gameplay_kit/cosmetics/unlock_manager.h"

#include <algorithm>
#include <nlohmann/json.hpp>  // the JSON codec of the stored lists

#include "core/services/nexum.h"

namespace VXGameplay
{
namespace
{
bool Contains(const std::vector<std::string>& list, const std::string& id)
{
    return std::find(list.begin(), list.end(), id) != list.end();
}
}  // namespace

void UnlockManager::ClearAllForTests()
{
    CosmeticEquipped.Clear();
    CosmeticUnlocked.Clear();
    CosmeticSkipped.Clear();
}

void UnlockManager::ConfigureSystem(const std::string& defaultCosmetic, const std::string& subKey)
{
    m_defaultCosmetic = defaultCosmetic;
    m_subKey = subKey;
    VXCore::CoreAccess* core = VXCore::Nexum::Core();
    m_seenCosmetics = core->GetList<std::string>(SEEN_COSMETICS, m_subKey);
    m_unlockedItems = core->GetList<std::string>(UNLOCKED_ITEMS, m_subKey);
    m_skippedItems = core->GetList<std::string>(SKIPPED_ITEMS, m_subKey);
    m_configured = true;
    // An empty saved unlock list is what marks a first run, because a configured player owns at
    // least the default entry.
    if (!m_unlockedItems.empty())
    {
        m_currentCosmeticItem = core->GetString(CURRENT_COSMETIC, m_defaultCosmetic, m_subKey);
        return;
    }
    // First run: the default item is owned, equipped and seen from the start.
    m_unlockedItems = {m_defaultCosmetic};
    m_currentCosmeticItem = m_defaultCosmetic;
    m_seenCosmetics.push_back(m_defaultCosmetic);
    // The skipped list of a first run starts (and is saved) empty.
    m_skippedItems.clear();
    Save();
}

void UnlockManager::Save()
{
    // The lists as they will be once the stored unlocks are made (the same steps as
    // UnlockItemWithClientID), so that no save takes a paid item off the disk again.
    std::vector<std::string> unlocked = m_unlockedItems;
    std::vector<std::string> seen = m_seenCosmetics;
    std::string current = m_currentCosmeticItem;
    for (const StoredUnlock& stored : m_storedUnlocks)
    {
        if (Contains(unlocked, stored.clientID))
            continue;
        unlocked.push_back(stored.clientID);
        if (stored.equip)
            current = stored.clientID;
        seen.push_back(stored.clientID);
    }
    VXCore::CoreAccess* core = VXCore::Nexum::Core();
    core->SetList(UNLOCKED_ITEMS, unlocked, m_subKey);
    core->SetString(CURRENT_COSMETIC, current, m_subKey);
    core->SetList(SKIPPED_ITEMS, m_skippedItems, m_subKey);
    core->SetList(SEEN_COSMETICS, seen, m_subKey);
    core->SaveBucketData();
}

void UnlockManager::StoreUnlock(const std::string& clientID, bool equip)
{
    if (clientID.empty() || HasUnlockedItem(clientID) || IsUnlockStored(clientID))
        return;
    m_storedUnlocks.push_back({clientID, equip});
    Save();
}

bool UnlockManager::IsUnlockStored(const std::string& clientID) const
{
    return std::any_of(m_storedUnlocks.begin(), m_storedUnlocks.end(),
                       [&clientID](const StoredUnlock& stored) { return stored.clientID == clientID; });
}

void UnlockManager::Equip(const std::string& clientID)
{
    if (!HasUnlockedItem(clientID))
        return;
    m_currentCosmeticItem = clientID;
    SendCosmeticEquippedEvent(clientID);
    Save();
}

void UnlockManager::UnlockItemWithClientID(const std::string& clientID, bool equip)
{
    if (clientID.empty() || HasUnlockedItem(clientID))
        return;
    // The equip's save and the unlock's are one write.
    const auto batch = VXCore::Nexum::Core()->BatchSaves();
    // From here the held lists carry a stored unlock themselves.
    std::erase_if(m_storedUnlocks,
                  [&clientID](const StoredUnlock& stored) { return stored.clientID == clientID; });
    m_unlockedItems.push_back(clientID);
    if (equip)
        Equip(clientID);
    // Listed again even when an earlier skip listed it already.
    m_seenCosmetics.push_back(clientID);
    SendCosmeticUnlockedEvent(clientID);
    Save();
}

void UnlockManager::SkipItemWithClientID(const std::string& clientID)
{
    if (!clientID.empty() && !HasUnlockedItem(clientID))
    {
        m_skippedItems.push_back(clientID);
        m_seenCosmetics.push_back(clientID);
        SendCosmeticSkippedEvent(clientID);
    }
    Save();
}

void UnlockManager::RemoveUnlock(const std::string& clientID)
{
    auto it = std::find(m_unlockedItems.begin(), m_unlockedItems.end(), clientID);
    if (it == m_unlockedItems.end())
        return;
    m_unlockedItems.erase(it);
    Save();
}

void UnlockManager::ClearSkippedItems()
{
    m_skippedItems.clear();
    Save();
}

// Takes out one listing of the id, in memory only; it reaches the saves with the next Save, such
// as the one in ClearSkippedItems.
void UnlockManager::RemoveFromSeenCosmetics(const std::string& clientID)
{
    auto it = std::find(m_seenCosmetics.begin(), m_seenCosmetics.end(), clientID);
    if (it != m_seenCosmetics.end())
        m_seenCosmetics.erase(it);
}

bool UnlockManager::HasUnlockedItem(const std::string& clientID) const
{
    // An empty id never counts as owned, even though a first run without a default item stores one
    // in the list.
    return !clientID.empty() && Contains(m_unlockedItems, clientID);
}

bool UnlockManager::HasSkippedItem(const std::string& clientID) const
{
    return !clientID.empty() && Contains(m_skippedItems, clientID);
}
}  // namespace VXGameplay
