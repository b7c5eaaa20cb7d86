// The player's state against one cosmetics catalogue: unlocked, skipped and seen ids and the
// equipped id, saved in the bucket store under one sub-key. Every change saves all four lists
// and asks the store to write at once (an unlock is an explicit save point). An unlock can be
// stored before it is shown (StoreUnlock, for an item paid for): the lists then reach the disk
// with it while the state held here, and what the player sees, change only at the unlock. Empty ids are
// ignored silently; the lists keep every id they were given, also ids that a later catalogue no
// longer holds. A plain object owned by CosmeticManager. Main thread only (subscribing to the
// three notifications is safe from any thread).
#pragma once

#include <string>
#include <vector>

#include "engine/events/event.h"
#include "engine/runtime/world_local.h"

namespace VXGameplay
{
class UnlockManager
{
public:
    using StringDelegate = engine::Delegate<void(const std::string&)>;

    // Save keys (bucket keys of the game's bucket list), each with the catalogue's sub-key.
    static constexpr const char* UNLOCKED_ITEMS = "unlocked_items";
    static constexpr const char* CURRENT_COSMETIC = "current_cosmetic";
    static constexpr const char* SKIPPED_ITEMS = "skipped_items";
    static constexpr const char* SEEN_COSMETICS = "seen_cosmetics";

    // Raised with the id concerned.
    inline static engine::WorldEvent<const std::string&> CosmeticEquipped;
    inline static engine::WorldEvent<const std::string&> CosmeticUnlocked;
    inline static engine::WorldEvent<const std::string&> CosmeticSkipped;

    // Loads the lists; on a first run (nothing unlocked) owns and equips the default and saves.
    void ConfigureSystem(const std::string& defaultCosmetic, const std::string& subKey);
    // Writes the four lists, then asks the save store to write its changed buckets.
    void Save();
    // Equips an unlocked id (raises CosmeticEquipped, saves); other ids are ignored.
    void Equip(const std::string& clientID);
    // Unlocks a new id (equipping it when `equip`), lists it as seen, raises CosmeticUnlocked, saves.
    void UnlockItemWithClientID(const std::string& clientID, bool equip);
    // Stores `clientID` as unlocked (and equipped when `equip`) and saves, without changing the
    // lists held here or raising anything: UnlockItemWithClientID later makes them agree. Until
    // then every save writes it too, so a purchase and its item can reach the disk in one save
    // (inside the caller's SaveBatch) while the item is still being presented. Ids empty or
    // unlocked already are ignored.
    void StoreUnlock(const std::string& clientID, bool equip);
    // True for an id stored by StoreUnlock and not yet unlocked here.
    bool IsUnlockStored(const std::string& clientID) const;
    // Lists a locked id as skipped and seen and raises CosmeticSkipped; saves in every case.
    void SkipItemWithClientID(const std::string& clientID);
    // Removes an unlock and saves; the equipped id stays.
    void RemoveUnlock(const std::string& clientID);
    void ClearSkippedItems();
    // Removes the first occurrence from the seen list (not saved).
    void RemoveFromSeenCosmetics(const std::string& clientID);

    bool HasUnlockedItem(const std::string& clientID) const;
    bool HasSkippedItem(const std::string& clientID) const;
    int NumberOfCosmeticsUnlocked() const { return static_cast<int>(m_unlockedItems.size()); }
    int NumberOfCosmeticsSkipped() const { return static_cast<int>(m_skippedItems.size()); }
    int GetSeenCosmeticCount() const { return static_cast<int>(m_seenCosmetics.size()); }
    const std::string& GetCurrentCosmetic() const { return m_currentCosmeticItem; }
    const std::vector<std::string>& GetUnlockedItems() const { return m_unlockedItems; }
    const std::vector<std::string>& GetSkippedItems() const { return m_skippedItems; }
    const std::vector<std::string>& GetSeenCosmetics() const { return m_seenCosmetics; }
    // True once ConfigureSystem has run.
    bool IsConfigured() const { return m_configured; }

    static void SendCosmeticEquippedEvent(const std::string& clientID) { CosmeticEquipped.Send(clientID); }
    static void SendCosmeticUnlockedEvent(const std::string& clientID) { CosmeticUnlocked.Send(clientID); }
    static void SendCosmeticSkippedEvent(const std::string& clientID) { CosmeticSkipped.Send(clientID); }
    // Drops every handler of the three notifications (tests).
    static void ClearAllForTests();

private:
    std::string m_defaultCosmetic;
    std::string m_subKey;
    std::vector<std::string> m_unlockedItems;
    std::vector<std::string> m_skippedItems;
    std::vector<std::string> m_seenCosmetics;
    std::string m_currentCosmeticItem;
    // Unlocks stored ahead of UnlockItemWithClientID, in the order they were stored.
    struct StoredUnlock
    {
        std::string clientID;
        bool equip = false;
    };
    std::vector<StoredUnlock> m_storedUnlocks;
    bool m_configured = false;
};
}  // namespace VXGameplay
