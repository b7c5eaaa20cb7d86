/*
 * Hands out pooled elements on a timer and takes them back when their time is up. Awake builds the
 * pool; Update first returns what is due and then spawns, so an element returned in a frame can be
 * reused in that same frame.
 */
#include "gameplay_kit/pool/timed_pool_spawner.h"

#include <cmath>

#include "engine/content/type_registry.h"
#include "engine/math/mathf.h"
#include "engine/runtime/time.h"
#include "gameplay_kit/helpers/content_report.h"

namespace VXGameplay
{
void TimedPoolSpawner::Awake()
{
    if (!m_prefab)
        ReportContentError(*this, "m_prefab: the pool has no template to hand out");
    m_pool = std::make_unique<Pool>(m_dynamicSize, m_prefab, m_initialSize, &transform());
}

void TimedPoolSpawner::Update()
{
    m_clock += engine::Time::deltaTime();
    // Only the front is checked, which works while m_lifetime stays constant, as returnAt then
    // never falls along the queue.
    while (!m_out.empty() && m_out.front().returnAt <= m_clock)
    {
        if (engine::Transform* element = m_out.front().element.Get())
            m_pool->ReturnElement(*element);
        m_out.pop_front();
    }
    if (m_interval <= 0.0f || m_clock < m_nextSpawn)
        return;
    // Set before the take, so an empty pool is tried again only after a full interval; a long
    // frame gives one spawn, with no catching up.
    m_nextSpawn = m_clock + m_interval;
    engine::Transform* element = m_pool->GetElement<engine::Transform>();
    if (!element)
        return;
    const int slots = m_slots > 0 ? m_slots : 1;
    // With 8 slots the fourth spawn has index 3 and an angle of 3/4 PI; the ninth is back at slot
    // 0.
    const float angle =
        static_cast<float>(m_spawned++ % slots) * 2.0f * engine::Mathf::PI / static_cast<float>(slots);
    element->SetLocalPosition({std::cos(angle) * m_radius, 0.0f, std::sin(angle) * m_radius});
    m_out.push_back({engine::Handle<engine::Transform>(element), m_clock + m_lifetime});
}

void TimedPoolSpawner::OnDestroy()
{
    // m_pool is null when Awake never ran.
    if (m_pool)
        m_pool->Clear();
}

void TimedPoolSpawner::Reflect(engine::TypeBuilder<TimedPoolSpawner>& b)
{
    b.Field("m_prefab", &TimedPoolSpawner::m_prefab)
        .Field("m_initialSize", &TimedPoolSpawner::m_initialSize)
        .Field("m_dynamicSize", &TimedPoolSpawner::m_dynamicSize)
        .Field("m_interval", &TimedPoolSpawner::m_interval)
        .Field("m_lifetime", &TimedPoolSpawner::m_lifetime)
        .Field("m_radius", &TimedPoolSpawner::m_radius)
        .Field("m_slots", &TimedPoolSpawner::m_slots);
}

void RegisterGameplayKitPoolTypes()
{
    engine::TypeRegistry::Instance().RegisterComponent<TimedPoolSpawner>("TimedPoolSpawner");
}
}  // namespace VXGameplay
