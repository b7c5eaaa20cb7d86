// The process-wide content cache: what one world read, the next one builds from memory; a file
// changed on disk is read again; scenes made in memory load by name; immutable assets are
// shared between worlds while data assets stay each world's own.
#include "engine/content/content_cache.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>
#include <vector>

#include "content_fixture.h"
#include "engine/content/asset_database.h"

using namespace engine;
using namespace content_test;

namespace
{
// A stand-in for a decoded sound: immutable, world-independent.
class SharedBlob : public Asset
{
public:
    std::string text;
};

// Captures the log's messages for its lifetime (not echoed).
class CapturedLog
{
public:
    CapturedLog()
    {
        m_previous = Log::SetSink(
            [this](LogLevel level, std::string_view message)
            {
                errors += level == LogLevel::Error ? 1 : 0;
                text += std::string(message) + "\n";
                return true;
            });
    }
    ~CapturedLog() { Log::SetSink(m_previous); }
    int errors = 0;
    std::string text;

private:
    Log::Sink m_previous;
};

class ContentCacheTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterTestTypes();
        static const bool once = []
        {
            AssetDatabase::RegisterLoader<SharedBlob>(
                ".blob",
                [](const std::string&, const std::string& file)
                {
                    auto blob = std::make_shared<SharedBlob>();
                    blob->text = testing_support::ReadText(file);
                    return blob;
                },
                {}, /*shareAcrossWorlds=*/true);
            return true;
        }();
        (void)once;
        std::filesystem::create_directories(assets.File("scenes"));
        std::filesystem::create_directories(assets.File("resources/Data"));
        Write("scenes/Street.json", R"({"objects": [{"id": "a", "name": "Lamp"}]})");
        Write("resources/Data/Sound.blob", "beep");
        Write("resources/Data/Difficulty.json", R"({"type": "Difficulty", "fields": {"m_names": ["hard"]}})");
        ContentCache::Instance().ResetStats();
    }
    void TearDown() override { world.reset(); }

    void Write(const std::string& relative, const std::string& text)
    {
        std::ofstream(assets.File(relative)) << text;
    }

    // A fresh world over the temporary content folder (the previous one goes first).
    World& NewWorld()
    {
        world.reset();
        WorldSettings settings;
        settings.assetsPath = assets.path();
        world = std::make_unique<World>(settings);
        return *world;
    }

    testing_support::TempDir assets;
    std::unique_ptr<World> world;
};

TEST_F(ContentCacheTest, ASecondWorldBuildsTheSceneFromMemory)
{
    ASSERT_TRUE(NewWorld().scenes().LoadSceneNow("Street", LoadSceneMode::Single));
    EXPECT_EQ(ContentCache::Instance().stats().fileReads, 1);
    ASSERT_TRUE(NewWorld().scenes().LoadSceneNow("Street", LoadSceneMode::Single));
    EXPECT_NE(world->Find("Lamp"), nullptr);
    EXPECT_EQ(ContentCache::Instance().stats().fileReads, 1);
    EXPECT_EQ(ContentCache::Instance().stats().hits, 1);
}

TEST_F(ContentCacheTest, AFileChangedOnDiskIsReadAgain)
{
    ASSERT_TRUE(NewWorld().scenes().LoadSceneNow("Street", LoadSceneMode::Single));
    Write("scenes/Street.json",
          R"({"objects": [{"id": "a", "name": "Bench"}, {"id": "b", "name": "Tree"}]})");
    ASSERT_TRUE(NewWorld().scenes().LoadSceneNow("Street", LoadSceneMode::Single));
    EXPECT_EQ(world->Find("Lamp"), nullptr);
    EXPECT_NE(world->Find("Tree"), nullptr);
    EXPECT_EQ(ContentCache::Instance().stats().fileReads, 2);

    // A broken file is reported on every load, not remembered as a failure.
    Write("scenes/Street.json", R"({"objects": [)");
    CapturedLog log;
    EXPECT_FALSE(NewWorld().scenes().LoadSceneNow("Street", LoadSceneMode::Single));
    EXPECT_FALSE(NewWorld().scenes().LoadSceneNow("Street", LoadSceneMode::Single));
    EXPECT_EQ(log.errors, 2) << log.text;
}

TEST_F(ContentCacheTest, ASceneMadeInMemoryLoadsByNameAndShadowsTheFile)
{
    Json doc = Json::parse(R"({"objects": [{"id": "a", "name": "Fountain"}]})");
    ASSERT_TRUE(ContentCache::Instance().RegisterScene("Street", std::move(doc)));
    Json other = Json::parse(R"({"objects": [{"id": "a", "name": "Kiosk"}]})");
    ASSERT_TRUE(ContentCache::Instance().RegisterScene("Generated_1", std::move(other)));

    World& w = NewWorld();
    EXPECT_TRUE(w.scenes().CanLoad("Generated_1"));
    ASSERT_TRUE(w.scenes().LoadSceneNow("Street", LoadSceneMode::Single));
    EXPECT_NE(w.Find("Fountain"), nullptr);
    w.scenes().LoadScene("Generated_1", LoadSceneMode::Additive);
    w.RunFrame(1.0 / 60);
    EXPECT_NE(w.Find("Kiosk"), nullptr);
    EXPECT_EQ(ContentCache::Instance().stats().fileReads, 0);

    EXPECT_TRUE(ContentCache::Instance().UnregisterScene("Street"));
    EXPECT_TRUE(ContentCache::Instance().UnregisterScene("Generated_1"));
    EXPECT_FALSE(ContentCache::Instance().UnregisterScene("Generated_1"));
    EXPECT_FALSE(NewWorld().scenes().CanLoad("Generated_1"));
    ASSERT_TRUE(world->scenes().LoadSceneNow("Street", LoadSceneMode::Single));
    EXPECT_NE(world->Find("Lamp"), nullptr);

    // What is not a scene is refused, naming it.
    CapturedLog log;
    EXPECT_FALSE(ContentCache::Instance().RegisterScene("Broken", Json::parse(R"({"things": []})")));
    EXPECT_NE(log.text.find("Broken"), std::string::npos) << log.text;
}

TEST_F(ContentCacheTest, ImmutableAssetsAreSharedDataAssetsAreNot)
{
    auto blob = NewWorld().assets().Load<SharedBlob>("Data/Sound");
    auto difficulty = world->assets().Load<Difficulty>("Data/Difficulty");
    ASSERT_TRUE(blob && difficulty);
    difficulty->m_names = {"changed by the game"};
    auto blobAgain = NewWorld().assets().Load<SharedBlob>("Data/Sound");
    auto difficultyAgain = world->assets().Load<Difficulty>("Data/Difficulty");
    ASSERT_TRUE(blobAgain && difficultyAgain);
    EXPECT_EQ(blobAgain, blob);
    EXPECT_EQ(blobAgain->text, "beep");
    // Each world gets a data asset of its own, read from the one parsed document.
    EXPECT_NE(difficultyAgain, difficulty);
    EXPECT_EQ(difficultyAgain->m_names, std::vector<std::string>{"hard"});
    EXPECT_EQ(difficultyAgain->m_loadedCalls, 1);
    EXPECT_EQ(ContentCache::Instance().stats().fileReads, 2);
}

// Worlds on threads of their own load one shared asset at once: they all get the one copy, named
// once by its resource path (a world that named it again would write it while the others read
// it; the thread sanitizer's build runs this case).
TEST_F(ContentCacheTest, WorldsOnThreadsShareAnAssetWithoutWritingIt)
{
    // A path longer than a string keeps in place, so that a rewrite frees what others read.
    Write("resources/Data/CrowdMurmurAtTheGate.blob", "murmur");
    constexpr int THREADS = 6;
    constexpr int ROUNDS = 20;
    std::vector<std::shared_ptr<SharedBlob>> seen(THREADS * ROUNDS);
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t)
        threads.emplace_back(
            [&, t]
            {
                for (int r = 0; r < ROUNDS; ++r)
                {
                    WorldSettings settings;
                    settings.assetsPath = assets.path();
                    World own(settings);
                    own.MakeCurrent();
                    seen[static_cast<size_t>(t * ROUNDS + r)] =
                        own.assets().Load<SharedBlob>("Data/CrowdMurmurAtTheGate");
                }
            });
    for (std::thread& thread : threads)
        thread.join();
    ASSERT_TRUE(seen.front());
    for (const auto& blob : seen)
    {
        EXPECT_EQ(blob, seen.front());
    }
    EXPECT_EQ(seen.front()->path(), "Data/CrowdMurmurAtTheGate");
    EXPECT_EQ(seen.front()->name(), "CrowdMurmurAtTheGate");
    EXPECT_EQ(seen.front()->text, "murmur");
}
}  // namespace
