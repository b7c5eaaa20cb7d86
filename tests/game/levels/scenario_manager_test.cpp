// The scenario assembler and the chunk catalogue: the three loader modes, the name key and
// looping, placement of chunk roots end to end, tear-down, callbacks one frame after the
// request, deterministic picks per level, and bad content (missing scenes, scenes without a
// chunk root, empty catalogue names).
#include "game/levels/scenario_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "common/world/world_fixture.h"
#include "engine/animation/register_animation.h"
#include "engine/content/scene_manager.h"
#include "engine/math/random.h"
#include "engine/physics/register_physics_types.h"
#include "engine/platform/log.h"
#include "engine/render/render.h"
#include "game/actors/enemy_base.h"
#include "game/actors/register_actors.h"
#include "game/levels/chunk.h"
#include "game/levels/chunks.h"
#include "game/levels/difficulty.h"
#include "game/levels/level_description.h"
#include "game/levels/level_generator.h"
#include "game/levels/register_levels.h"
#include "game/levels/run_time_levels.h"
#include "game/levels/scenario_difficulty.h"

using namespace VXGameplay;
using engine::Vector3;
using Loader = ScenarioManager::Loader;

namespace
{
// These tests drive the scenario manager through build, frame step and clean-up, and check which
// scenes it names, where their chunk roots land and when its callbacks run. A test adjusts the
// static Chunks catalogue, obtains a configured manager and calls GenerateScenario; the chunk
// names are known at once, but scenes and roots exist only after Step. The catalogue and the
// manager's placement cursor are static and outlive a world, so the fixture resets both around
// each test. Errors logged on the way are collected through a log sink, which lets tests assert on
// bad content. Some tests use the shipped scenes, others the small scenes under this folder.
std::string TestLevelsRoot()
{
    return std::string(GUARDLINE_ASSETS_DIR) + "/test_levels";
}

class ScenarioTest : public testing_support::WorldTest
{
protected:
    void SetUp() override
    {
        // Component types are registered before any scene is loaded, since scene files refer to
        // components by type name.
        engine::RegisterPhysicsTypes();
        engine::RegisterRenderTypes();
        RegisterLevelTypes();
        // The shipped chunk scenes hold the game's characters.
        engine::RegisterAnimationTypes();
        RegisterActorTypes();
        Chunks::RestoreDefaults();
        ScenarioManager::ResetForTests();
        // The sink goes in before the world is set up, so errors logged during set-up are
        // collected too. The lambda holds its own copy of the shared pointer, so the list stays
        // alive for as long as the sink does.
        m_previousSink = engine::Log::SetSink(
            [errors = m_errors](engine::LogLevel level, std::string_view text)
            {
                if (level == engine::LogLevel::Error)
                    errors->push_back(std::string(text));
                return level != engine::LogLevel::Info;
            });
        testing_support::WorldTest::SetUp();
    }
    // The world goes first, while the sink still collects its errors; only then are the static
    // states reset for the next test and the earlier sink put back.
    void TearDown() override
    {
        testing_support::WorldTest::TearDown();
        ScenarioManager::ResetForTests();
        Chunks::RestoreDefaults();
        engine::Log::SetSink(m_previousSink);
    }

    // A world over the level test content instead of the shipped assets.
    void UseTestContent()
    {
        engine::WorldSettings settings;
        settings.assetsPath = TestLevelsRoot();
        Reset(settings);
    }

    // The seven-level catalogue the loop rule's cases are written against.
    static void UseSevenLevels()
    {
        Chunks::SimpleLevels = {"B03", "B04", "B05", "B06", "B01", "B02", "QX01"};
    }

    // Fetches the manager and configures it without a difficulty asset and with the assure flag
    // off. The default loop buffer of -1 means no looping: levels past the end of the list stay on
    // its last scene.
    ScenarioManager& Manager(Loader loader, int loopBuffer = -1)
    {
        ScenarioManager* manager = ScenarioManager::Instance();
        manager->Configure(loader, nullptr, false);
        manager->SetLoopedLevelBuffer(loopBuffer);
        return *manager;
    }

    // Names of the loaded scenes other than the one the manager's object lives in.
    std::vector<std::string> LoadedScenes() const
    {
        std::vector<std::string> names;
        for (int i = 0; i < world->scenes().sceneCount(); ++i)
        {
            engine::Scene scene = world->scenes().GetSceneAt(i);
            // Only names that the content can load are kept, which leaves out the scene that holds
            // the manager's own object.
            if (world->scenes().CanLoad(scene.name))
                names.push_back(scene.name);
        }
        return names;
    }
    int LoadedChunkCount() const { return static_cast<int>(world->FindObjectsOfType<Chunk>().size()); }
    // Matches a fragment rather than the whole message, so the wording around a scene name or
    // level number may change freely.
    bool HasError(const std::string& fragment) const
    {
        return std::any_of(m_errors->begin(), m_errors->end(),
                           [&](const std::string& e) { return e.find(fragment) != std::string::npos; });
    }

    std::shared_ptr<std::vector<std::string>> m_errors = std::make_shared<std::vector<std::string>>();
    engine::Log::Sink m_previousSink;
};
}  // namespace

TEST_F(ScenarioTest, CatalogueHoldsTheShippedValues)
{
    // The campaign: sixty levels, the hand-made ones where the teaching puts them.
    ASSERT_EQ(Chunks::SimpleLevels.size(), 60u);
    for (auto [index, scene] :
         {std::pair{0, "B03"}, std::pair{3, "B04"}, std::pair{4, "B05"}, std::pair{6, "B06"},
          std::pair{8, "B01"}, std::pair{10, "B02"}, std::pair{11, "QX01"}})
        EXPECT_EQ(Chunks::SimpleLevels[static_cast<size_t>(index)], scene) << index;
    ASSERT_EQ(Chunks::ChunksByDifficulty.size(), static_cast<size_t>(DIFFICULTY_COUNT));
    for (const auto& pool : Chunks::ChunksByDifficulty)
        EXPECT_EQ(pool, std::vector<std::string>{"Template"});
    ASSERT_EQ(Chunks::LevelOverride.size(), 1u);
    EXPECT_TRUE(Chunks::LevelOverride[0].empty());
    EXPECT_TRUE(Chunks::StarterChunk.empty() && Chunks::FinalChunk.empty() && Chunks::InBetweenChunk.empty());

    ScenarioManager& manager = Manager(Loader::SCALE_DIFFICULTY);
    struct Case
    {
        int level, size, difficulty;
    };
    for (Case c :
         {Case{0, 3, 0}, Case{4, 3, 0}, Case{5, 4, 1}, Case{9, 4, 1}, Case{12, 4, 2}, Case{100, 4, 20}})
    {
        EXPECT_EQ(manager.GetLevelSize(c.level), c.size) << c.level;
        EXPECT_EQ(manager.GetTotalDifficulty(c.level), c.difficulty) << c.level;
    }
    Chunks::IncreaseDifficultEveryXLevels = 0;
    EXPECT_EQ(manager.GetTotalDifficulty(12), 0);
}

TEST_F(ScenarioTest, SimpleLevelLoadsItsOneSceneAtTheOrigin)
{
    UseSevenLevels();
    ScenarioManager& manager = Manager(Loader::LOAD_SIMPLE);
    manager.GenerateScenario(3, nullptr, true);
    EXPECT_TRUE(LoadedScenes().empty());  // loads happen at the start of the next frame
    Step();
    EXPECT_EQ(LoadedScenes(), std::vector<std::string>{"B06"});
    EXPECT_EQ(manager.GetScenarioSize(3), 0);
    std::vector<Chunk*> roots = manager.GetChunksForLevel(3);
    ASSERT_EQ(roots.size(), 1u);
    EXPECT_EQ(roots[0]->transform().position(), (Vector3{0, 0, 0}));
    EXPECT_EQ(ScenarioManager::NextChunkPosition(), (Vector3{0, 0, 30}));
    EXPECT_TRUE(m_errors->empty());
}

TEST_F(ScenarioTest, LoopRuleAndNameKey)
{
    struct Case
    {
        int buffer, level;
        std::string scene;
        int nameKey;
    };
    const std::vector<Case> cases = {
        {-1, 6, "QX01", 6}, {-1, 12, "QX01", 6}, {3, 7, "B01", 7},  {3, 9, "QX01", 9},
        {3, 10, "B01", 10}, {1, 8, "QX01", 8},   {10, 7, "B03", 7}, {10, 13, "QX01", 13},
    };
    UseSevenLevels();
    for (const Case& c : cases)
    {
        Reset();
        ScenarioManager::ResetForTests();
        ScenarioManager& manager = Manager(Loader::LOAD_SIMPLE, c.buffer);
        manager.GenerateScenario(c.level, nullptr, true);
        EXPECT_EQ(manager.NameKey(c.level), c.nameKey) << c.buffer << "/" << c.level;
        EXPECT_EQ(manager.GetChunkNames(c.nameKey), std::vector<std::string>{c.scene})
            << c.buffer << "/" << c.level;
        Step();
        EXPECT_EQ(LoadedScenes(), std::vector<std::string>{c.scene}) << c.buffer << "/" << c.level;
        // Roots are filed under the level itself, whatever the name key.
        EXPECT_EQ(manager.GetChunksForLevel(c.level).size(), 1u) << c.buffer << "/" << c.level;
    }
}

TEST_F(ScenarioTest, LevelBeyondTheListBuildsAndCleansOneSceneEveryTime)
{
    UseSevenLevels();
    ScenarioManager& manager = Manager(Loader::LOAD_SIMPLE, -1);
    for (int round = 0; round < 3; ++round)
    {
        manager.GenerateScenario(12, nullptr, true);
        Step();
        ASSERT_EQ(LoadedScenes(), std::vector<std::string>{"QX01"}) << round;
        EXPECT_EQ(LoadedChunkCount(), 1);

        manager.CleanScenario(12, nullptr);
        EXPECT_TRUE(manager.GetChunkNames(6).empty());
        Step();  // the unload completes at the end of this frame
        EXPECT_TRUE(LoadedScenes().empty()) << round;
        EXPECT_EQ(LoadedChunkCount(), 0);
    }
    EXPECT_TRUE(m_errors->empty());
}

TEST_F(ScenarioTest, ChunksAreLaidEndToEnd)
{
    UseTestContent();
    // The outer index is the level, so this fixes level 0 to two chunks.
    Chunks::LevelOverride = {{"Long", "Short"}};
    ScenarioManager& manager = Manager(Loader::SCALE_DIFFICULTY);
    manager.GenerateScenario(0, nullptr, true);
    Step();
    std::vector<Chunk*> roots = manager.GetChunksForLevel(0);
    ASSERT_EQ(roots.size(), 2u);
    EXPECT_EQ(roots[0]->transform().position(), (Vector3{0, 0, 0}));
    // Long is 30 units deep, so Short begins at z 30.
    EXPECT_EQ(roots[1]->transform().position(), (Vector3{0, 0, 30}));
    // Content below the root moves with it.
    EXPECT_EQ(roots[1]->transform().Find("Content")->position(), (Vector3{1, 0, 32}));
    // Short adds its 25 units to the cursor: 30 + 25 = 55.
    EXPECT_EQ(ScenarioManager::NextChunkPosition(), (Vector3{0, 0, 55}));
    EXPECT_EQ(manager.GetScenarioSize(0), 2);

    // Without a reset the next build continues at the cursor, and the offsets are applied.
    Chunks::SCENARIO_START_OFFSET = {0, 0, 1};
    Chunks::CHUNK_BETWEEN_OFFSET = {0, 0, 2};
    Chunks::CHUNK_START_OFFSET = {0, 0, 3};
    Chunks::LevelOverride = {{}, {"Short"}};
    manager.GenerateScenario(1, nullptr, false);
    // The current position keeps the end of the previous build, while the next position already
    // includes the scenario start offset: 55 + 1 = 56. Both are set by the request, before any
    // scene loads.
    EXPECT_EQ(ScenarioManager::CurrentChunkPosition(), (Vector3{0, 0, 55}));
    EXPECT_EQ(ScenarioManager::NextChunkPosition(), (Vector3{0, 0, 56}));
    Step();
    ASSERT_EQ(manager.GetChunksForLevel(1).size(), 1u);
    EXPECT_EQ(manager.GetChunksForLevel(1)[0]->transform().position(), (Vector3{0, 0, 56}));
    // After placement the cursor passes the chunk's 25 units plus the between and chunk start
    // offsets: 56 + 25 + 2 + 3 = 86.
    EXPECT_EQ(ScenarioManager::NextChunkPosition(), (Vector3{0, 0, 56 + 25 + 2 + 3}));
}

TEST_F(ScenarioTest, StarterFinalAndInBetweenChunks)
{
    UseTestContent();
    Chunks::StarterChunk = "Long";
    Chunks::FinalChunk = "Short";
    Chunks::InBetweenChunk = "Between";
    Chunks::SimpleLevels = {"D0"};
    Chunks::LevelOverride = {{"D1", "D2", "D3"}};

    ScenarioManager& manager = Manager(Loader::LOAD_SIMPLE);
    manager.GenerateScenario(0, nullptr, true);
    // In the simple mode the in-between chunk stands between the level's scene and the final
    // chunk, and none follows the starter.
    EXPECT_EQ(manager.GetChunkNames(0), (std::vector<std::string>{"Long", "D0", "Between", "Short"}));
    EXPECT_EQ(manager.GetScenarioSize(0), 0);

    manager.Configure(Loader::OVERRIDE_DIFFICULTY, nullptr, false);
    manager.GenerateScenario(1, nullptr, true);  // no override entry, no asset: no body
    EXPECT_EQ(manager.GetChunkNames(1), (std::vector<std::string>{"Long", "Short"}));
    // Level 0 was not cleaned after its first build, so the new names are appended to the old
    // ones. With a fixed list the in-between chunk goes only between body chunks, not before the
    // final one.
    manager.GenerateScenario(0, nullptr, true);  // the fixed list wins over the mode
    EXPECT_EQ(manager.GetChunkNames(0),
              (std::vector<std::string>{"Long", "D0", "Between", "Short", "Long", "D1", "Between", "D2",
                                        "Between", "D3", "Short"}));
    // Only the three body chunks are counted; starter, in-between and final chunks are not.
    EXPECT_EQ(manager.GetScenarioSize(0), 3);
}

// The empty fixed list for level 0 wins over both modes, giving a build with no scenes. The
// callback must still run, or a caller waiting for the level would never continue.
TEST_F(ScenarioTest, NonSimpleLoaderAtLevelZeroUsesTheEmptyOverride)
{
    for (Loader loader : {Loader::SCALE_DIFFICULTY, Loader::OVERRIDE_DIFFICULTY})
    {
        Reset();
        ScenarioManager::ResetForTests();
        ScenarioManager& manager = Manager(loader);
        bool called = false;
        manager.GenerateScenario(
            0, [&] { called = true; }, true);
        EXPECT_TRUE(manager.GetChunkNames(0).empty());
        Step();
        EXPECT_TRUE(called);
        EXPECT_TRUE(LoadedScenes().empty());
        EXPECT_EQ(manager.GetScenarioSize(0), 0);
    }
}

TEST_F(ScenarioTest, ScaledDifficultyPicksFromThePoolOfEachChunksDifficulty)
{
    UseTestContent();
    // One name per pool makes the pick reveal the difficulty: D2 can only come from pool 2.
    Chunks::ChunksByDifficulty = {{"D0"}, {"D1"}, {"D2"}, {"D3"}, {"D4"}};
    Chunks::InBetweenChunk = "Between";
    ScenarioManager& manager = Manager(Loader::SCALE_DIFFICULTY);

    // Level 12 has size 4 and difficulty 2, so twenty seeds check that each draw stays within 0 to
    // 2. Draws of 2, 0, 1, 2, for example, must give D2, Between, D0, Between, D1, Between, D2.
    for (int seed = 0; seed < 20; ++seed)
    {
        engine::Random::InitState(seed);
        manager.GenerateScenario(12, nullptr, true);
        const std::vector<int>& difficulties = manager.DifficultyArray();
        ASSERT_EQ(difficulties.size(), 4u);
        std::vector<std::string> expected;
        for (size_t i = 0; i < difficulties.size(); ++i)
        {
            EXPECT_GE(difficulties[i], 0);
            EXPECT_LE(difficulties[i], 2);
            if (i > 0)
                expected.push_back("Between");
            expected.push_back("D" + std::to_string(difficulties[i]));
        }
        EXPECT_EQ(manager.GetChunkNames(12), expected);
        EXPECT_EQ(manager.GetScenarioSize(12), 4);
        // Names are forgotten at once, without a frame step, so the next seed starts from an empty
        // list.
        manager.CleanScenario(12, nullptr);
    }

    // Levels 1 to 4 have base difficulty 0: every draw below 0 is raised to 0.
    for (int level = 1; level <= 4; ++level)
    {
        manager.GenerateScenario(level, nullptr, true);
        EXPECT_EQ(manager.DifficultyArray(), std::vector<int>(3, 0)) << level;
    }

    // A difficulty above the last pool uses the last pool.
    Chunks::ChunksByDifficulty = {{"D0"}, {"D1"}};
    // Level 60 has base difficulty 12, far beyond the last pool index 1, so each body chunk must
    // come from the second pool.
    manager.GenerateScenario(60, nullptr, true);
    for (const std::string& name : manager.GetChunkNames(60))
    {
        if (name != "Between")
        {
            EXPECT_EQ(name, "D1");
        }
    }
}

TEST_F(ScenarioTest, DifficultyModesPickTheSameChunksForALevel)
{
    UseTestContent();
    // All pools hold the same five names, so a difference between two builds comes from the random
    // picks and not from the pools.
    Chunks::ChunksByDifficulty.assign(DIFFICULTY_COUNT, {"D0", "D1", "D2", "D3", "D4"});
    auto asset = std::make_shared<ScenarioDifficulty>();
    // The asset describes two levels, of two and of six chunks. Level 7 falls back to the second,
    // hence the six names below.
    asset->Levels = {LevelDifficulty{{Difficulty::DIFFICULTY_EASY, Difficulty::DIFFICULTY_HARD}},
                     LevelDifficulty{std::vector<Difficulty>(6, Difficulty::DIFFICULTY_MEDIUM)}};
    ScenarioManager& manager = Manager(Loader::OVERRIDE_DIFFICULTY);
    manager.Configure(Loader::OVERRIDE_DIFFICULTY, asset, false);

    engine::Random::InitState(1);
    manager.GenerateScenario(7, nullptr, true);  // beyond the asset: its last level
    const std::vector<std::string> first = manager.GetChunkNames(7);
    EXPECT_EQ(first.size(), 6u);
    manager.CleanScenario(7, nullptr);
    // A different state before the second build shows that the picks are seeded from the level.
    engine::Random::InitState(12345);  // the generator's state before the build does not matter
    manager.GenerateScenario(7, nullptr, true);
    EXPECT_EQ(manager.GetChunkNames(7), first);
    EXPECT_EQ(manager.GetScenarioSize(7), 0);  // this mode does not count sizes

    // A different level draws from a different seed.
    manager.GenerateScenario(8, nullptr, true);
    // With five names in six places there are 15625 possible lists, so equal lists would point to
    // a shared seed.
    EXPECT_NE(manager.GetChunkNames(8), first);

    // The scaled mode's picks follow its difficulty array, which is drawn before the reseed; with
    // the assure flag one extra draw shifts the picks but stays deterministic.
    manager.Configure(Loader::SCALE_DIFFICULTY, nullptr, true);
    Chunks::ChunksByDifficulty.assign(DIFFICULTY_COUNT, {"D0", "D1", "D2", "D3", "D4"});
    // Both scaled builds start from the same state because the difficulty array is drawn from it;
    // the reseed for the level comes only afterwards.
    engine::Random::InitState(3);
    manager.GenerateScenario(12, nullptr, true);
    const std::vector<std::string> scaled = manager.GetChunkNames(12);
    manager.CleanScenario(12, nullptr);
    engine::Random::InitState(3);
    manager.GenerateScenario(12, nullptr, true);
    EXPECT_EQ(manager.GetChunkNames(12), scaled);
}

TEST_F(ScenarioTest, CallbacksRunExactlyOneFrameAfterTheRequest)
{
    UseTestContent();
    Chunks::SimpleLevels = {"Long"};
    ScenarioManager& manager = Manager(Loader::LOAD_SIMPLE);

    int built = 0;
    size_t rootsAtCallback = 0;
    manager.GenerateScenario(
        0,
        [&]
        {
            ++built;
            // The roots are counted inside the callback, because a check after Step could not tell
            // whether they were placed before or after it ran.
            rootsAtCallback = manager.GetChunksForLevel(0).size();
        },
        true);
    EXPECT_EQ(built, 0);
    Step();
    EXPECT_EQ(built, 1);
    EXPECT_EQ(rootsAtCallback, 1u);  // the chunk was in place when the callback ran
    // Further frames show that the callback is dropped after its one run.
    Step(3);
    EXPECT_EQ(built, 1);

    int cleaned = 0;
    manager.CleanScenario(0, [&] { ++cleaned; });
    // Roots are destroyed and the unload requested at once; the callback waits a frame.
    EXPECT_EQ(cleaned, 0);
    EXPECT_TRUE(manager.GetChunkNames(0).empty());
    Step();
    EXPECT_EQ(cleaned, 1);
    EXPECT_TRUE(LoadedScenes().empty());
    Step(2);
    EXPECT_EQ(cleaned, 1);

    // A build requested from inside a frame (a callback) calls back on the following frame.
    int chained = 0;
    // Level 0 is already clean here, and cleaning it again still calls back. The first Step runs
    // this callback, which requests the build; the second loads the scene and runs the build's own
    // callback.
    manager.CleanScenario(0,
                          [&]
                          {
                              manager.GenerateScenario(
                                  0, [&] { ++chained; }, true);
                          });
    Step();
    EXPECT_EQ(chained, 0);
    Step();
    EXPECT_EQ(chained, 1);
    EXPECT_EQ(LoadedScenes(), std::vector<std::string>{"Long"});
}

TEST_F(ScenarioTest, CleanAllTearsDownEveryLevel)
{
    UseTestContent();
    Chunks::SimpleLevels = {"Long", "Short"};
    ScenarioManager& manager = Manager(Loader::LOAD_SIMPLE, -1);
    manager.GenerateScenario(0, nullptr, true);
    Step();
    // No reset, so Short is placed after Long. Level 5 differs from its name key 1, so CleanAll
    // has to clear names and roots that are filed under different numbers.
    manager.GenerateScenario(5, nullptr, false);  // beyond the list: names under key 1
    Step();
    ASSERT_EQ(LoadedChunkCount(), 2);
    bool called = false;
    manager.CleanAll([&] { called = true; });
    Step();
    EXPECT_TRUE(called);
    EXPECT_EQ(LoadedChunkCount(), 0);
    EXPECT_TRUE(LoadedScenes().empty());
}

TEST_F(ScenarioTest, BadContentIsReportedAndTheBuildGoesOn)
{
    UseTestContent();
    // A scene that does not exist, and a scene without a chunk root.
    Chunks::LevelOverride = {{"NoSuchChunk", "Plain", "Long"}};
    ScenarioManager& manager = Manager(Loader::SCALE_DIFFICULTY);
    bool called = false;
    manager.GenerateScenario(
        0, [&] { called = true; }, true);
    Step();
    EXPECT_TRUE(called);
    EXPECT_TRUE(HasError("NoSuchChunk")) << (m_errors->empty() ? "" : m_errors->front());
    // Only Long brings a root. The size below is still 3, since it counts the chunks asked for and
    // not those that loaded.
    ASSERT_EQ(manager.GetChunksForLevel(0).size(), 1u);
    EXPECT_EQ(manager.GetScenarioSize(0), 3);
    // Cleared so that the check after the clean-up sees only errors from the clean-up itself.
    m_errors->clear();
    manager.CleanScenario(0, nullptr);
    Step();
    // Plain has no root but is unloaded with the rest, because the level has at least one root,
    // that of Long.
    EXPECT_TRUE(LoadedScenes().empty());
    EXPECT_TRUE(m_errors->empty()) << m_errors->front();

    // A level none of whose scenes has a root unloads nothing, but its names are forgotten.
    Chunks::LevelOverride = {{"Plain"}};
    manager.GenerateScenario(0, nullptr, true);
    Step();
    manager.CleanScenario(0, nullptr);
    Step();
    EXPECT_TRUE(manager.GetChunkNames(0).empty());
    // Plain stays loaded here, as the level had no root at all to trigger the unload.
    EXPECT_EQ(LoadedScenes(), std::vector<std::string>{"Plain"});

    // Queries about levels never built report and give empty answers.
    EXPECT_TRUE(manager.GetChunksForLevel(42).empty());
    EXPECT_EQ(manager.GetScenarioSize(42), 0);
    EXPECT_TRUE(HasError("42"));
}

TEST_F(ScenarioTest, InvalidLoopBufferStaysOnTheLastLevel)
{
    UseSevenLevels();
    ScenarioManager& manager = Manager(Loader::LOAD_SIMPLE, 0);
    manager.GenerateScenario(9, nullptr, true);
    EXPECT_EQ(manager.GetChunkNames(9), std::vector<std::string>{"QX01"});
    EXPECT_TRUE(HasError("loop buffer"));
}

TEST_F(ScenarioTest, ProgressAlongTheBuild)
{
    UseTestContent();
    Chunks::SimpleLevels = {"Tall", "Long"};
    ScenarioManager& manager = Manager(Loader::LOAD_SIMPLE);
    manager.GenerateScenario(0, nullptr, true);
    // Before the first Step there is no placed chunk to measure against, and the result must be a
    // plain 0.
    EXPECT_EQ(manager.CalculateProgress(3.0f), 0.0f);  // nothing placed yet: flat
    Step();
    // Only Tall is built, and the measured span is 10 units, so 5 gives 5 / 10 = 0.5 and 10 gives
    // 1.
    EXPECT_FLOAT_EQ(manager.CalculateProgress(5.0f), 0.5f);
    EXPECT_FLOAT_EQ(manager.CalculateProgress(10.0f), 1.0f);
}

TEST_F(ScenarioTest, ChunkWithoutAssemblerStaysInPlace)
{
    UseTestContent();
    // The scene is loaded directly and Manager is not called, since that would bring an instance
    // into being.
    ASSERT_TRUE(world->scenes().LoadSceneNow("Long", engine::LoadSceneMode::Additive));
    Chunk* chunk = world->FindObjectOfType<Chunk>();
    ASSERT_NE(chunk, nullptr);
    EXPECT_FALSE(ScenarioManager::HasInstance());
    // The cursor stays at the origin: a chunk on its own must not advance it by its 30 units.
    EXPECT_EQ(ScenarioManager::NextChunkPosition(), (Vector3{0, 0, 0}));
}

// ---- Levels made at run time, past the campaign ----

namespace
{
class RunTimeLevelTest : public ScenarioTest
{
protected:
    void SetUp() override
    {
        ScenarioTest::SetUp();
        UseSevenLevels();
        plan = std::make_shared<RunTimeLevelPlan>();
        plan->m_pools.resize(DIFFICULTY_COUNT);
        LevelRecipe recipe;
        recipe.gunmen = 1;
        plan->m_pools[static_cast<size_t>(Difficulty::DIFFICULTY_HARD)].m_recipes = {recipe};
        plan->m_fallback = {"B03"};
        plan->m_proofSeconds = 30.0f;
        plan->m_attempts = 3;
    }
    void TearDown() override
    {
        // The worker goes with the world, before the prover it calls.
        ScenarioTest::TearDown();
        RunTimeLevels::SetProver(nullptr);
        RunTimeLevels::SetProofStore({});
    }

    ScenarioManager& RunTimeManager()
    {
        ScenarioManager& manager = Manager(Loader::LOAD_SIMPLE, 3);
        manager.m_runTimeLevels = plan;
        world->GetSystem<RunTimeLevels>().Configure(plan, 7);
        return manager;
    }
    // Runs frames until a chunk of level `index` is filed (the proof runs on a worker: at
    // most 30 s of wall time).
    bool StepUntilBuilt(ScenarioManager& manager, int index)
    {
        const auto begin = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - begin < std::chrono::seconds(30))
        {
            Step();
            if (!manager.GetChunkNames(index).empty() && LoadedChunkCount() > 0)
                return true;
        }
        for (const std::string& e : *m_errors)
            ADD_FAILURE() << e;
        return false;
    }

    std::shared_ptr<RunTimeLevelPlan> plan;
};
}  // namespace

// The second proposal proves: it is built under the level's own name, exactly as the generator
// proposed it for that seed, with the prover's solution; a rebuild shows the same layout without
// proving again; the name key is the level's own.
TEST_F(RunTimeLevelTest, AProvenProposalIsBuiltAndStaysChosen)
{
    // Proofs of level 8 (the next level's proof starts once it is built).
    static std::atomic<int> calls{0};
    calls = 0;
    RunTimeLevels::SetProver(
        [](const std::string& scene, const std::atomic<bool>&) -> std::optional<std::string>
        {
            if (scene == "Run008" && ++calls < 2)
                return std::nullopt;
            return std::string("{\"frame\": 20, \"pointer\": \"down\", \"screen\": [1, 2]}\n");
        });
    ScenarioManager& manager = RunTimeManager();
    EXPECT_TRUE(manager.IsRunTimeLevel(7));
    EXPECT_FALSE(manager.IsRunTimeLevel(6));
    EXPECT_EQ(manager.NameKey(7), 7);
    manager.GenerateScenario(7, nullptr, true);
    ASSERT_TRUE(StepUntilBuilt(manager, 7));
    EXPECT_EQ(calls.load(), 2);
    const std::string scene = RunTimeLevels::SceneName(7);
    EXPECT_EQ(scene, "Run008");
    EXPECT_EQ(manager.GetChunkNames(7), std::vector<std::string>{scene});
    EXPECT_EQ(LoadedScenes(), std::vector<std::string>{scene});

    RunTimeLevels& levels = world->GetSystem<RunTimeLevels>();
    const LevelDescription expected = ProposeLevel(levels.RecipeFor(7), RunTimeLevels::SeedFor(7, 1), scene);
    ASSERT_TRUE(levels.LevelOf(scene));
    EXPECT_EQ(DescriptionToJson(*levels.LevelOf(scene)), DescriptionToJson(expected));
    EXPECT_EQ(levels.SolutionOf(scene).value_or(""),
              "{\"frame\": 20, \"pointer\": \"down\", \"screen\": [1, 2]}\n");
    EXPECT_EQ(world->FindObjectsOfType<EnemyBase>().size(), 1u);  // the recipe's one gunman

    // Built, the next level's proof is under way; a rebuild of this one proves nothing anew.
    manager.CleanScenario(7, nullptr);
    Step(2);
    while (levels.Pending(8))
        Step();
    const int proofsSoFar = calls.load();
    manager.GenerateScenario(7, nullptr, true);
    ASSERT_TRUE(StepUntilBuilt(manager, 7));
    EXPECT_EQ(LoadedScenes(), std::vector<std::string>{scene});
    EXPECT_EQ(calls.load(), proofsSoFar);
}

// A game started again on a run-time level it built before builds the same layout from the kept
// proof at once, with its solution; a record of another level, or one whose scene the generator
// no longer makes, is proved anew.
TEST_F(RunTimeLevelTest, AKeptProofIsBuiltWithoutProvingAgain)
{
    static std::atomic<int> calls{0};
    static std::string kept;
    calls = 0;
    kept.clear();
    const std::string solution = "{\"frame\": 20, \"pointer\": \"down\", \"screen\": [1, 2]}\n";
    RunTimeLevels::SetProver(
        [solution](const std::string& scene, const std::atomic<bool>&) -> std::optional<std::string>
        {
            if (scene != "Run008")
                return std::nullopt;
            ++calls;
            return solution;
        });
    RunTimeLevels::SetProofStore({[] { return kept; }, [](const std::string& record) { kept = record; }});
    auto buildLevel8 = [&]
    {
        Reset();
        ScenarioManager::ResetForTests();
        ScenarioManager& manager = RunTimeManager();
        manager.GenerateScenario(7, nullptr, true);
        return StepUntilBuilt(manager, 7);
    };
    ASSERT_TRUE(buildLevel8());
    EXPECT_EQ(calls.load(), 1);
    ASSERT_EQ(kept.rfind("7 0 ", 0), 0u) << kept;
    const std::string record = kept;
    const auto layout = world->GetSystem<RunTimeLevels>().LevelOf("Run008");
    ASSERT_TRUE(layout);

    ASSERT_TRUE(buildLevel8());
    EXPECT_EQ(calls.load(), 1) << "proved again";
    RunTimeLevels& levels = world->GetSystem<RunTimeLevels>();
    ASSERT_TRUE(levels.LevelOf("Run008"));
    EXPECT_EQ(DescriptionToJson(*levels.LevelOf("Run008")), DescriptionToJson(*layout));
    EXPECT_EQ(levels.SolutionOf("Run008").value_or(""), solution);

    const std::string otherLevel = "8" + record.substr(1);
    std::string otherScene = record;
    otherScene.replace(record.find('\n') - 1, 1, record[record.find('\n') - 1] == '1' ? "2" : "1");
    for (const std::string& stale : {otherLevel, otherScene, std::string("7 0 12\n")})
    {
        kept = stale;
        const int before = calls.load();
        ASSERT_TRUE(buildLevel8()) << stale;
        EXPECT_EQ(calls.load(), before + 1) << stale;
    }
}

// Nothing proves (or no prover is installed): the fallback level stands in, its name filed
// under the level's own index.
TEST_F(RunTimeLevelTest, WithoutAProofTheFallbackStandsIn)
{
    for (bool withProver : {true, false})
    {
        Reset();
        ScenarioManager::ResetForTests();
        RunTimeLevels::SetProver(nullptr);
        if (withProver)
            RunTimeLevels::SetProver([](const std::string&, const std::atomic<bool>&)
                                     { return std::optional<std::string>{}; });
        ScenarioManager& manager = RunTimeManager();
        manager.GenerateScenario(9, nullptr, true);
        ASSERT_TRUE(StepUntilBuilt(manager, 9)) << withProver;
        EXPECT_EQ(manager.GetChunkNames(9), std::vector<std::string>{"B03"}) << withProver;
        EXPECT_FALSE(world->GetSystem<RunTimeLevels>().SolutionOf("B03"));
    }
}

// The campaign's last level starts the proof of the first run-time level.
TEST_F(RunTimeLevelTest, TheLastCampaignLevelStartsTheFirstProof)
{
    static std::atomic<int> calls{0};
    calls = 0;
    RunTimeLevels::SetProver(
        [](const std::string&, const std::atomic<bool>&) -> std::optional<std::string>
        {
            ++calls;
            return std::string();
        });
    ScenarioManager& manager = RunTimeManager();
    manager.GenerateScenario(5, nullptr, true);
    Step();
    EXPECT_EQ(calls.load(), 0);
    EXPECT_FALSE(world->GetSystem<RunTimeLevels>().Pending(7));
    manager.GenerateScenario(6, nullptr, true);
    RunTimeLevels& levels = world->GetSystem<RunTimeLevels>();
    while (levels.Pending(7))
        Step();
    EXPECT_EQ(calls.load(), 1);
    EXPECT_TRUE(levels.LevelOf(RunTimeLevels::SceneName(7)));
}
