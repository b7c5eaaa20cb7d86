/*
 * Answers catalogue questions by joining the authored item list with the player's saved unlock
 * state, held in an UnlockManager. Filtered lists are rebuilt from the catalogue on demand;
 * stepping finds the equipped item's position in such a list and takes the neighbour's id. Unlock,
 * skip and equip requests from outside are checked against the catalogue first, because the
 * UnlockManager knows nothing of it, and then passed on to be saved. The unlock state must be
 * configured before queries mean anything: Start does this, or EnsureConfigured for callers that
 * run earlier.
 */
#include "gameplay_kit/cosmetics/cosmetic_manager.h"

#include <algorithm>
#include <set>

#include "core/debugging/debugger.h"
#include "engine/platform/log.h"

namespace VXGameplay
{
namespace
{
void LogError(const std::string& text)
{
    // The debugger may not be up yet when the catalogue is checked, so errors go to the engine log
    // until it is.
    if (VXCore::Debugging::Debugger::IsInitialised())
        VXCore::Debugging::Debugger::Error(text);
    else
        engine::Log::Error(text);
}

// The id at `index` of `list`, "" when outside it.
std::string IdAt(const std::vector<CosmeticManager::CosmeticPtr>& list, int index)
{
    if (index < 0 || index >= static_cast<int>(list.size()) || !list[static_cast<size_t>(index)])
        return {};
    return list[static_cast<size_t>(index)]->clientID;
}

// The first match wins and empty entries are passed over. Callers rely on -1 for a missing id: a
// step forwards adds 1 and lands on 0, the first item.
int IndexOfId(const std::vector<CosmeticManager::CosmeticPtr>& list, const std::string& id)
{
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] && list[i]->clientID == id)
            return static_cast<int>(i);
    return -1;
}
}  // namespace

void CosmeticManager::Reflect(engine::TypeBuilder<CosmeticManager>& b)
{
    b.Field("m_subKey", &CosmeticManager::m_subKey)
        .Field("m_cosmetics", &CosmeticManager::m_cosmetics)
        .Field("m_defaultCosmetic", &CosmeticManager::m_defaultCosmetic)
        .Binding("CycleForwardsThroughCosmetics", &CosmeticManager::CycleForwardsThroughCosmetics)
        .Binding("CycleBackwardThroughCosmetics", &CosmeticManager::CycleBackwardThroughCosmetics)
        .Binding("DebugUnlockAllCosmetics", &CosmeticManager::DebugUnlockAllCosmetics)
        .Binding("EquipCosmetic", &CosmeticManager::EquipCosmetic);
}

void CosmeticManager::Start()
{
    EnsureConfigured();
}

void CosmeticManager::EnsureConfigured()
{
    // Start and earlier callers can both arrive here. Configuring again would reload the saved
    // lists over those in memory and log the catalogue errors a second time.
    if (m_cosmeticManager.IsConfigured())
        return;
    CheckCatalogue();
    m_cosmeticManager.ConfigureSystem(m_defaultCosmetic ? m_defaultCosmetic->clientID : std::string(),
                                      m_subKey);
}

void CosmeticManager::CheckCatalogue() const
{
    const std::string owner = "CosmeticManager on '" + gameObject().name() + "'";
    if (m_cosmetics.empty())
        LogError(owner + ": the cosmetics catalogue is empty");
    if (!m_defaultCosmetic)
        LogError(owner + ": no default cosmetic is set");
    // Inserting into the set fails for an id already present, which is how the second of two equal
    // ids is caught. Empty entries and empty ids are reported before they reach it.
    std::set<std::string> ids;
    for (const CosmeticPtr& item : m_cosmetics)
    {
        if (!item)
            LogError(owner + ": the catalogue holds an empty entry");
        else if (item->clientID.empty())
            LogError(owner + ": catalogue item '" + item->path() + "' has no client id");
        else if (!ids.insert(item->clientID).second)
            LogError(owner + ": client id '" + item->clientID + "' appears twice in the catalogue (" +
                     item->path() + "); lookups use its first entry");
    }
}

void CosmeticManager::UnlockItemWithClientID(const std::string& clientID, bool equip)
{
    if (!IsClientIDValid(clientID))
    {
        LogError(clientID + "  is not a valid unlock id");
        return;
    }
    m_cosmeticManager.UnlockItemWithClientID(clientID, equip);
    // This unlock may have been the last item not yet seen, in which case the skipped ones are due
    // for another offer.
    CheckSeenCosmetics();
}

void CosmeticManager::SkipItemWithClientID(const std::string& clientID)
{
    if (!IsClientIDValid(clientID))
    {
        LogError(clientID + "  is not a valid client id to skip");
        return;
    }
    m_cosmeticManager.SkipItemWithClientID(clientID);
    CheckSeenCosmetics();
}

void CosmeticManager::EquipCosmetic(const std::string& clientID)
{
    if (!IsClientIDValid(clientID))
    {
        LogError(clientID + "  is not a valid client id to equip");
        return;
    }
    m_cosmeticManager.Equip(clientID);
}

void CosmeticManager::CycleForwardsThroughCosmetics()
{
    // With nothing unlocked the id is empty, and Equip ignores it, so the equipped item stays.
    m_cosmeticManager.Equip(GetNextCosmeticID());
}

void CosmeticManager::CycleBackwardThroughCosmetics()
{
    m_cosmeticManager.Equip(GetPreviousCosmeticID());
}

// The steps wrap over the filtered catalogue list itself: a saved unlock of an id the catalogue
// no longer holds stays in the saves but is not a place to step to.
std::string CosmeticManager::GetNextCosmeticID() const
{
    const auto list = GetAllCosmeticsInGame(true);
    const int count = static_cast<int>(list.size());
    if (count == 0)
        return {};
    // The index must use the same filter as the list. With 3 unlocked items and the last equipped,
    // 2 + 1 = 3 passes the end and gives 0; an equipped id missing from the list gives -1 + 1 = 0.
    const int next = GetIndexBasedOnCurrentEquipped(true) + 1;
    return IdAt(list, next > count - 1 ? 0 : next);
}

std::string CosmeticManager::GetPreviousCosmeticID() const
{
    const auto list = GetAllCosmeticsInGame(true);
    const int count = static_cast<int>(list.size());
    if (count == 0)
        return {};
    // From the first of 3 items, 0 - 1 = -1 wraps to 2. A missing equipped id gives -2, which also
    // ends on the last item.
    const int previous = GetIndexBasedOnCurrentEquipped(true) - 1;
    return IdAt(list, previous < 0 ? count - 1 : previous);
}

std::string CosmeticManager::GetNextSkippableCosmeticID() const
{
    const auto list = GetAllSkippableCosmeticsInGame(true);
    const int count = static_cast<int>(list.size());
    if (count == 0)
        return {};
    // Skipped items are places to step to here, so the id returned may be one that Equip would
    // refuse.
    const int next = GetIndexBasedOnSkippableEquipped(true) + 1;
    return IdAt(list, next > count - 1 ? 0 : next);
}

CosmeticManager::CosmeticPtr CosmeticManager::GetNextCosmetic() const
{
    return GetCosmeticFromClientID(GetNextCosmeticID());
}

CosmeticManager::CosmeticPtr CosmeticManager::GetNextSkippableCosmetic() const
{
    return GetCosmeticFromClientID(GetNextSkippableCosmeticID());
}

std::vector<CosmeticManager::CosmeticPtr> CosmeticManager::GetAllCosmeticsInGame(
    bool onlyIncludeUnlocked) const
{
    std::vector<CosmeticPtr> result;
    for (const CosmeticPtr& item : m_cosmetics)
        if (item && (!onlyIncludeUnlocked || m_cosmeticManager.HasUnlockedItem(item->clientID)))
            result.push_back(item);
    return result;
}

std::vector<CosmeticManager::CosmeticPtr> CosmeticManager::GetAllSkippableCosmeticsInGame(
    bool onlyIncludeUnlocked) const
{
    std::vector<CosmeticPtr> result;
    for (const CosmeticPtr& item : m_cosmetics)
        if (item && (!onlyIncludeUnlocked || m_cosmeticManager.HasUnlockedItem(item->clientID) ||
                     m_cosmeticManager.HasSkippedItem(item->clientID)))
            result.push_back(item);
    return result;
}

std::string CosmeticManager::ClientIDFromUnlockedIndex(int index, bool onlyIncludeUnlocked) const
{
    return IdAt(GetAllCosmeticsInGame(onlyIncludeUnlocked), index);
}

std::string CosmeticManager::ClientIDFromUnlockedSkipIndex(int index, bool onlyIncludeUnlocked) const
{
    return IdAt(GetAllSkippableCosmeticsInGame(onlyIncludeUnlocked), index);
}

int CosmeticManager::GetIndexBasedOnCurrentEquipped(bool onlyIncludeUnlocked) const
{
    return IndexOfId(GetAllCosmeticsInGame(onlyIncludeUnlocked), GetClientIDOfCurrentCosmetic());
}

int CosmeticManager::GetIndexBasedOnSkippableEquipped(bool onlyIncludeUnlocked) const
{
    return IndexOfId(GetAllSkippableCosmeticsInGame(onlyIncludeUnlocked), GetClientIDOfCurrentCosmetic());
}

CosmeticManager::CosmeticPtr CosmeticManager::GetCosmeticFromClientID(const std::string& clientID) const
{
    for (const CosmeticPtr& item : m_cosmetics)
        if (item && item->clientID == clientID)
            return item;
    // An unknown id gives the default item, itself possibly empty, so getting a result does not
    // prove that the id exists; IsClientIDValid does.
    return m_defaultCosmetic;
}

CosmeticManager::CosmeticPtr CosmeticManager::GetEquippedCosmetic() const
{
    return GetCosmeticFromClientID(GetClientIDOfCurrentCosmetic());
}

std::shared_ptr<engine::Template> CosmeticManager::GetEquipped() const
{
    CosmeticPtr equipped = GetEquippedCosmetic();
    return equipped ? equipped->gameObject : nullptr;
}

const std::string& CosmeticManager::GetClientIDOfCurrentCosmetic() const
{
    return m_cosmeticManager.GetCurrentCosmetic();
}

bool CosmeticManager::IsClientIDValid(const std::string& clientID) const
{
    return !clientID.empty() &&
           std::any_of(m_cosmetics.begin(), m_cosmetics.end(),
                       [&](const CosmeticPtr& item) { return item && item->clientID == clientID; });
}

bool CosmeticManager::HasUnlockedCosmetic(const std::string& clientID) const
{
    return m_cosmeticManager.HasUnlockedItem(clientID);
}

bool CosmeticManager::HasSkippedCosmetic(const std::string& clientID) const
{
    return m_cosmeticManager.HasSkippedItem(clientID);
}

int CosmeticManager::NumberOfUnlocks() const
{
    return m_cosmeticManager.NumberOfCosmeticsUnlocked();
}

int CosmeticManager::NumberOfCosmetics() const
{
    // The size becomes an int before the subtraction, since an unsigned 0 - 1 would wrap to a huge
    // number. 5 entries give 4; 1 or 0 entries give 1.
    return std::max(1, static_cast<int>(m_cosmetics.size()) - 1);
}

CosmeticManager::CosmeticPtr CosmeticManager::GetNextUnlock(bool /*ignoreAnyItemWithProgress*/) const
{
    return nullptr;
}

void CosmeticManager::CheckSeenCosmetics()
{
    const int seen = m_cosmeticManager.GetSeenCosmeticCount();
    // The catalogue size counts empty entries too. The zero test keeps an empty catalogue from
    // matching an empty seen list.
    if (seen == 0 || seen != static_cast<int>(m_cosmetics.size()))
        return;
    for (const CosmeticPtr& item : m_cosmetics)
        if (item && m_cosmeticManager.HasSkippedItem(item->clientID))
            m_cosmeticManager.RemoveFromSeenCosmetics(item->clientID);
    // Cleared after the loop, which still reads the skipped list. This call also saves, and so
    // writes the removals above, which do not save by themselves.
    m_cosmeticManager.ClearSkippedItems();
}

void CosmeticManager::DebugUnlockAllCosmetics()
{
    // Goes straight to the UnlockManager, without the id check or the seen check. An item already
    // unlocked is passed over there without being equipped.
    for (const CosmeticPtr& item : m_cosmetics)
        if (item)
            m_cosmeticManager.UnlockItemWithClientID(item->clientID, true);
}
}  // namespace VXGameplay
