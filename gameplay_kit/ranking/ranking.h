// The live leaderboard: every RankedPlayer of the run in one class-wide list. Points changes
// mark the list, and the single Ranking component re-sorts it once in its LateUpdate (after
// every Update of the frame) and raises RankingChanged, however many changes the frame saw.
// Order: more points first; on equal points the local player, then names in descending order
// (Z before A). A single-instance scene component (MonoSingleton). Main thread only.
#pragma once

#include <vector>

#include "core/services/mono_singleton.h"
#include "engine/events/event.h"
#include "engine/runtime/world_local.h"

namespace VXGameplay
{
class RankedPlayer;

class Ranking : public VXCore::MonoSingleton<Ranking>
{
public:
    using BasicDelegate = engine::Delegate<void()>;

    // Raised after each re-sort.
    inline static engine::WorldEvent<> RankingChanged;

    // Adds a player once (and asks for a re-sort); removes one (no re-sort).
    static void RegisterElement(RankedPlayer* rankedElement);
    static void DeregisterElement(RankedPlayer* rankedElement);
    static void Clear();
    // Asks for a re-sort at the end of this frame (creates the Ranking component if needed).
    static void ScoreChanged();
    static void SendRankingChangedEvent() { RankingChanged.Send(); }
    // Negative when `x` goes first.
    static int Compare(const RankedPlayer* x, const RankedPlayer* y);
    // Every registered player, in ranking order as of the last re-sort.
    static const std::vector<RankedPlayer*>& RankedPlayers() { return s_ranking; }
    // Drops the players and the notification's handlers (tests).
    static void ClearAllForTests();

    bool IsScoreChanged() const { return m_scoreChanged; }
    void LateUpdate() override;

private:
    inline static engine::WorldLocal<std::vector<RankedPlayer*>> s_ranking;
    bool m_scoreChanged = false;
};
}  // namespace VXGameplay
