// Experience: the player's level and XP against a level table (ExpData). XP is a running total
// (accumulative) or restarts at each level; one grant completes at most one level.
//
// At the top of the table (the last entry's target reached) the level stays at the last index,
// no level-up is announced, further grants are refused and the normalised XP reads 1 (a full
// bar), instead of completing the last level again and again and dividing by zero. A table without levels
// refuses every grant and reads 0. Main thread only.
#pragma once

#include <memory>

#include "engine/content/type_registry.h"
#include "engine/scene/component.h"
#include "gameplay_kit/experience/exp_data.h"

namespace VXGameplay
{
class Experience : public engine::Component
{
public:
    // Sets level and XP (a level outside the table is clamped into it, with an error logged).
    void Init(int level, int currentXP);
    // Adds XP; true when it completed a level.
    bool GiveXP(int xp);
    // The reward of the entry at the current level (0 without a table).
    int GetReward() const;
    // The reward of the entry at `level` (0 outside the table).
    int RewardAt(int level) const;

    int Level() const { return m_level; }
    int CurrentXP() const { return m_currentXP; }
    int MaxLevel() const { return m_maxLevel; }
    // Progress through the current level, 0 to 1.
    float CurrentXPNormalized() const;
    // True once the last level's target has been reached.
    bool IsComplete() const;

    void Awake() override;
    static void Reflect(engine::TypeBuilder<Experience>& b);

    std::shared_ptr<ExpData> m_xpData;
    bool m_accumulativeXP = true;
    bool m_initialized = false;
    int m_level = 0;
    int m_currentXP = 0;
    int m_currentXPTarget = 0;
    int m_lastXPTarget = 0;
    int m_maxLevel = 0;

private:
    int Target(int level) const;
    size_t Count() const { return m_xpData ? m_xpData->levelData.size() : 0; }
};
}  // namespace VXGameplay
