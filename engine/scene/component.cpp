/*
 * Backs component lookups with per-class offset tables and turns enable changes into lifecycle
 * hooks. Component::As reads the class's table first; an unknown entry leads to CastSlow, which
 * runs the real cast and stores its answer for the next lookup. Those tables are shared by every
 * world and thread, so they rely on a lock or atomics, while the rest works on one component and
 * its object. Routine calls go on to the scheduler of the component's world.
 */
#include "engine/scene/component.h"

#include <atomic>
#include <memory>
#include <mutex>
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
    static std::atomic<uint32_t> next{0};
    // Relaxed order is enough: callers need only distinct numbers, and no other data is published
    // through the counter.
    return next.fetch_add(1, std::memory_order_relaxed);
}

const CastTable* CastTableFor(const std::type_info& type)
{
    // One table per concrete class, alive for the program (classes do not go away); never
    // destroyed, so that components torn down during static destruction can still be looked at.
    static std::mutex* mutex = new std::mutex;
    static auto* tables = new std::unordered_map<std::type_index, std::unique_ptr<CastTable>>;
    std::lock_guard<std::mutex> lock(*mutex);
    auto& table = (*tables)[std::type_index(type)];
    if (!table)
        table = std::make_unique<CastTable>();
    // The table is held by pointer, so this address stays valid when the map rehashes.
    return table.get();
}

CastTable::~CastTable()
{
    for (auto& chunk : m_chunks)
        delete[] chunk.load(std::memory_order_relaxed);
}

void CastTable::Set(uint32_t target, ptrdiff_t offset) const
{
    // The limit is 64 * 64 = 4096 targets; a later id is dropped here and Get reports it as
    // UNKNOWN, so its lookups cast every time.
    if (target >= CHUNK * CHUNKS)
        return;
    // Target 130, for example, lands in chunk 2, entry 2.
    std::atomic<std::atomic<ptrdiff_t>*>& slot = m_chunks[target / CHUNK];
    std::atomic<ptrdiff_t>* chunk = slot.load(std::memory_order_acquire);
    if (!chunk)
    {
        // Filled with UNKNOWN before it is published, because a zero entry would read as a valid
        // offset of 0.
        auto* fresh = new std::atomic<ptrdiff_t>[CHUNK];
        for (uint32_t i = 0; i < CHUNK; ++i)
            fresh[i].store(UNKNOWN, std::memory_order_relaxed);
        // Another thread may have installed its chunk first: then use that one.
        if (slot.compare_exchange_strong(chunk, fresh, std::memory_order_acq_rel, std::memory_order_acquire))
            chunk = fresh;
        else
            delete[] fresh;
    }
    chunk[target % CHUNK].store(offset, std::memory_order_relaxed);
}
}  // namespace detail

Component::~Component() = default;

void* Component::CastSlow(uint32_t target, void* (*cast)(Component*))
{
    void* result = cast(this);
    // Without a table there is nowhere to remember the answer, so each lookup casts again.
    if (!m_castTable)
        return result;
    // The cast of one concrete class to one target always gives the same answer and offset, so
    // two threads racing to remember it store the same value.
    m_castTable->Set(target, result ? static_cast<char*>(result) - reinterpret_cast<char*>(this)
                                    : detail::CastTable::NONE);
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
    // Stored before the early return, so the flag changes even when no hook may run yet.
    m_enabled = enabled;
    if (!m_gameObject || m_gameObject->m_suspended || IsDestroyed())
        return;
    if (enabled)
    {
        if (m_gameObject->activeInHierarchy() && !m_enableDelivered)
        {
            if (!m_awakened)
            {
                // Set before the call, so that toggling the component inside Awake can't run Awake
                // twice.
                m_awakened = true;
                Awake();
            }
            // Set before OnEnable, so that a SetEnabled(false) made inside it still delivers
            // OnDisable.
            m_enableDelivered = true;
            OnEnable();
            GetWorld().NotifyActivated(this);
        }
    }
    else if (m_enableDelivered)
    {
        m_enableDelivered = false;
        OnDisable();
    }
}

Coroutine Component::StartRoutine(Routine routine)
{
    // The enabled flag isn't tested: a disabled component on an active object can still start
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
    // Static because the function returns a reference, which must outlive the call.
    static const std::string empty;
    const TypeInfo* info = TypeRegistry::Instance().FindFor(*this);
    return info ? info->name : empty;
}

}  // namespace engine
