// The shipped level scenes as content: each lists its actors and their places over the shared
// templates, loads without a content error, and holds what the round needs: one chunk root, one
// President walking to the one car's seat, where the win zoom frames him, every spectator
// watching him, and ground under every character.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "common/world/world_fixture.h"
#include "engine/animation/register_animation.h"
#include "engine/content/scene_manager.h"
#include "engine/math/random.h"
#include "engine/physics/physics.h"
#include "engine/physics/register_physics_types.h"
#include "engine/platform/log.h"
#include "engine/render/camera.h"
#include "engine/render/render.h"
#include "game/actors/bodyguard.h"
#include "game/actors/car.h"
#include "game/actors/enemy_base.h"
#include "game/actors/president.h"
#include "game/actors/register_actors.h"
#include "game/actors/spectator.h"
#include "game/levels/chunk.h"
#include "game/levels/chunks.h"
#include "game/levels/register_levels.h"

namespace
{
using namespace engine;

class LevelContentTest : public testing_support::WorldTest, public ::testing::WithParamInterface<std::string>
{
public:
    void SetUp() override
    {
        RegisterPhysicsTypes();
        RegisterAnimationTypes();
        RegisterRenderTypes();
        RegisterActorTypes();
        VXGameplay::RegisterLevelTypes();
        WorldSettings settings;
        settings.assetsPath = GUARDLINE_ASSETS_DIR;
        Reset(settings);
        Random::InitState(1);
    }

    static nlohmann::json SceneFile(const std::string& scene)
    {
        std::ifstream in(std::string(GUARDLINE_ASSETS_DIR) + "/scenes/" + scene + ".json");
        return nlohmann::json::parse(in, nullptr, false);
    }
};

// A level file places templates: the only components it spells out are its chunk root's and its
// crowd group's. Ground, street, President, carpet, car and characters come from templates.
TEST_P(LevelContentTest, FileListsTemplatesAndTheirPlaces)
{
    const nlohmann::json file = SceneFile(GetParam());
    ASSERT_TRUE(file.is_object()) << GetParam();
    std::set<std::string> templates;
    for (const auto& object : file.at("objects"))
    {
        if (object.contains("template"))
            templates.insert(object["template"].get<std::string>());
        for (const auto& component : object.value("components", nlohmann::json::array()))
        {
            const std::string type = component.at("type").get<std::string>();
            EXPECT_TRUE(type == "Chunk" || type == "CrowdGroup")
                << GetParam() << ": object '" << object.value("id", "") << "' spells out a " << type;
        }
    }
    EXPECT_TRUE(templates.count("Prefabs/Levels/LevelGround")) << GetParam();
    EXPECT_TRUE(templates.count("Prefabs/Levels/Motorcade")) << GetParam();
}

TEST_P(LevelContentTest, LoadsWithWhatTheRoundNeeds)
{
    Log::ResetContentErrorCount();
    ASSERT_TRUE(world->scenes().LoadSceneNow(GetParam(), LoadSceneMode::Additive));
    EXPECT_EQ(Log::ContentErrorCount(), 0) << GetParam();
    EXPECT_EQ(world->FindObjectsOfType<VXGameplay::Chunk>().size(), 1u);
    const auto presidents = world->FindObjectsOfType<President>();
    const auto cars = world->FindObjectsOfType<Car>();
    ASSERT_EQ(presidents.size(), 1u);
    ASSERT_EQ(cars.size(), 1u);
    President* president = presidents[0];
    EXPECT_EQ(president->m_car.Get(), cars[0]);
    ASSERT_NE(cars[0]->CarSeat(), nullptr);
    const Vector3 seat = cars[0]->CarSeat()->position();

    // The win zoom ends at a fixed pose whatever the level: the seated President must be well
    // inside that view.
    GameObject* zoom = world->CreateGameObject("ZoomEnd");
    zoom->transform().SetPosition({0, 6, 4});
    zoom->transform().SetRotation(Quaternion::Euler(45, 0, 0));
    auto* view = zoom->AddComponent<Camera>();
    view->SetFieldOfView(60);
    const Vector3 seated = view->WorldToViewportPoint(seat + Vector3(0, 1.0f, 0));
    EXPECT_GT(seated.z, 0.0f);
    EXPECT_TRUE(seated.x > 0.2f && seated.x < 0.8f && seated.y > 0.2f && seated.y < 0.8f)
        << GetParam() << ": the seat is at viewport (" << seated.x << ", " << seated.y << ") of the win zoom";

    // Every spectator watches the President (their crowd group names him).
    for (Spectator* spectator : world->FindObjectsOfType<Spectator>())
        EXPECT_EQ(spectator->m_president.Get(), president) << spectator->gameObject().name();

    // Ground under every character, with room to be pushed or to run beyond his place.
    auto groundUnder = [](const Vector3& p)
    { return Physics::Raycast(p + Vector3(0, 0.5f, 0), Vector3(0, -1, 0), 1.0f, 1); };
    std::vector<Vector3> places = {president->transform().position(), seat};
    for (Spectator* s : world->FindObjectsOfType<Spectator>())
        places.push_back(s->transform().position());
    for (Bodyguard* b : world->FindObjectsOfType<Bodyguard>())
        places.push_back(b->transform().position());
    for (EnemyBase* e : world->FindObjectsOfType<EnemyBase>())
        places.push_back(e->transform().position());
    for (const Vector3& p : places)
        for (const Vector3& offset :
             {Vector3(0, 0, 0), Vector3(3, 0, 0), Vector3(-3, 0, 0), Vector3(0, 0, 3), Vector3(0, 0, -3)})
            EXPECT_TRUE(groundUnder(p + offset))
                << GetParam() << ": no ground at " << (p + offset).x << ", " << (p + offset).z;
}

// The hand-made levels' street furniture is cover that routes go around: no point the level's
// solution drags through comes within a body's width (0.3) of a piece's footprint (the union of
// its parts' boxes, in the piece's own frame, as its template lays them out). Generated levels
// are won by what the solver found, which may run a bodyguard round a piece instead.
class HandMadeLevelTest : public LevelContentTest
{
};

TEST_P(HandMadeLevelTest, SolutionRoutesGoAroundTheStreetFurniture)
{
    const std::string furniturePrefix = "Prefabs/Levels/Furniture/";
    struct Footprint
    {
        float minX = 1e9f, maxX = -1e9f, minZ = 1e9f, maxZ = -1e9f;
    };
    auto footprintOf = [](const std::string& templatePath)
    {
        std::ifstream in(std::string(GUARDLINE_ASSETS_DIR) + "/resources/" + templatePath + ".json");
        const nlohmann::json file = nlohmann::json::parse(in, nullptr, false);
        Footprint f;
        for (const auto& part : file.at("objects"))
        {
            if (!part.contains("position") || !part.contains("scale"))
                continue;
            const float x = part["position"][0].get<float>();
            const float z = part["position"][2].get<float>();
            const float halfX = part["scale"][0].get<float>() / 2;
            const float halfZ = part["scale"][2].get<float>() / 2;
            f.minX = std::min(f.minX, x - halfX);
            f.maxX = std::max(f.maxX, x + halfX);
            f.minZ = std::min(f.minZ, z - halfZ);
            f.maxZ = std::max(f.maxZ, z + halfZ);
        }
        return f;
    };
    std::vector<Vector3> dragged;
    std::ifstream script(std::string(GUARDLINE_ASSETS_DIR) + "/solutions/" + GetParam() + ".json");
    for (std::string line; std::getline(script, line);)
    {
        const nlohmann::json entry = nlohmann::json::parse(line, nullptr, false);
        if (entry.contains("world") && entry.value("pointer", "") != "down")
            dragged.push_back({entry["world"][0].get<float>(), 0, entry["world"][2].get<float>()});
    }
    ASSERT_FALSE(dragged.empty());
    int pieces = 0;
    const nlohmann::json scene = SceneFile(GetParam());
    for (const auto& object : scene.at("objects"))
    {
        const std::string templatePath = object.value("template", "");
        if (templatePath.rfind(furniturePrefix, 0) != 0)
            continue;
        ++pieces;
        const Footprint f = footprintOf(templatePath);
        const Vector3 at{object["position"][0].get<float>(), 0, object["position"][2].get<float>()};
        const float yaw = object.contains("rotation") ? object["rotation"][1].get<float>() : 0.0f;
        const Quaternion toLocal = Quaternion::Inverse(Quaternion::Euler(0, yaw, 0));
        for (const Vector3& point : dragged)
        {
            const Vector3 local = toLocal * (point - at);
            const float outX = std::max({f.minX - local.x, local.x - f.maxX, 0.0f});
            const float outZ = std::max({f.minZ - local.z, local.z - f.maxZ, 0.0f});
            EXPECT_GE(std::sqrt(outX * outX + outZ * outZ), 0.3f)
                << GetParam() << ": the route through (" << point.x << ", " << point.z << ") runs over the "
                << templatePath << " at (" << at.x << ", " << at.z << ")";
        }
    }
    if (std::string(GetParam()) != "Template")
    {
        EXPECT_GT(pieces, 0) << GetParam() << " has no street furniture";
    }
}

// The run-time levels' fallback pool, as the plan lists it.
std::vector<std::string> FallbackLevels()
{
    std::ifstream in(std::string(GUARDLINE_ASSETS_DIR) + "/resources/Data/RunTimeLevels.json");
    const nlohmann::json plan = nlohmann::json::parse(in, nullptr, false);
    std::vector<std::string> names;
    if (plan.is_object())
        for (const auto& name : plan["fields"]["m_fallback"])
            names.push_back(name.get<std::string>());
    return names;
}

// Every shipped level: the campaign's, the fallback pool and the chunk placeholder.
std::vector<std::string> ShippedLevels()
{
    std::vector<std::string> names = VXGameplay::Chunks::CampaignLevels();
    for (const std::string& name : FallbackLevels())
        names.push_back(name);
    names.push_back("Template");
    return names;
}

INSTANTIATE_TEST_SUITE_P(ShippedLevels, LevelContentTest, ::testing::ValuesIn(ShippedLevels()));
INSTANTIATE_TEST_SUITE_P(HandMadeLevels, HandMadeLevelTest,
                         ::testing::Values("B03", "B04", "B05", "B06", "B01", "B02", "QX01", "Template"));

// The catalogue's simple levels are the campaign's catalogue, in order, each a shipped level
// with its solution; the fallback pool is shipped too, and none of it is in the campaign.
TEST(LevelCatalogue, TheCampaignIsTheCatalogueOfShippedLevels)
{
    std::ifstream in(std::string(GUARDLINE_ASSETS_DIR) + "/resources/Data/Campaign.json");
    const nlohmann::json catalogue = nlohmann::json::parse(in, nullptr, false);
    ASSERT_TRUE(catalogue.is_object());
    std::vector<std::string> scenes;
    for (const auto& level : catalogue["fields"]["m_levels"])
        scenes.push_back(level["m_scene"].get<std::string>());
    EXPECT_EQ(scenes, VXGameplay::Chunks::SimpleLevels);
    EXPECT_GE(scenes.size(), 60u);
    EXPECT_EQ(std::set<std::string>(scenes.begin(), scenes.end()).size(), scenes.size()) << "a level repeats";
    const std::vector<std::string> fallback = FallbackLevels();
    EXPECT_FALSE(fallback.empty());
    for (const std::string& name : ShippedLevels())
    {
        EXPECT_TRUE(std::filesystem::exists(std::string(GUARDLINE_ASSETS_DIR) + "/scenes/" + name + ".json"))
            << name;
        EXPECT_TRUE(
            std::filesystem::exists(std::string(GUARDLINE_ASSETS_DIR) + "/solutions/" + name + ".json"))
            << name;
    }
    for (const std::string& name : fallback)
        EXPECT_EQ(std::count(scenes.begin(), scenes.end(), name), 0) << name;
    for (const auto& list : VXGameplay::Chunks::ChunksByDifficulty)
        for (const std::string& name : list)
            EXPECT_EQ(name, "Template");
}
}  // namespace
