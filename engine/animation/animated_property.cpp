/*
 * Keeps one process-wide map from property name to binder, guarded by a mutex that Register and
 * Find both take. Find hands out raw pointers, so a binder must outlive its replacement: Register
 * parks the old one in the retired list, and nothing here removes it.
 */
#include "engine/animation/animated_property.h"

#include <mutex>
#include <unordered_map>

namespace engine
{
namespace
{
struct PropertyTable
{
    std::mutex mutex;
    // Replaced binders are kept alive: animators may still hold the old pointer.
    std::unordered_map<std::string, std::shared_ptr<const AnimatedPropertyBinder>> byName;
    std::vector<std::shared_ptr<const AnimatedPropertyBinder>> retired;
};

PropertyTable& Table()
{
    // Built on first use, so registration from static initialisers in other files works too.
    static PropertyTable table;
    return table;
}
}  // namespace

void AnimatedProperties::Register(std::string property, std::shared_ptr<const AnimatedPropertyBinder> binder)
{
    PropertyTable& t = Table();
    std::lock_guard lock(t.mutex);
    auto& slot = t.byName[std::move(property)];
    if (slot)
        t.retired.push_back(slot);
    slot = std::move(binder);
}

const AnimatedPropertyBinder* AnimatedProperties::Find(std::string_view property)
{
    PropertyTable& t = Table();
    std::lock_guard lock(t.mutex);
    auto it = t.byName.find(std::string(property));
    return it == t.byName.end() ? nullptr : it->second.get();
}

}  // namespace engine
