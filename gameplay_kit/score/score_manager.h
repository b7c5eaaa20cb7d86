// ScoreManager: the run score with an all-time best (preference storage, "bestScore" +
// placement) and a best since start-up (memory only), each per placement (a named scoreboard;
// the default one is spelled "Detaulf"). UpdateScores commits a run's score to both bests.
// A single-instance component; main thread only.
#pragma once

#include <map>
#include <string>

#include "core/services/mono_singleton.h"
#include "engine/content/type_registry.h"
#include "engine/events/event.h"
#include "engine/runtime/world_local.h"

namespace VXGameplay
{
class ScoreManager : public VXCore::MonoSingleton<ScoreManager>
{
public:
    static constexpr const char* DEFAULT = "Detaulf";
    static constexpr const char* BEST_SCORE = "bestScore";

    inline static engine::WorldEvent<int> ScoreChanged;
    inline static engine::WorldEvent<> PlacementChanged;

    // Score 0, the placement's best since start-up (or 0) and its stored all-time best.
    void InternalInit();
    // Switches to another placement (re-initialised, announced); the same one changes nothing.
    void ChangePlacement(const std::string& newPlacement);
    // Adds to the score and announces it (also for 0).
    void AddScore(int addScore);
    // Sets the score, announcing only a change.
    void SetScore(int newScore);
    // End of a run: commits the score to the bests, then the score is 0 (not announced).
    void UpdateScores();
    // The all-time best of `placement` (empty: the current one).
    int GetBestScore(const std::string& placement = {}) const;

    int Score() const { return m_score; }
    int BestScore() const { return m_bestScore; }
    int BestSessionScore() const { return m_bestSessionScore; }
    const std::string& Placement() const { return m_scorePlacement; }

    static void SendScoreChangedEvent(int newValue) { ScoreChanged.Send(newValue); }
    static void SendPlacementChangedChangedEvent() { PlacementChanged.Send(); }

    static void Reflect(engine::TypeBuilder<ScoreManager>& b);

protected:
    void Init() override { InternalInit(); }

private:
    int m_score = 0;
    int m_bestScore = 0;
    int m_bestSessionScore = 0;
    std::string m_scorePlacement = DEFAULT;
    // Best since start-up per placement (the instance outlives scene loads).
    std::map<std::string, int> m_sessionScoreSave;
};
}  // namespace VXGameplay
