// The scenario assembler: turns a level index into a run of chunk scenes, loads them additively,
// lets each chunk root place itself where the previous one ended, remembers what it loaded
// under the level index, and later destroys and unloads it again.
//
// Timing: scene loads requested during a frame are carried out at the start of the next frame,
// where every chunk root places and registers itself; a build's callback runs in the routine
// phase of that next frame, one frame after the request. A tear-down destroys the roots and
// requests the unloads at once (they complete at the end of the frame) and calls back one frame
// later. Builds are not queued: chunks register under the level requested last.
//
// In simple loading each chunk root, as it registers and before the rest of its scene is
// created, reseeds the shared generator from its scene's name and restarts the count of fixed
// steps: a level plays from its own state, not from what the levels before it left behind.
//
// Bookkeeping: scene names are filed under the build's name key (the level index, except in
// simple loading beyond the end of the list with no loop buffer, where every such level shares
// the last simple level's index); chunk roots are always filed under the level index, by weak
// handle. Main thread only.
//
// Past the end of the simple-level list, a scene setting of run-time levels (m_runTimeLevels)
// replaces the loop over the last levels: every such level is one the generator made and the
// route solver proved (RunTimeLevels), or a proven fallback level, and is filed under its own
// index. Its build waits, within the plan's time budget, for a proof under way, so its chunks
// may appear more than one frame after the request; the callback still runs one frame after
// they were requested.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/services/mono_singleton.h"
#include "engine/content/type_registry.h"
#include "engine/math/vector3.h"
#include "engine/routines/routine.h"
#include "engine/scene/handle.h"

namespace VXGameplay
{
class Chunk;
class ScenarioDifficulty;
class RunTimeLevelPlan;

class ScenarioManager : public VXCore::MonoSingleton<ScenarioManager>
{
public:
    // Which rule picks a level's body chunks.
    enum class Loader
    {
        OVERRIDE_DIFFICULTY = 0,
        LOAD_SIMPLE = 1,
        SCALE_DIFFICULTY = 2,
    };

    // Completion callback of a build or a tear-down (may be empty).
    using Callback = std::function<void()>;

    // Builds level `scenarioIndex`; `resetPosition` lays it out from the world origin, else it
    // continues where the previous build ended. Returns at once (see the file comment).
    void GenerateScenario(int scenarioIndex, Callback scenarioLoaded, bool resetPosition);
    // Loads one named scene as level `scenarioIndex`; `keepSamePos` places it where the last
    // level started.
    void GenerateSceneByName(int scenarioIndex, const std::string& sceneName, Callback scenarioLoaded,
                             bool resetPosition, bool keepSamePos);
    // Tears level `index` down (-1: every level) and calls back one frame later.
    void CleanScenario(int index, Callback callback);
    // CleanScenario(-1, callback).
    void CleanAll(Callback callback);
    // Sets the loader mode, the difficulty asset of the override mode and the assure flag.
    void Configure(Loader loader, std::shared_ptr<ScenarioDifficulty> difficulty, bool assureEveryChunk);
    // The loop buffer (scene setting): -1 stays on the last simple level, n >= 1 repeats the
    // last n simple levels.
    void SetLoopedLevelBuffer(int buffer) { m_loopedLevelbuffer = buffer; }

    // The difficulty asset of the override mode (may be null).
    const std::shared_ptr<ScenarioDifficulty>& GetScenarioDifficulty() const { return m_difficultyOverride; }
    Loader GetLoader() const { return m_loader; }
    // min(number of simple levels, loop buffer).
    int LoppedLevelBuffer() const;

    // Where the next chunk root goes / where the level being built starts, on the existing
    // instance (origin when there is none; no instance is created).
    static engine::Vector3 NextChunkPosition();
    static engine::Vector3 CurrentChunkPosition();

    // Called by each chunk root as it is created, after it moved itself to NextChunkPosition.
    void RegisterChunk(Chunk* newChunk);
    // The live chunk roots filed under `levelIndex` (empty, error logged, when none are filed).
    std::vector<Chunk*> GetChunksForLevel(int levelIndex) const;
    // Number of body chunks counted for a built level (0, error logged, for a level never built).
    int GetScenarioSize(int index) const;
    // Progress of a height (second coordinate) between the start and the cursor of the build.
    float CalculateProgress(float position) const;
    // Body chunks of a level in scaled-difficulty mode.
    int GetLevelSize(int scenarioIndex) const;
    // Base difficulty of a level: index / Chunks::IncreaseDifficultEveryXLevels (0 for 0).
    int GetTotalDifficulty(int scenarioIndex) const;
    // Simple-level index used for `levelIndex` beyond the end of the simple-level list.
    int GetLoopedLevel(int levelIndex) const;
    // The name key a build of `scenarioIndex` files its scene names under.
    int NameKey(int scenarioIndex) const;

    // Chunk difficulties of the last scaled-difficulty build.
    const std::vector<int>& DifficultyArray() const { return m_difficultyArray; }
    // Scene names filed under a name key (empty when none).
    std::vector<std::string> GetChunkNames(int nameKey) const;
    // Index of the level being built.
    int LoadingScenario() const { return m_loadingScenario; }

    // True when level `scenarioIndex` is made at run time (past the simple levels, with a plan).
    bool IsRunTimeLevel(int scenarioIndex) const;
    // The generator's seed for the objects of the chunk scene `sceneName` in simple loading:
    // Chunks::RandomSeedFudge plus a hash of the name.
    static int ChunkSeed(const std::string& sceneName);

    // Content fields: m_loader, m_difficultyOverride, m_assureEveryChunk, m_loopedLevelbuffer,
    // m_runTimeLevels.
    static void Reflect(engine::TypeBuilder<ScenarioManager>& b);

    // ---- Scene settings ----
    Loader m_loader = Loader::LOAD_SIMPLE;
    std::shared_ptr<ScenarioDifficulty> m_difficultyOverride;
    bool m_assureEveryChunk = false;
    int m_loopedLevelbuffer = -1;
    // Levels past the simple-level list, made at run time (none: the loop buffer's rule).
    std::shared_ptr<RunTimeLevelPlan> m_runTimeLevels;

protected:
    // Every record starts empty; hands the run-time plan to the world's RunTimeLevels.
    void Init() override;

private:
    void LoadChunk(const std::string& sceneName, int scenarioIndex);
    void UnloadScenario(int index);
    void GenerateDifficultyArray(int scenarioIndex);
    // The simple level built for `scenarioIndex` (-1 when the list is empty).
    int SimpleLevelIndex(int scenarioIndex) const;
    void LoadScaledBody(int scenarioIndex);
    void LoadOverrideBody(int scenarioIndex);
    engine::Routine AfterSceneLoadedActions(Callback scenarioLoaded);
    // Waits (wall time, within the plan's budget) for the proof of run-time level
    // `scenarioIndex`, then loads its scene, the final chunk, and calls back a frame later.
    engine::Routine LoadRunTimeLevel(int scenarioIndex, Callback scenarioLoaded);
    engine::Routine CleanScenarioRoutine(int index, Callback callback);

    engine::Vector3 m_lastPosition{0, 0, 0};
    engine::Vector3 m_firsPosition{0, 0, 0};
    std::map<int, std::vector<std::string>> m_loadedChunkNames;
    std::map<int, std::vector<engine::Handle<Chunk>>> m_loadedChunkRoots;
    std::map<int, int> m_levelSizes;
    std::vector<int> m_difficultyArray;
    int m_loadingScenario = 0;
};
}  // namespace VXGameplay
