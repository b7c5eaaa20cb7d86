/*
 * Tracks a level and its XP against the table in m_xpData. Init caches the current and previous
 * targets, GiveXP moves them along as levels complete, and the progress and completion checks read
 * the cached values, so a table swapped later needs Init again. Awake starts at level 0 with no XP
 * unless Init has already run.
 */
#include "gameplay_kit/experience/experience.h"

#include <algorithm>
#include <string>

#include "engine/platform/log.h"

namespace VXGameplay
{
void Experience::Reflect(engine::TypeBuilder<Experience>& b)
{
    b.Field("m_xpData", &Experience::m_xpData).Field("m_accumulativeXP", &Experience::m_accumulativeXP);
}

void Experience::Awake()
{
    if (!m_initialized)
        Init(0, 0);
}

int Experience::Target(int level) const
{
    const size_t count = Count();
    if (count == 0 || level < 0)
        return 0;
    // Levels past the end read the last entry: with 3 entries, level 5 gives entry 2's target.
    return m_xpData->levelData[std::min(static_cast<size_t>(level), count - 1)].nextLevelXP;
}

void Experience::Init(int level, int currentXP)
{
    const int count = static_cast<int>(Count());
    if (count > 0 && (level < 0 || level >= count))
    {
        engine::Log::Error("Experience: level " + std::to_string(level) + " is outside the table of " +
                           std::to_string(count) + " levels; using " +
                           std::to_string(std::clamp(level, 0, count - 1)));
        level = std::clamp(level, 0, count - 1);
    }
    if (count == 0)
        level = 0;
    m_level = level;
    m_currentXP = currentXP;
    m_maxLevel = count;
    m_currentXPTarget = Target(level);
    // Level 0 has no earlier target, so its span starts at 0.
    m_lastXPTarget = level >= 1 ? Target(level - 1) : 0;
    m_initialized = true;
}

bool Experience::IsComplete() const
{
    const int count = static_cast<int>(Count());
    if (count == 0)
        return false;
    if (m_level < count - 1)
        return false;
    return m_currentXP >= m_currentXPTarget;
}

float Experience::CurrentXPNormalized() const
{
    if (Count() == 0)
        return 0.0f;
    if (IsComplete())
        return 1.0f;
    if (m_accumulativeXP)
    {
        // At level 1 with targets 100 and 250, 120 XP gives 20 / 150, about 0.13. An empty span
        // reads as full instead of dividing by zero.
        const int span = m_currentXPTarget - m_lastXPTarget;
        return span > 0 ? static_cast<float>(m_currentXP - m_lastXPTarget) / static_cast<float>(span) : 1.0f;
    }
    return m_currentXPTarget > 0 ? static_cast<float>(m_currentXP) / static_cast<float>(m_currentXPTarget)
                                 : 1.0f;
}

bool Experience::GiveXP(int xp)
{
    const int count = static_cast<int>(Count());
    // m_maxLevel is 0 until Init has run, so earlier grants are refused too.
    if (count == 0 || m_level >= m_maxLevel || IsComplete())
        return false;
    m_currentXP += xp;
    if (m_currentXP < m_currentXPTarget)
        return false;
    if (m_level >= count - 1)
    {
        // The top of the table: there is no next level to reach, so no level-up; the XP stops at
        // the target and the bar stays full.
        m_currentXP = m_currentXPTarget;
        return false;
    }
    // With a target of 100, 90 XP plus 30 leaves 20 here, but 120 as a running total. Surplus that
    // would complete a second level waits for the next call.
    if (!m_accumulativeXP)
        m_currentXP -= m_currentXPTarget;
    m_level = std::min(m_level + 1, count - 1);
    // Copied before it is replaced, because the finished level's target is where the new span
    // begins.
    m_lastXPTarget = m_currentXPTarget;
    m_currentXPTarget = Target(m_level);
    // A grant that reaches the last level already past its target has completed the table: the
    // XP stops at the target there too.
    if (m_level == count - 1 && m_currentXP > m_currentXPTarget)
        m_currentXP = m_currentXPTarget;
    return true;
}

int Experience::RewardAt(int level) const
{
    const size_t count = Count();
    if (level < 0 || static_cast<size_t>(level) >= count)
        return 0;
    return m_xpData->levelData[static_cast<size_t>(level)].reward;
}

int Experience::GetReward() const
{
    return RewardAt(m_level);
}
}  // namespace VXGameplay
