/*
 * Keeps named 64-bit amounts in a map in memory, with a copy of each in the preference storage.
 * RegisterResource creates the map entry from the stored amount; the later calls look the entry up
 * first and refuse an id without one. A change goes to storage, then to memory and last to the
 * listeners, so a handler that reads the amount back gets the new one. Purchase also asks for a
 * save before it notifies.
 */
#include "gameplay_kit/economy/resources_manager.h"

#include "core/services/nexum.h"
#include "engine/platform/log.h"
#include "gameplay_kit/economy/simple_bank.h"
#include "gameplay_kit/storage/player_prefs_extension.h"

namespace VXGameplay
{
bool ResourcesManager::RegisterResource(const std::string& resourceId)
{
    if (IsRegistered(resourceId))
    {
        engine::Log::Error("ResourcesManager: resource '" + resourceId + "' is registered already");
        return false;
    }
    const int64_t value = PlayerPrefsExtension::GetLong(PREFS_RESOURCE + resourceId, 0);
    m_resourcesValues.emplace(resourceId, value);
    // The entry is in the map before this goes out, so a handler may already call GetResource for
    // the id.
    SendResourceValueChanged(resourceId, value);
    return true;
}

// Nodes of a std::map do not move on insertion, so the returned pointer stays valid while further
// ids are registered.
int64_t* ResourcesManager::Find(const std::string& resourceId, const char* operation)
{
    auto it = m_resourcesValues.find(resourceId);
    if (it == m_resourcesValues.end())
    {
        engine::Log::Error(std::string("ResourcesManager: ") + operation + " of resource '" + resourceId +
                           "', which was never registered");
        return nullptr;
    }
    return &it->second;
}

// Find is not const, so the const readers do their own lookup and log their own error.
int64_t ResourcesManager::GetResource(const std::string& resourceId) const
{
    auto it = m_resourcesValues.find(resourceId);
    if (it == m_resourcesValues.end())
    {
        engine::Log::Error("ResourcesManager: GetResource of resource '" + resourceId +
                           "', which was never registered");
        return 0;
    }
    return it->second;
}

bool ResourcesManager::CanAfford(const std::string& resourceId, int64_t cost) const
{
    auto it = m_resourcesValues.find(resourceId);
    if (it == m_resourcesValues.end())
    {
        engine::Log::Error("ResourcesManager: CanAfford of resource '" + resourceId +
                           "', which was never registered");
        return false;
    }
    return it->second >= cost;
}

// `entry` must be the map value of `resourceId`; the caller has already found it, which spares a
// second lookup.
void ResourcesManager::Set(const std::string& resourceId, int64_t& entry, int64_t newValue)
{
    PlayerPrefsExtension::SetLong(PREFS_RESOURCE + resourceId, newValue);
    entry = newValue;
    SendResourceValueChanged(resourceId, newValue);
}

bool ResourcesManager::Add(const std::string& resourceId, int64_t value)
{
    int64_t* entry = Find(resourceId, "Add");
    if (!entry)
        return false;
    Set(resourceId, *entry, SimpleBank::SaturatingAdd(*entry, value));
    return true;
}

bool ResourcesManager::OverrideValue(const std::string& resourceId, int64_t newValue)
{
    int64_t* entry = Find(resourceId, "OverrideValue");
    if (!entry)
        return false;
    Set(resourceId, *entry, newValue);
    return true;
}

bool ResourcesManager::Purchase(const std::string& resourceId, int64_t cost)
{
    int64_t* entry = Find(resourceId, "Purchase");
    // Find has logged an unknown id; too small an amount fails silently. With 10 held, a cost of
    // 10 passes and leaves 0, while a cost of 11 changes nothing.
    if (!entry || *entry < cost)
        return false;
    const int64_t remaining = SimpleBank::SaturatingSubtract(*entry, cost);
    PlayerPrefsExtension::SetLong(PREFS_RESOURCE + resourceId, remaining);
    *entry = remaining;
    // As for coins, spending is written at once.
    VXCore::Nexum::Core()->SaveBucketData();
    SendResourceValueChanged(resourceId, remaining);
    return true;
}
}  // namespace VXGameplay
