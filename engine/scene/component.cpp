/*
 * Implements the part of a component that is not specific to its class: cached casts, enable and
 * disable callbacks, and shortcuts to its object and routines. Casts share one offset table per
 * concrete class, indexed by a number given to each target type. Enabling runs Awake at most once,
 * then OnEnable, then tells the world; routine calls go to the world's scheduler.
 */
#include "engine/scene/component.h"

#include <memory>
#include <typeindex>
#include <unordered_map>

#include "engine/content/type_registry.h"
#include "engine/platform/log.h"
#include "engine/routines/routine_scheduler.h"
#include "engine/runtime/world.h"

namespace engine
{
namespace detail
{
uint32_t NextCastTarget()
{
    static uint32_t next = 0;
    return next++;
}

const CastTable* CastTableFor(const std::type_info& type)
{
    // One table per concrete class, alive for the program (classes do not go away).
    static std::unordered_map<std::type_index, std::unique_ptr<CastTable>> tables;
    // The first request for a class inserts a null entry, filled just below; later requests get
    // the same table.
    auto& table = tables[std::type_index(type)];
    if (!table)
        table = std::make_unique<CastTable>();
    return table.get();
}
}  // namespace detail

Component::~Component() = default;

void* Component::CastSlow(uint32_t target, void* (*cast)(Component*))
{
    void* result = cast(this);
    if (!m_castTable)
        return result;
    // The cast of one concrete class to one target always gives the same answer and offset.
    auto& offsets = m_castTable->offsets;
    // Targets are numbered across all classes, so a table can have gaps: asking for target 4 with
    // 2 entries grows it to 5, with 2 and 3 left UNKNOWN.
    if (offsets.size() <= target)
        offsets.resize(target + 1, detail::CastTable::UNKNOWN);
    // A failed cast is recorded too, as NONE. The offset is measured from the Component part of
    // the object.
    offsets[target] =
        result ? static_cast<char*>(result) - reinterpret_cast<char*>(this) : detail::CastTable::NONE;
    return result;
}

Transform& Component::transform() const
{
    return m_gameObject->transform();
}

const std::string& Component::name() const
{
    return m_gameObject->name();
}

const std::string& Component::tag() const
{
    return m_gameObject->tag();
}

bool Component::CompareTag(const std::string& t) const
{
    return m_gameObject->CompareTag(t);
}

bool Component::isActiveAndEnabled() const
{
    return m_enabled && m_gameObject && m_gameObject->activeInHierarchy() && !IsDestroyed();
}

void Component::SetEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    // The new flag is already stored, but a suspended object gets no callbacks here.
    if (!m_gameObject || m_gameObject->m_suspended || IsDestroyed())
        return;
    if (enabled)
    {
        if (m_gameObject->activeInHierarchy() && !m_enableDelivered)
        {
            if (!m_awakened)
            {
                m_awakened = true;
                Awake();
            }
            m_enableDelivered = true;
            OnEnable();
            GetWorld().NotifyActivated(this);
        }
    }
    else if (m_enableDelivered)
    {
        // Cleared before the callback, so a nested disable cannot deliver OnDisable twice.
        m_enableDelivered = false;
        OnDisable();
    }
}

Coroutine Component::StartRoutine(Routine routine)
{
    // Only the object's activity counts: a disabled component on an active object can still start
    // routines.
    if (IsDestroyed() || !m_gameObject || !m_gameObject->activeInHierarchy())
    {
        Log::Error("routine: cannot start a routine on '" +
                   (m_gameObject ? m_gameObject->name() : std::string("?")) +
                   "': the object is inactive or destroyed");
        return {};
    }
    return GetWorld().routines().Start(*this, std::move(routine));
}

void Component::StopRoutine(const Coroutine& routine)
{
    if (routine)
        GetWorld().routines().Stop(routine.id());
}

void Component::StopAllRoutines()
{
    GetWorld().routines().StopAllOf(*this);
}

const std::string& Component::GetTypeName() const
{
    static const std::string empty;
    const TypeInfo* info = TypeRegistry::Instance().FindFor(*this);
    return info ? info->name : empty;
}

}  // namespace engine
