#include "game/levels/scenario_manager.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "engine/content/scene_manager.h"
#include "engine/math/random.h"
#include "engine/platform/log.h"
#include "engine/runtime/world.h"
#include "game/levels/chunk.h"
#include "game/levels/chunks.h"
#include "game/levels/level_selection.h"
#include "game/levels/run_time_levels.h"
#include "game/levels/scenario_difficulty.h"

namespace VXGameplay
{
void ScenarioManager::Reflect(engine::TypeBuilder<ScenarioManager>& b)
{
    b.Field("m_loader", &ScenarioManager::m_loader)
        .Field("m_difficultyOverride", &ScenarioManager::m_difficultyOverride)
        .Field("m_assureEveryChunk", &ScenarioManager::m_assureEveryChunk)
        .Field("m_loopedLevelbuffer", &ScenarioManager::m_loopedLevelbuffer)
        .Field("m_runTimeLevels", &ScenarioManager::m_runTimeLevels);
}

void ScenarioManager::Init()
{
    if (m_runTimeLevels)
        GetWorld().GetSystem<RunTimeLevels>().Configure(m_runTimeLevels,
                                                        static_cast<int>(Chunks::SimpleLevels.size()));
}

bool ScenarioManager::IsRunTimeLevel(int scenarioIndex) const
{
    return m_loader == Loader::LOAD_SIMPLE && m_runTimeLevels &&
           scenarioIndex >= static_cast<int>(Chunks::SimpleLevels.size());
}

// ---- Queries ----

int ScenarioManager::LoppedLevelBuffer() const
{
    // With 7 simple levels a setting of 20 gives 7, while -1 passes through as -1, so callers must
    // deal with values below 1.
    return std::min(static_cast<int>(Chunks::SimpleLevels.size()), m_loopedLevelbuffer);
}

engine::Vector3 ScenarioManager::NextChunkPosition()
{
    const ScenarioManager* instance = PeekInstance();
    return instance ? instance->m_lastPosition : engine::Vector3{0, 0, 0};
}

engine::Vector3 ScenarioManager::CurrentChunkPosition()
{
    const ScenarioManager* instance = PeekInstance();
    return instance ? instance->m_firsPosition : engine::Vector3{0, 0, 0};
}

// The index is clamped at both ends: with the shipped ten sizes, level 12 reads entry 9 (4 chunks)
// and a negative level reads entry 0 (3 chunks).
int ScenarioManager::GetLevelSize(int scenarioIndex) const
{
    const auto& sizes = Chunks::ScenarioSizes;
    if (sizes.empty())
        return 0;
    const int last = static_cast<int>(sizes.size()) - 1;
    return sizes[static_cast<size_t>(std::clamp(scenarioIndex, 0, last))];
}

int ScenarioManager::GetTotalDifficulty(int scenarioIndex) const
{
    const int every = Chunks::IncreaseDifficultEveryXLevels;
    // Integer division: with a step of 5, levels 0 to 4 give 0 and level 12 gives 2.
    return every == 0 ? 0 : scenarioIndex / every;
}

int ScenarioManager::GetLoopedLevel(int levelIndex) const
{
    const int count = static_cast<int>(Chunks::SimpleLevels.size());
    const int buffer = LoppedLevelBuffer();
    if (buffer <= 0)
    {
        // A buffer of 0 or below -1 would index outside the list; stay on the last level.
        engine::Log::Error("ScenarioManager: loop buffer " + std::to_string(m_loopedLevelbuffer) +
                           " is invalid (use -1 or at least 1); repeating the last simple level");
        return count - 1;
    }
    // Needs levelIndex >= count, or the remainder turns negative. With 7 levels and a buffer of 3,
    // level 7 gives 4, level 8 gives 5, level 9 gives 6 and level 10 is back at 4.
    return count - buffer + ((levelIndex - count) % buffer);
}

int ScenarioManager::SimpleLevelIndex(int scenarioIndex) const
{
    const int count = static_cast<int>(Chunks::SimpleLevels.size());
    if (count == 0)
        return -1;
    if (scenarioIndex < count)
        return std::max(scenarioIndex, 0);
    // Must come before GetLoopedLevel, which treats -1 as an invalid buffer and logs an error.
    if (m_loopedLevelbuffer == -1)
        return count - 1;
    return GetLoopedLevel(scenarioIndex);
}

int ScenarioManager::NameKey(int scenarioIndex) const
{
    const int count = static_cast<int>(Chunks::SimpleLevels.size());
    if (IsRunTimeLevel(scenarioIndex))
        return scenarioIndex;
    if (m_loader == Loader::LOAD_SIMPLE && scenarioIndex >= count && m_loopedLevelbuffer == -1)
        return count - 1;
    return scenarioIndex;
}

std::vector<Chunk*> ScenarioManager::GetChunksForLevel(int levelIndex) const
{
    std::vector<Chunk*> out;
    auto it = m_loadedChunkRoots.find(levelIndex);
    if (it == m_loadedChunkRoots.end())
    {
        engine::Log::Error("ScenarioManager: no chunks are filed under level " + std::to_string(levelIndex));
        return out;
    }
    // Handles of chunks destroyed since they registered give null and are left out, so the result
    // can be shorter than the record, or empty without an error.
    for (const auto& chunk : it->second)
        if (Chunk* live = chunk.Get())
            out.push_back(live);
    return out;
}

int ScenarioManager::GetScenarioSize(int index) const
{
    auto it = m_levelSizes.find(index);
    if (it == m_levelSizes.end())
    {
        engine::Log::Error("ScenarioManager: level " + std::to_string(index) + " has not been built");
        return 0;
    }
    return it->second;
}

std::vector<std::string> ScenarioManager::GetChunkNames(int nameKey) const
{
    auto it = m_loadedChunkNames.find(nameKey);
    return it == m_loadedChunkNames.end() ? std::vector<std::string>{} : it->second;
}

float ScenarioManager::CalculateProgress(float position) const
{
    const float first = m_firsPosition.y;
    const float last = m_lastPosition.y;
    // A flat build (start and cursor at the same height) has no progress to measure.
    if (last == first)
        return 0.0f;
    // Not clamped: with the start at 0 and the cursor at 40, a height of 10 gives 0.25 and 50
    // gives 1.25. A level that runs downwards works too, as both differences change sign.
    return (position - first) / (last - first);
}

// ---- Loading ----

void ScenarioManager::Configure(Loader loader, std::shared_ptr<ScenarioDifficulty> difficulty,
                                bool assureEveryChunk)
{
    m_loader = loader;
    m_difficultyOverride = std::move(difficulty);
    m_assureEveryChunk = assureEveryChunk;
}

void ScenarioManager::LoadChunk(const std::string& sceneName, int scenarioIndex)
{
    // An empty name is how the catalogue switches a chunk slot off.
    if (sceneName.empty())
        return;
    // Filed when the load is requested, not when it succeeds, so UnloadScenario has to check that
    // the scene exists.
    m_loadedChunkNames[scenarioIndex].push_back(sceneName);
    engine::SceneManager::LoadScene(sceneName, engine::LoadSceneMode::Additive);
}

void ScenarioManager::GenerateScenario(int scenarioIndex, Callback scenarioLoaded, bool resetPosition)
{
    m_loadingScenario = scenarioIndex;
    m_levelSizes[scenarioIndex] = 0;

    if (resetPosition)
    {
        m_lastPosition = {0, 0, 0};
        m_firsPosition = {0, 0, 0};
    }
    else
    {
        m_firsPosition = m_lastPosition;
    }
    m_lastPosition = m_lastPosition + Chunks::SCENARIO_START_OFFSET;

    const int nameKey = NameKey(scenarioIndex);
    LoadChunk(Chunks::StarterChunk, nameKey);

    const LevelSelection* selection = GetWorld().FindSystem<LevelSelection>();
    if (selection && !selection->scene.empty())
    {
        // A tool chose the level: its scene is the whole body, in every mode.
        LoadChunk(selection->scene, nameKey);
    }
    else if (IsRunTimeLevel(scenarioIndex))
    {
        // The body, the final chunk and the callback follow once the level is chosen.
        StartRoutine(LoadRunTimeLevel(scenarioIndex, std::move(scenarioLoaded)));
        return;
    }
    else if (m_loader == Loader::LOAD_SIMPLE)
    {
        const int simple = SimpleLevelIndex(scenarioIndex);
        if (simple >= 0)
        {
            LoadChunk(Chunks::SimpleLevels[static_cast<size_t>(simple)], nameKey);
            LoadChunk(Chunks::InBetweenChunk, nameKey);
        }
    }
    else if (scenarioIndex >= 0 && scenarioIndex < static_cast<int>(Chunks::LevelOverride.size()))
    {
        // A fixed body takes precedence over both difficulty modes.
        const auto& names = Chunks::LevelOverride[static_cast<size_t>(scenarioIndex)];
        for (size_t i = 0; i < names.size(); ++i)
        {
            if (i > 0)
                LoadChunk(Chunks::InBetweenChunk, nameKey);
            LoadChunk(names[i], nameKey);
            ++m_levelSizes[scenarioIndex];
        }
    }
    else if (m_loader == Loader::SCALE_DIFFICULTY)
    {
        LoadScaledBody(scenarioIndex);
    }
    else if (m_loader == Loader::OVERRIDE_DIFFICULTY)
    {
        LoadOverrideBody(scenarioIndex);
    }

    LoadChunk(Chunks::FinalChunk, nameKey);
    // The first level made at run time is proved while the campaign's last ones are played.
    if (m_runTimeLevels && m_loader == Loader::LOAD_SIMPLE)
        GetWorld().GetSystem<RunTimeLevels>().Prefetch(scenarioIndex + 1);
    StartRoutine(AfterSceneLoadedActions(std::move(scenarioLoaded)));
}

// Picks one scene for each entry of the difficulty array. Names are filed under the plain level
// index, which equals NameKey outside simple loading.
void ScenarioManager::LoadScaledBody(int scenarioIndex)
{
    // Drawn from the generator as it stands; only the picks below are reseeded.
    GenerateDifficultyArray(scenarioIndex);
    engine::Random::InitState(Chunks::RandomSeedFudge + scenarioIndex);
    // The drawn value is discarded: the flag changes no difficulty, just the number of draws made
    // before the picks.
    if (m_assureEveryChunk)
        (void)engine::Random::Range(0, static_cast<int>(m_difficultyArray.size()));

    const auto& pools = Chunks::ChunksByDifficulty;
    for (size_t i = 0; i < m_difficultyArray.size(); ++i)
    {
        const int difficulty = m_difficultyArray[i];
        std::string picked;
        // The hardest pool that does not exceed the chunk's difficulty.
        for (int j = static_cast<int>(pools.size()) - 1; j >= 0; --j)
        {
            // With five pools, difficulty 7 skips nothing and uses pool 4, while difficulty 2
            // skips 4 and 3 and uses pool 2. If the chosen pool is empty there is no fallback to
            // an easier one: the name stays empty and LoadChunk ignores it.
            if (j > difficulty)
                continue;
            const auto& pool = pools[static_cast<size_t>(j)];
            if (!pool.empty())
                picked = pool[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(pool.size())))];
            else
                engine::Log::Error("ScenarioManager: the chunk pool of difficulty " + std::to_string(j) +
                                   " is empty");
            break;
        }
        if (i > 0)
            LoadChunk(Chunks::InBetweenChunk, scenarioIndex);
        LoadChunk(picked, scenarioIndex);
        ++m_levelSizes[scenarioIndex];
    }
}

void ScenarioManager::LoadOverrideBody(int scenarioIndex)
{
    // The seed depends on the level alone, so unchanged pools and difficulties give a level the
    // same chunks on every build.
    engine::Random::InitState(Chunks::RandomSeedFudge + scenarioIndex);
    if (!m_difficultyOverride)
        return;
    const auto& levels = m_difficultyOverride->Levels;
    if (levels.empty())
    {
        engine::Log::Error("ScenarioManager: the difficulty asset '" + m_difficultyOverride->path() +
                           "' has no levels");
        return;
    }
    const int level = std::clamp(scenarioIndex, 0, static_cast<int>(levels.size()) - 1);
    const auto& pools = Chunks::ChunksByDifficulty;
    for (Difficulty d : levels[static_cast<size_t>(level)].m_chunkDifficulties)
    {
        const int index = static_cast<int>(d);
        // The pool must match exactly here, unlike in scaled mode; an entry without a usable pool
        // is logged and skipped, and the rest still load.
        if (index < 0 || index >= static_cast<int>(pools.size()) || pools[static_cast<size_t>(index)].empty())
        {
            engine::Log::Error("ScenarioManager: difficulty " + std::to_string(index) + " of '" +
                               m_difficultyOverride->path() + "' has no chunk pool");
            continue;
        }
        const auto& pool = pools[static_cast<size_t>(index)];
        LoadChunk(pool[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(pool.size())))],
                  scenarioIndex);
    }
}

void ScenarioManager::GenerateDifficultyArray(int scenarioIndex)
{
    const int count = std::max(GetLevelSize(scenarioIndex), 0);
    const int base = GetTotalDifficulty(scenarioIndex);
    m_difficultyArray.assign(static_cast<size_t>(count), 0);
    // The upper bound is exclusive, so values run from base - 2 to base and negatives become 0.
    // Level 12 has base 2 and draws 0, 1 or 2; level 0 draws -2 to 0 and so always ends at 0.
    for (int& difficulty : m_difficultyArray)
        difficulty = std::max(engine::Random::Range(base - 2, base + 1), 0);
    if (count > 1)
    {
        // Fisher-Yates shuffle: each slot from the back swaps with a random slot at or before it,
        // itself included.
        for (int k = count - 1; k >= 1; --k)
        {
            const int r = engine::Random::Range(0, k + 1);
            std::swap(m_difficultyArray[static_cast<size_t>(k)], m_difficultyArray[static_cast<size_t>(r)]);
        }
    }
}

// Loads the one scene without starter, final chunk or start offset. keepSamePos wins over
// resetPosition when both are set.
void ScenarioManager::GenerateSceneByName(int scenarioIndex, const std::string& sceneName,
                                          Callback scenarioLoaded, bool resetPosition, bool keepSamePos)
{
    m_loadingScenario = scenarioIndex;
    if (keepSamePos)
    {
        m_lastPosition = m_firsPosition;
    }
    else if (resetPosition)
    {
        m_lastPosition = {0, 0, 0};
        m_firsPosition = {0, 0, 0};
    }
    else
    {
        m_firsPosition = m_lastPosition;
    }
    LoadChunk(sceneName, scenarioIndex);
    StartRoutine(AfterSceneLoadedActions(std::move(scenarioLoaded)));
}

int ScenarioManager::ChunkSeed(const std::string& sceneName)
{
    // FNV-1a: the same number for the same name on every platform and in every run.
    uint32_t hash = 2166136261u;
    for (unsigned char c : sceneName)
        hash = (hash ^ c) * 16777619u;
    return Chunks::RandomSeedFudge + static_cast<int>(hash & 0x3fffffffu);
}

void ScenarioManager::RegisterChunk(Chunk* newChunk)
{
    if (!newChunk)
        return;
    // In simple loading a level is one scene, and it starts from the same state whatever was
    // played before it, on a retry and in the route solver's simulations: the generator is
    // seeded from its name before any of its objects draws from it (the root comes first in its
    // file), and its fixed steps are counted from its first frame (the part of a step left over
    // from earlier frames is dropped).
    if (m_loader == Loader::LOAD_SIMPLE)
        if (const std::string* scene = GetWorld().scenes().NameOf(newChunk->gameObject().scene()))
        {
            engine::Random::InitState(ChunkSeed(*scene));
            GetWorld().clock().fixedAccumulator = 0;
        }
    m_lastPosition = newChunk->transform().position() + newChunk->EndPoint() + Chunks::CHUNK_BETWEEN_OFFSET +
                     Chunks::CHUNK_START_OFFSET;
    m_loadedChunkRoots[m_loadingScenario].push_back(engine::Handle<Chunk>(newChunk));
}

engine::Routine ScenarioManager::LoadRunTimeLevel(int scenarioIndex, Callback scenarioLoaded)
{
    RunTimeLevels& levels = GetWorld().GetSystem<RunTimeLevels>();
    levels.Prefetch(scenarioIndex);
    // The budget is wall time: the proof runs on a worker, whatever pace the frames keep.
    const auto begin = std::chrono::steady_clock::now();
    const std::chrono::duration<double> budget(levels.ProofSeconds());
    while (levels.Pending(scenarioIndex) && std::chrono::steady_clock::now() - begin < budget)
        co_await engine::NextFrame{};
    // A build requested meanwhile files its chunks under its own level; this one gives way.
    if (m_loadingScenario != scenarioIndex)
        co_return;
    LoadChunk(levels.ChooseScene(scenarioIndex), scenarioIndex);
    LoadChunk(Chunks::FinalChunk, scenarioIndex);
    // The next level's proof runs while this one is played.
    levels.Prefetch(scenarioIndex + 1);
    co_await engine::NextFrame{};
    if (scenarioLoaded)
        scenarioLoaded();
}

// The callback is taken by value so that the coroutine owns it across the wait; a reference could
// dangle by the time it resumes.
engine::Routine ScenarioManager::AfterSceneLoadedActions(Callback scenarioLoaded)
{
    co_await engine::NextFrame{};
    if (scenarioLoaded)
        scenarioLoaded();
}

// ---- Tear-down ----

void ScenarioManager::CleanScenario(int index, Callback callback)
{
    StartRoutine(CleanScenarioRoutine(index, std::move(callback)));
}

void ScenarioManager::CleanAll(Callback callback)
{
    CleanScenario(-1, std::move(callback));
}

engine::Routine ScenarioManager::CleanScenarioRoutine(int index, Callback callback)
{
    if (index == -1)
    {
        // Roots of a level beyond the simple list are filed under its own index while its names
        // sit under the shared name key, so walk the levels that hold roots as well.
        std::vector<int> keys;
        // Example: with 7 simple levels and no loop buffer, level 9 has roots under 9 and names
        // under 6. Key 9 unloads both through NameKey; key 6, if it holds no roots, then returns
        // at once.
        for (const auto& entry : m_loadedChunkRoots)
            keys.push_back(entry.first);
        for (const auto& entry : m_loadedChunkNames)
            if (std::find(keys.begin(), keys.end(), entry.first) == keys.end())
                keys.push_back(entry.first);
        for (int key : keys)
            UnloadScenario(key);
        m_loadedChunkRoots.clear();
        m_loadedChunkNames.clear();
    }
    else
    {
        // Must run before the two erases, since it reads both records. m_levelSizes is kept, so
        // GetScenarioSize still answers for a level that was torn down.
        UnloadScenario(index);
        m_loadedChunkNames.erase(NameKey(index));
        m_loadedChunkRoots.erase(index);
    }
    co_await engine::NextFrame{};
    if (callback)
        callback();
}

void ScenarioManager::UnloadScenario(int index)
{
    auto roots = m_loadedChunkRoots.find(index);
    if (roots == m_loadedChunkRoots.end() || roots->second.empty())
        return;
    // A chunk may already be gone, for instance through HandleCleanChunks, so each weak handle is
    // checked before its object is destroyed.
    for (const auto& chunk : roots->second)
        if (Chunk* live = chunk.Get())
            engine::Destroy(&live->gameObject());

    auto names = m_loadedChunkNames.find(NameKey(index));
    if (names == m_loadedChunkNames.end())
        return;
    for (const std::string& sceneName : names->second)
    {
        // A name whose scene never loaded was reported when the load was asked for.
        if (engine::SceneManager::GetSceneByName(sceneName).IsValid())
            engine::SceneManager::UnloadSceneAsync(sceneName);
    }
}
}  // namespace VXGameplay
