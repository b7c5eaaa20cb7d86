// ResourcesManager: named amounts ("resources") beside the coins, each under its own preference
// key "Resource_" + id as decimal text, announced through ResourceValueChanged and not reported
// to analytics. An id must be registered before use; an unknown id, or a second registration,
// logs one error naming the id and changes nothing. A single-instance component; main thread.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "core/services/mono_singleton.h"
#include "engine/events/event.h"
#include "engine/runtime/world_local.h"

namespace VXGameplay
{
class ResourcesManager : public VXCore::MonoSingleton<ResourcesManager>
{
public:
    using StringLongDelegate = engine::Delegate<void(const std::string&, int64_t)>;
    static constexpr const char* PREFS_RESOURCE = "Resource_";

    // Raised with the id and the new amount after every change and at registration.
    inline static engine::WorldEvent<const std::string&, int64_t> ResourceValueChanged;

    // Loads the stored amount (0 when none or unreadable) and notifies. False for an id already
    // registered (the first registration's amount is kept).
    bool RegisterResource(const std::string& resourceId);
    bool IsRegistered(const std::string& resourceId) const { return m_resourcesValues.count(resourceId) > 0; }
    // The amount in memory; 0 for an unknown id.
    int64_t GetResource(const std::string& resourceId) const;
    // Adds `value` (saturating), stores, notifies; false for an unknown id.
    bool Add(const std::string& resourceId, int64_t value);
    // Replaces the amount, stores, notifies; false for an unknown id.
    bool OverrideValue(const std::string& resourceId, int64_t newValue);
    // Takes `cost` when affordable (stores, saves, notifies) and returns true; otherwise false.
    bool Purchase(const std::string& resourceId, int64_t cost);
    bool CanAfford(const std::string& resourceId, int64_t cost) const;

    static void SendResourceValueChanged(const std::string& resource, int64_t newValue)
    {
        ResourceValueChanged.Send(resource, newValue);
    }

private:
    // The entry of a registered id, or nullptr with an error logged naming `operation`.
    int64_t* Find(const std::string& resourceId, const char* operation);
    void Set(const std::string& resourceId, int64_t& entry, int64_t newValue);

    std::map<std::string, int64_t> m_resourcesValues;
};
}  // namespace VXGameplay
