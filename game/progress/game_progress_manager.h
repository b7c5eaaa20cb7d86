// The persistent level and stage counter. Both counters are saved on every change (through
// Vorlix, so nothing is saved while no save store runs) and loaded once, in Init. Completing a
// stage reports a progression event. A single-instance component (MonoSingleton).
#pragma once

#include "core/services/mono_singleton.h"
#include "engine/events/event.h"
#include "engine/runtime/world_local.h"

namespace VXGameplay
{
class GameProgressManager : public VXCore::MonoSingleton<GameProgressManager>
{
public:
    using BasicDelegate = engine::Delegate<void()>;
    // Progression phase and states as the analytics front end numbers them.
    static constexpr int LEVEL_PROGRESS = 0;
    static constexpr int PROGRESS_START = 0;
    static constexpr int PROGRESS_COMPLETE = 1;
    static constexpr int PROGRESS_FAIL = 2;

    // Sent when a level is completed.
    inline static engine::WorldEvent<> LevelCompleted;

    // The current level / stage of the single instance (created and loaded on first use); 0
    // when no instance can exist (no world, or quitting).
    static int CurrentLevel();
    static int CurrentStage();

    // Reports the start of the current stage; counters unchanged.
    void StartStage();
    // Advances the stage; when `levelSize` > 0 and the stage reaches it, the level is completed
    // (stage back to 0, level + 1, LevelCompleted sent) and the result is true. The changed
    // counters are written to disk at once (an explicit save), so a crash keeps the progress.
    bool CompleteStage(int levelSize, int score);
    // Reports a failed attempt; counters unchanged.
    void FailStage();
    // Sets and saves the counters.
    void OverrideLevel(int level);
    void OverrideStage(int stage);

    int GetCurrentLevel() const { return m_currentLevel; }
    int GetCurrentStage() const { return m_currentStage; }

protected:
    // Loads both counters.
    void Init() override;

private:
    void Report(int level, int stage, int state);

    int m_currentLevel = 0;
    int m_currentStage = 0;
};

}  // namespace VXGameplay
