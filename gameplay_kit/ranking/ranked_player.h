// One entry of the live ranking (the local player or a rival). Registers itself with Ranking
// when created and leaves it when destroyed; every points change asks for one re-sort at the
// end of the frame. Main thread only.
#pragma once

#include <string>

#include "engine/content/type_registry.h"
#include "engine/scene/component.h"

namespace VXGameplay
{
class RankedPlayer : public engine::Component
{
public:
    // Name and local flag; points back to 0 (no re-sort is asked for).
    void Init(const std::string& name, bool isLocalPlayer);
    void ChangeName(const std::string& _name) { m_name = _name; }
    const std::string& GetName() const { return m_name; }
    void AddPoints(int points);
    void SetPoints(int points);
    // Points back to 0 without a re-sort.
    void Reset() { m_points = 0; }

    const std::string& Name() const { return m_name; }
    int Points() const { return m_points; }
    bool IsLocalPlayer() const { return m_isLocalPlayer; }

    void Awake() override;
    void OnDestroy() override;

    // Content fields: m_points, m_name, m_isLocalPlayer; binding AddPoints(int).
    static void Reflect(engine::TypeBuilder<RankedPlayer>& b);

    int m_points = 0;
    std::string m_name;
    bool m_isLocalPlayer = false;
};
}  // namespace VXGameplay
