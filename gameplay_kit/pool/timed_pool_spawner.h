// A scene component that shows a pool at work: every m_interval seconds it takes an element from
// its pool and places it on a ring around itself; each element goes back to the pool after
// m_lifetime seconds (game time).
#pragma once

#include <deque>
#include <memory>

#include "engine/content/fwd.h"
#include "engine/scene/component.h"
#include "gameplay_kit/pool/pool.h"

namespace VXGameplay
{
class TimedPoolSpawner : public engine::Component
{
public:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    // The pool (nullptr before Awake).
    Pool* GetPool() const { return m_pool.get(); }
    int ActiveCount() const { return static_cast<int>(m_out.size()); }

    // Content fields: m_prefab (template path), m_initialSize, m_dynamicSize, m_interval,
    // m_lifetime, m_radius, m_slots (positions on the ring).
    static void Reflect(engine::TypeBuilder<TimedPoolSpawner>& b);

    std::shared_ptr<engine::Template> m_prefab;
    int m_initialSize = 3;
    bool m_dynamicSize = true;
    float m_interval = 0.5f;
    float m_lifetime = 1.5f;
    float m_radius = 1.5f;
    int m_slots = 8;

private:
    struct Out
    {
        engine::Handle<engine::Transform> element;
        float returnAt = 0;
    };
    std::unique_ptr<Pool> m_pool;
    std::deque<Out> m_out;
    float m_clock = 0;
    float m_nextSpawn = 0;
    int m_spawned = 0;
};

// Registers the pool's scene component ("TimedPoolSpawner"). Idempotent.
void RegisterGameplayKitPoolTypes();
}  // namespace VXGameplay
