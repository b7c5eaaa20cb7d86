// Levels past the campaign's end, made while the game runs: the level generator proposes one
// for the level's index from the recipes its pacing picks, the route solver proves it winnable
// (and lost by doing nothing) on a worker thread, and only a proven level is ever built. A level
// whose proof is not done within its time budget is taken from a pool of levels proven when the
// game was made (shipped with their solutions). "Level N" keeps counting; the progress counter
// and stage records are the game's as before.
//
//   plan (Data/RunTimeLevels)  pacing: a ScenarioDifficulty, one Difficulty per run-time level
//                              pools: per Difficulty, the recipes drawn from
//                              fallback: the proven shipped levels
//
// Deterministic: level index i is proposed from seeds of i alone, so level 61 is the same
// layout for every player whose proof of it finished; once a level's scene is chosen it stays
// chosen for the rest of the run (a retry shows the same layout).
//
// Threading: the world's main thread calls everything here; one worker thread at a time runs
// the prover, which plays the proposals in worlds of its own. The worker is stopped and joined
// when the world goes (after the proof under way checks its cancel flag).
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/content/asset.h"
#include "engine/content/type_registry.h"
#include "engine/runtime/world_system.h"
#include "game/levels/level_generator.h"

namespace VXGameplay
{
class ScenarioDifficulty;

// The recipes of one difficulty.
struct RecipePool
{
    std::vector<LevelRecipe> m_recipes;

    // Content fields: m_recipes.
    static void Reflect(engine::TypeBuilder<RecipePool>& b);
};

// The run-time levels' data asset (written by tools/level_gen).
class RunTimeLevelPlan : public engine::DataAsset
{
public:
    // One Difficulty per run-time level (its first chunk difficulty); past the last, the list
    // starts over.
    std::shared_ptr<ScenarioDifficulty> m_pacing;
    // Indexed by Difficulty.
    std::vector<RecipePool> m_pools;
    // Proven levels shipped with their solutions.
    std::vector<std::string> m_fallback;
    // Real seconds a level may wait for its proof when it is to be built.
    float m_proofSeconds = 8.0f;
    // Proposals tried per level before the fallback is taken.
    int m_attempts = 12;

    // Content fields: the members above.
    static void Reflect(engine::TypeBuilder<RunTimeLevelPlan>& b);
};

class RunTimeLevels : public engine::WorldSystem
{
public:
    // Plays the level registered as `scene` and, when it is winnable and doing nothing loses
    // it, returns the winning routes' input script (solution-file text). Called on the worker
    // thread; must give up (nullopt) soon after `cancel` turns true.
    using Prover =
        std::function<std::optional<std::string>(const std::string& scene, const std::atomic<bool>& cancel)>;
    // The executable installs the game's route solver here at start-up (process-wide). Without
    // one every run-time level comes from the fallback pool.
    static void SetProver(Prover prover);
    static bool HasProver();
    // Keeps the proof of the level last built across runs, so that a game started again on that
    // level builds it at once instead of proving it again. `load` gives the kept record (empty:
    // none), `store` replaces it; both are called on the main thread. Installed at start-up like
    // the prover (process-wide); without one every start proves its level again.
    struct ProofStore
    {
        std::function<std::string()> load;
        std::function<void(const std::string& record)> store;
    };
    static void SetProofStore(ProofStore store);

    explicit RunTimeLevels(engine::World& world);
    ~RunTimeLevels() override;

    // Levels from `campaignLength` on are run-time levels, made by `plan`.
    void Configure(std::shared_ptr<RunTimeLevelPlan> plan, int campaignLength);
    bool Configured() const { return m_plan != nullptr; }
    int CampaignLength() const { return m_campaignLength; }

    // Starts proving level `levelIndex`, unless it is chosen, proven or under way already.
    void Prefetch(int levelIndex);
    // True while the level can still become a proven generated one (its proof is under way).
    bool Pending(int levelIndex) const;
    // The scene of level `levelIndex`, chosen now if it was not: the proven generated level,
    // or a fallback level when its proof is not done (or failed). The choice sticks.
    std::string ChooseScene(int levelIndex);
    // The winning script of a proven generated scene (for autoplay); nullopt for other scenes.
    std::optional<std::string> SolutionOf(const std::string& scene) const;
    // The table of a proven generated scene; nullopt for other scenes.
    std::optional<LevelDescription> LevelOf(const std::string& scene) const;

    // Real seconds a build may wait for a pending proof (the plan's, unless set).
    float ProofSeconds() const;
    void SetProofSeconds(float seconds) { m_proofSecondsOverride = seconds; }

    // The recipe of level `levelIndex` by the plan's pacing and pools.
    LevelRecipe RecipeFor(int levelIndex) const;
    // The generator's seed for a proposal of level `levelIndex`.
    static uint64_t SeedFor(int levelIndex, int attempt);
    // The scene name a run-time level is registered under: "Run061" for index 60 (level 61).
    static std::string SceneName(int levelIndex);

private:
    struct Proof
    {
        bool done = false;
        std::optional<LevelDescription> level;
        std::string solution;
        int attempt = 0;  // the proposal proved
    };
    void Work(int levelIndex, LevelRecipe recipe, int attempts);
    // The kept proof of `levelIndex` when its record is of that level and the generator still
    // makes the same scene from it (a record from another version of the game is not trusted).
    std::optional<Proof> KeptProof(int levelIndex) const;
    void KeepProof(int levelIndex, const Proof& proof) const;
    void Join();

    std::shared_ptr<RunTimeLevelPlan> m_plan;
    int m_campaignLength = 0;
    std::optional<float> m_proofSecondsOverride;
    std::map<int, std::string> m_chosen;  // main thread only

    mutable std::mutex m_mutex;  // guards m_proofs
    std::map<int, Proof> m_proofs;
    std::thread m_worker;
    std::atomic<bool> m_cancel{false};
};

}  // namespace VXGameplay
