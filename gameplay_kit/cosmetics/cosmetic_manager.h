// The cosmetics catalogue and queries over it: validity, lookups, filtered lists and cycling
// forwards and in reverse through the unlocked items. Owns the player's UnlockManager, which it
// configures when it starts (first frame); queries before that see empty lists.
//
// Bad content is reported, never fatal: a catalogue with a missing entry or a duplicate client
// id, or without a default item, logs an error naming the id at start; unknown ids and empty
// catalogues give the default item (or nothing) and change nothing. A single-instance scene
// component (MonoSingleton). Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/services/mono_singleton.h"
#include "gameplay_kit/cosmetics/cosmetic_data.h"
#include "gameplay_kit/cosmetics/unlock_manager.h"

namespace VXGameplay
{
class CosmeticManager : public VXCore::MonoSingleton<CosmeticManager>
{
public:
    using CosmeticPtr = std::shared_ptr<CosmeticData>;

    // Unlocks (and equips when `equip`) a catalogue id; an unknown id is logged and ignored.
    void UnlockItemWithClientID(const std::string& clientID, bool equip);
    // Skips a catalogue id; an unknown id is logged and ignored.
    void SkipItemWithClientID(const std::string& clientID);
    void EquipCosmetic(const std::string& clientID);
    // Equip the next / previous unlocked item in catalogue order, wrapping at both ends.
    void CycleForwardsThroughCosmetics();
    void CycleBackwardThroughCosmetics();

    std::string GetNextCosmeticID() const;
    std::string GetPreviousCosmeticID() const;
    std::string GetNextSkippableCosmeticID() const;
    CosmeticPtr GetNextCosmetic() const;
    CosmeticPtr GetNextSkippableCosmetic() const;
    // Catalogue entries in catalogue order: unlocked ones (or unlocked and skipped ones) when
    // `onlyIncludeUnlocked`, else all.
    std::vector<CosmeticPtr> GetAllCosmeticsInGame(bool onlyIncludeUnlocked) const;
    std::vector<CosmeticPtr> GetAllSkippableCosmeticsInGame(bool onlyIncludeUnlocked) const;
    // The id at `index` of the corresponding list; "" outside it.
    std::string ClientIDFromUnlockedIndex(int index, bool onlyIncludeUnlocked) const;
    std::string ClientIDFromUnlockedSkipIndex(int index, bool onlyIncludeUnlocked) const;
    // Position of the equipped item in the corresponding list, -1 if absent.
    int GetIndexBasedOnCurrentEquipped(bool onlyIncludeUnlocked) const;
    int GetIndexBasedOnSkippableEquipped(bool onlyIncludeUnlocked) const;
    // The first entry with this id; the default item when none has it.
    CosmeticPtr GetCosmeticFromClientID(const std::string& clientID) const;
    CosmeticPtr GetEquippedCosmetic() const;
    // The equipped item's model (may be empty).
    std::shared_ptr<engine::Template> GetEquipped() const;
    const std::string& GetClientIDOfCurrentCosmetic() const;
    bool IsClientIDValid(const std::string& clientID) const;
    bool HasUnlockedCosmetic(const std::string& clientID) const;
    bool HasSkippedCosmetic(const std::string& clientID) const;
    int NumberOfUnlocks() const;
    // Catalogue size minus 1, at least 1.
    int NumberOfCosmetics() const;
    const std::vector<CosmeticPtr>& GetAllCosmetics() const { return m_cosmetics; }
    // No unlock order is defined in the kit: always empty. (A game that orders its rewards
    // supplies the choice where it asks, see ProgressRewardManager::GetNextRewardCosmetic.)
    CosmeticPtr GetNextUnlock(bool ignoreAnyItemWithProgress) const;
    bool HasUnlockedAllItemsInCosmeticOrder() const { return true; }
    // Once every catalogue item has been seen, skipped items are offered again.
    void CheckSeenCosmetics();
    // Unlocks and equips every catalogue entry in order (the last stays equipped).
    void DebugUnlockAllCosmetics();

    UnlockManager& GetUnlockManager() { return m_cosmeticManager; }
    const UnlockManager& GetUnlockManager() const { return m_cosmeticManager; }
    // Configures the unlock state now if Start has not yet done so (for callers that run
    // before the first frame).
    void EnsureConfigured();

    void Start() override;

    // Content fields: m_subKey, m_cosmetics, m_defaultCosmetic; bindings
    // CycleForwardsThroughCosmetics, CycleBackwardThroughCosmetics, DebugUnlockAllCosmetics,
    // EquipCosmetic(string).
    static void Reflect(engine::TypeBuilder<CosmeticManager>& b);

    std::string m_subKey;
    std::vector<CosmeticPtr> m_cosmetics;
    CosmeticPtr m_defaultCosmetic;

private:
    void CheckCatalogue() const;

    UnlockManager m_cosmeticManager;
};
}  // namespace VXGameplay
