/*
 * Settles which scene a level past the campaign uses: a generated one that has been proven, or one
 * from the plan's fallback pool. Prefetch first tries the record kept from an earlier run and
 * otherwise launches Work on a thread; Pending tells whether waiting still makes sense, and
 * ChooseScene fixes the result. The worker hands its outcome over in m_proofs under m_mutex, while
 * m_plan and m_chosen stay with the main thread. Configure and SetProver have to come before
 * Prefetch, which does nothing without a plan or a prover.
 */
#include "game/levels/run_time_levels.h"

#include <cstdio>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/content/content_cache.h"
#include "engine/platform/log.h"
#include "game/levels/difficulty.h"
#include "game/levels/scenario_difficulty.h"

namespace VXGameplay
{
namespace
{
// The installed prover. Set once at start-up, before any world runs a worker.
RunTimeLevels::Prover& InstalledProver()
{
    static RunTimeLevels::Prover s_prover;
    return s_prover;
}

RunTimeLevels::ProofStore& InstalledStore()
{
    static RunTimeLevels::ProofStore s_store;
    return s_store;
}

// FNV-1a of the scene's text: what a kept proof was made on.
uint64_t SceneHash(const LevelDescription& level)
{
    uint64_t hash = 14695981039346656037ull;
    for (const char c : SceneDocument(level).dump())
    {
        // The cast keeps bytes from 0x80 up from being sign-extended where char is signed, which
        // would change the hash between platforms.
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}
}  // namespace

void RecipePool::Reflect(engine::TypeBuilder<RecipePool>& b)
{
    b.Field("m_recipes", &RecipePool::m_recipes);
}

void RunTimeLevelPlan::Reflect(engine::TypeBuilder<RunTimeLevelPlan>& b)
{
    b.Field("m_pacing", &RunTimeLevelPlan::m_pacing)
        .Field("m_pools", &RunTimeLevelPlan::m_pools)
        .Field("m_fallback", &RunTimeLevelPlan::m_fallback)
        .Field("m_proofSeconds", &RunTimeLevelPlan::m_proofSeconds)
        .Field("m_attempts", &RunTimeLevelPlan::m_attempts);
}

void RunTimeLevels::SetProver(Prover prover)
{
    InstalledProver() = std::move(prover);
}

bool RunTimeLevels::HasProver()
{
    return static_cast<bool>(InstalledProver());
}

void RunTimeLevels::SetProofStore(ProofStore store)
{
    InstalledStore() = std::move(store);
}

// A kept record: "LEVEL ATTEMPT HASH" on its first line, the solution's text after it.
std::optional<RunTimeLevels::Proof> RunTimeLevels::KeptProof(int levelIndex) const
{
    const ProofStore& store = InstalledStore();
    if (!store.load)
        return std::nullopt;
    const std::string record = store.load();
    const size_t lineEnd = record.find('\n');
    if (lineEnd == std::string::npos)
        return std::nullopt;
    std::istringstream head(record.substr(0, lineEnd));
    int level = -1;
    int attempt = -1;
    uint64_t hash = 0;
    // "60 3 HASH" is read as level index 60, attempt 3. There is one record only, so one for
    // another level counts as none.
    if (!(head >> level >> attempt >> hash) || level != levelIndex || attempt < 0)
        return std::nullopt;
    Proof proof;
    // The record holds no level table: it is rebuilt from index and attempt, and the hash shows
    // whether recipes and generator still give the scene the solution was made for.
    proof.level = ProposeLevel(RecipeFor(levelIndex), SeedFor(levelIndex, attempt), SceneName(levelIndex));
    if (SceneHash(*proof.level) != hash)
        return std::nullopt;
    proof.solution = record.substr(lineEnd + 1);
    proof.attempt = attempt;
    proof.done = !proof.solution.empty();
    return proof.done ? std::optional<Proof>(std::move(proof)) : std::nullopt;
}

void RunTimeLevels::KeepProof(int levelIndex, const Proof& proof) const
{
    const ProofStore& store = InstalledStore();
    if (!store.store || !proof.level)
        return;
    store.store(std::to_string(levelIndex) + " " + std::to_string(proof.attempt) + " " +
                std::to_string(SceneHash(*proof.level)) + "\n" + proof.solution);
}

RunTimeLevels::RunTimeLevels(engine::World& world) : WorldSystem(world) {}

// Has to join here, while the mutex and map that Work writes to still exist; destroying a joinable
// std::thread would also end the process.
RunTimeLevels::~RunTimeLevels()
{
    Join();
}

// Raises the flag before waiting, so that the prover gives up early, and lowers it afterwards, or
// the next worker would stop before its first attempt. Must not be called with m_mutex held, since
// Work takes it to deliver its result.
void RunTimeLevels::Join()
{
    m_cancel = true;
    if (m_worker.joinable())
        m_worker.join();
    m_cancel = false;
}

void RunTimeLevels::Configure(std::shared_ptr<RunTimeLevelPlan> plan, int campaignLength)
{
    m_plan = std::move(plan);
    m_campaignLength = campaignLength;
}

std::string RunTimeLevels::SceneName(int levelIndex)
{
    char name[16];
    std::snprintf(name, sizeof name, "Run%03d", levelIndex + 1);
    return name;
}

uint64_t RunTimeLevels::SeedFor(int levelIndex, int attempt)
{
    // Attempts of different levels get different seeds while attempts stay below 1000003: index
    // 60, attempt 2 gives 60000182 before the XOR.
    return 0x52554E54494D45ull ^
           (static_cast<uint64_t>(levelIndex) * 1000003ull + static_cast<uint64_t>(attempt));
}

float RunTimeLevels::ProofSeconds() const
{
    if (m_proofSecondsOverride)
        return *m_proofSecondsOverride;
    return m_plan ? m_plan->m_proofSeconds : 0.0f;
}

LevelRecipe RunTimeLevels::RecipeFor(int levelIndex) const
{
    if (!m_plan)
        return {};
    const int k = std::max(levelIndex - m_campaignLength, 0);
    // Hard applies when there is no pacing, or when the pacing entry has no chunks.
    int difficulty = static_cast<int>(Difficulty::DIFFICULTY_HARD);
    if (m_plan->m_pacing && !m_plan->m_pacing->Levels.empty())
    {
        const auto& levels = m_plan->m_pacing->Levels;
        // The list wraps: with a campaign of 60 and 2 entries, index 63 gives k = 3 and takes
        // entry 1.
        const auto& chunks = levels[static_cast<size_t>(k) % levels.size()].m_chunkDifficulties;
        if (!chunks.empty())
            difficulty = static_cast<int>(chunks.front());
    }
    // The pool of that difficulty, or the nearest easier one that has recipes.
    for (int d = std::min(difficulty, static_cast<int>(m_plan->m_pools.size()) - 1); d >= 0; --d)
    {
        const auto& recipes = m_plan->m_pools[static_cast<size_t>(d)].m_recipes;
        if (!recipes.empty())
        {
            // Spread over the pool by index, so that neighbouring levels differ.
            const uint64_t pick = (static_cast<uint64_t>(levelIndex) * 2654435761ull) >> 7;
            // With a pool of 3, index 60 picks recipe 1 and index 61 picks recipe 2.
            return recipes[pick % recipes.size()];
        }
    }
    // No pool at this difficulty or below has recipes: the empty recipe still yields a level, as
    // ProposeLevel adds one gunman.
    return {};
}

void RunTimeLevels::Prefetch(int levelIndex)
{
    if (!m_plan || !HasProver() || levelIndex < m_campaignLength || m_chosen.count(levelIndex))
        return;
    {
        std::lock_guard lock(m_mutex);
        // A finished proof without a level counts too, so a level that failed is not tried again.
        if (m_proofs.count(levelIndex))
            return;
    }
    // Proven in an earlier run: built from its record, not proved again.
    if (std::optional<Proof> kept = KeptProof(levelIndex);
        kept &&
        engine::ContentCache::Instance().RegisterScene(SceneName(levelIndex), SceneDocument(*kept->level)))
    {
        std::lock_guard lock(m_mutex);
        m_proofs[levelIndex] = std::move(*kept);
        return;
    }
    // One proof at a time: a proof that nobody waits for any more makes way.
    Join();
    {
        std::lock_guard lock(m_mutex);
        // The unfinished entry makes Pending true at once. It has to be written before the thread
        // starts, or it could overwrite the worker's result.
        m_proofs[levelIndex] = {};
    }
    const int attempts = std::max(m_plan->m_attempts, 1);
    // The recipe is worked out here and passed by value, so the worker never reads m_plan. Join
    // has left m_worker empty; assigning over a running thread would end the process.
    m_worker = std::thread(&RunTimeLevels::Work, this, levelIndex, RecipeFor(levelIndex), attempts);
}

void RunTimeLevels::Work(int levelIndex, LevelRecipe recipe, int attempts)
{
    const std::string scene = SceneName(levelIndex);
    Proof proof;
    for (int attempt = 0; attempt < attempts && !m_cancel; ++attempt)
    {
        LevelDescription level = ProposeLevel(recipe, SeedFor(levelIndex, attempt), scene);
        // A proposal whose scene has content errors is never shown, however it plays (the count
        // is the process's: an error of the game's own meanwhile costs this proposal only).
        const int errors = engine::Log::ContentErrorCount();
        if (!engine::ContentCache::Instance().RegisterScene(scene, SceneDocument(level)) ||
            engine::Log::ContentErrorCount() != errors)
            continue;
        if (std::optional<std::string> solution = InstalledProver()(scene, m_cancel))
        {
            proof.level = std::move(level);
            proof.solution = std::move(*solution);
            proof.attempt = attempt;
            break;
        }
    }
    // Set on success, failure and cancel alike, so that Pending turns false. Without a level in
    // the proof, ChooseScene goes to the fallback.
    proof.done = true;
    std::lock_guard lock(m_mutex);
    m_proofs[levelIndex] = std::move(proof);
}

bool RunTimeLevels::Pending(int levelIndex) const
{
    if (m_chosen.count(levelIndex))
        return false;
    std::lock_guard lock(m_mutex);
    auto it = m_proofs.find(levelIndex);
    // A level that was never prefetched has no entry and is not pending.
    return it != m_proofs.end() && !it->second.done;
}

std::string RunTimeLevels::ChooseScene(int levelIndex)
{
    if (auto it = m_chosen.find(levelIndex); it != m_chosen.end())
        return it->second;
    std::string scene;
    std::optional<Proof> proven;
    {
        std::lock_guard lock(m_mutex);
        auto it = m_proofs.find(levelIndex);
        if (it != m_proofs.end() && it->second.done && it->second.level)
        {
            scene = SceneName(levelIndex);
            // Copied so that KeepProof can hash the scene and call the store without holding the
            // lock the worker needs.
            proven = it->second;
        }
    }
    if (proven)
        KeepProof(levelIndex, *proven);
    if (scene.empty())
    {
        if (!m_plan || m_plan->m_fallback.empty())
        {
            engine::Log::Error("RunTimeLevels: level " + std::to_string(levelIndex + 1) +
                               " has neither a proven level nor a fallback level");
            // Returns before m_chosen is written, so a later call for this level tries again.
            return {};
        }
        const auto& pool = m_plan->m_fallback;
        // Goes round the pool in order: with a campaign of 60 and 5 fallback scenes, index 60
        // takes the first and index 65 the first again.
        scene = pool[static_cast<size_t>(levelIndex - m_campaignLength) % pool.size()];
        engine::Log::Info("RunTimeLevels: level " + std::to_string(levelIndex + 1) +
                          " is the fallback level " + scene);
    }
    m_chosen[levelIndex] = scene;
    return scene;
}

// Searches by scene name, as the map is keyed by level index. Fallback scenes have no proof entry
// and so give nullopt. The text is copied out under the lock.
std::optional<std::string> RunTimeLevels::SolutionOf(const std::string& scene) const
{
    std::lock_guard lock(m_mutex);
    for (const auto& [index, proof] : m_proofs)
        if (proof.done && proof.level && proof.level->scene == scene)
            return proof.solution;
    return std::nullopt;
}

std::optional<LevelDescription> RunTimeLevels::LevelOf(const std::string& scene) const
{
    std::lock_guard lock(m_mutex);
    for (const auto& [index, proof] : m_proofs)
        if (proof.done && proof.level && proof.level->scene == scene)
            return proof.level;
    return std::nullopt;
}

}  // namespace VXGameplay
