// The level generator and its level tables: a table reads back as written and refuses what is
// not one, naming the field; the scene the game builds from a table is the very file
// tools/level_gen wrote for every generated level of the campaign; proposals follow their
// recipe, repeat for a seed and differ between seeds; the footprints the generator keeps clear
// are the furniture's own.
#include "game/levels/level_generator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "game/levels/level_description.h"

namespace
{
using namespace VXGameplay;
using Json = nlohmann::json;

const std::string ASSETS = GUARDLINE_ASSETS_DIR;

Json ReadJson(const std::string& path)
{
    std::ifstream in(path);
    return Json::parse(in, nullptr, false);
}

// Structural equality with numbers compared to a rounding's width.
bool SameJson(const Json& a, const Json& b, std::string& where, const std::string& path = "")
{
    if (a.is_number() && b.is_number())
    {
        if (std::abs(a.get<double>() - b.get<double>()) <= 1e-6)
            return true;
        where = path + ": " + a.dump() + " vs " + b.dump();
        return false;
    }
    if (a.type() != b.type() || a.size() != b.size())
    {
        where = path + ": " + a.dump() + " vs " + b.dump();
        return false;
    }
    if (a.is_array())
    {
        for (size_t i = 0; i < a.size(); ++i)
            if (!SameJson(a[i], b[i], where, path + "[" + std::to_string(i) + "]"))
                return false;
        return true;
    }
    if (a.is_object())
    {
        for (auto it = a.begin(); it != a.end(); ++it)
            if (!b.contains(it.key()) || !SameJson(it.value(), b[it.key()], where, path + "." + it.key()))
            {
                if (!b.contains(it.key()))
                    where = path + "." + it.key() + " missing";
                return false;
            }
        return true;
    }
    if (a != b)
    {
        where = path + ": " + a.dump() + " vs " + b.dump();
        return false;
    }
    return true;
}

TEST(LevelDescription, GeneratedLevelsBuildAsTheirShippedFiles)
{
    const Json record = ReadJson(std::string(GUARDLINE_SOURCE_DIR) + "/tools/level_gen/campaign_record.json");
    ASSERT_TRUE(record.is_object());
    int compared = 0;
    for (const char* list : {"levels", "fallback"})
        for (const Json& entry : record[list])
        {
            if (!entry.contains("table"))
                continue;
            std::string error;
            const auto level = DescriptionFromJson(entry["table"], error);
            ASSERT_TRUE(level) << entry["scene"] << ": " << error;
            EXPECT_EQ(DescriptionToJson(*level), entry["table"]) << entry["scene"];
            const Json shipped = ReadJson(ASSETS + "/scenes/" + entry["scene"].get<std::string>() + ".json");
            std::string where;
            EXPECT_TRUE(SameJson(SceneDocument(*level), shipped, where)) << entry["scene"] << where;
            ++compared;
        }
    EXPECT_GE(compared, 50);
}

// A rope line is a crowd shape and a piece of furniture: a level with both, in the same place
// of their lists, still gives every object an id of its own (a repeated id is a content error,
// which would stop the level from being built).
TEST(LevelDescription, EveryObjectOfASceneHasItsOwnId)
{
    LevelDescription level = ProposeLevel(LevelRecipe{1, 1, false, 0, 0, false, 1}, 5, "R");
    level.crowds = {{"RopeLine", 4.0, 1.0, 0.0}, {"Queue", 4.0, 6.0, 0.0}};
    level.furniture = {{"RopeLine", -4.0, 8.0, 90.0}, {"Bench", -4.0, 3.0, 0.0}};
    const Json scene = SceneDocument(level);
    ASSERT_TRUE(scene.contains("objects")) << scene.dump();
    std::set<std::string> ids;
    for (const auto& object : scene["objects"])
        EXPECT_TRUE(ids.insert(object["id"].get<std::string>()).second) << object["id"];
    EXPECT_TRUE(ids.count("ropeline0"));
    EXPECT_TRUE(ids.count("furniture_ropeline0"));
    EXPECT_TRUE(ids.count("bench1"));
}

TEST(LevelDescription, BadTablesNameTheField)
{
    const Json good = DescriptionToJson(ProposeLevel(LevelRecipe{1, 1, true, 1, 0, true, 1}, 5, "T"));
    struct Case
    {
        const char* pointer;
        Json value;
        const char* fragment;
    };
    const Case cases[] = {
        {"/scene", 3, "\"scene\""},
        {"/car_yaw", "left", "\"car_yaw\""},
        {"/attackers/0/1", "Ninja", "Ninja"},
        {"/attackers/0/2", Json::array({1, 0}), "attacker"},
        {"/bodyguards/0/2", "yes", "bodyguard"},
        {"/sniper", Json::array({1, 2}), "\"sniper\""},
        {"/furniture", Json::object(), "\"furniture\""},
    };
    for (const Case& c : cases)
    {
        Json bad = good;
        bad[Json::json_pointer(c.pointer)] = c.value;
        std::string error;
        EXPECT_FALSE(DescriptionFromJson(bad, error)) << c.pointer;
        EXPECT_NE(error.find(c.fragment), std::string::npos) << c.pointer << ": " << error;
    }
    std::string error;
    EXPECT_TRUE(DescriptionFromJson(good, error)) << error;
}

TEST(LevelGenerator, ProposalsFollowTheRecipeAndTheSeed)
{
    const LevelRecipe recipe{2, 1, true, 1, 1, false, 2};
    const LevelDescription a = ProposeLevel(recipe, 77, "A");
    EXPECT_EQ(DescriptionToJson(ProposeLevel(recipe, 77, "A")), DescriptionToJson(a));
    EXPECT_NE(DescriptionToJson(ProposeLevel(recipe, 78, "A")), DescriptionToJson(a));

    int gunmen = 0, thugs = 0, armed = 0;
    for (const auto& attacker : a.attackers)
    {
        (attacker.kind == "Gunman" ? gunmen : thugs) += 1;
        // Facing the road, the area reaching the President's walk.
        EXPECT_GT(attacker.radius, std::abs(attacker.x) - 0.3) << attacker.id;
        EXPECT_LT(attacker.x * std::sin(attacker.yaw * 3.14159265 / 180.0), 0) << attacker.id;
    }
    for (const auto& guard : a.bodyguards)
        armed += guard.armed ? 1 : 0;
    EXPECT_EQ(gunmen, 2);
    EXPECT_EQ(thugs, 1);
    ASSERT_TRUE(a.sniper);
    EXPECT_EQ(a.bodyguards.size(), 5u);  // one per threat and the spare
    EXPECT_EQ(armed, 1);
    std::set<std::string> approaches(ApproachNames().begin(), ApproachNames().end());
    EXPECT_TRUE(approaches.count(a.approach)) << a.approach;

    // No threat asked: one gunman all the same.
    const LevelDescription empty = ProposeLevel(LevelRecipe{}, 1, "E");
    EXPECT_EQ(empty.attackers.size(), 1u);
    EXPECT_EQ(empty.bodyguards.size(), 1u);
}

TEST(LevelGenerator, RecipesReadAndRefuse)
{
    std::string error;
    const auto recipe =
        RecipeFromJson(Json::parse(R"({"gunmen": 2, "sniper": true, "furniture": 1})"), error);
    ASSERT_TRUE(recipe) << error;
    EXPECT_EQ(recipe->gunmen, 2);
    EXPECT_EQ(recipe->thugs, 0);
    EXPECT_TRUE(recipe->sniper);
    EXPECT_EQ(recipe->blockingFurniture, 1);
    EXPECT_EQ(RecipeToJson(*recipe)["gunmen"], 2);
    for (const char* bad :
         {R"({"gunmen": -1})", R"({"gunmen": 9})", R"({"sniper": 1})", R"({"ninjas": 1})", "[]"})
    {
        EXPECT_FALSE(RecipeFromJson(Json::parse(bad), error)) << bad;
        EXPECT_NE(error.find("recipe"), std::string::npos) << error;
    }
}

// The footprints the generator keeps clear are the ones the furniture's templates give their
// Obstacle.
TEST(LevelGenerator, FootprintsAreTheFurnituresOwn)
{
    for (const char* kind : {"Planter", "Bench", "Barrier", "RopeLine", "Bollard", "LampPost"})
    {
        const auto footprint = FurnitureFootprint(kind);
        ASSERT_TRUE(footprint) << kind;
        const Json piece =
            ReadJson(ASSETS + "/resources/Prefabs/Levels/Furniture/" + std::string(kind) + ".json");
        const Json& fields = piece["objects"][0]["components"][0]["fields"];
        if (fields.contains("m_radius"))
        {
            EXPECT_DOUBLE_EQ(footprint->first, fields["m_radius"].get<double>()) << kind;
            EXPECT_DOUBLE_EQ(footprint->second, fields["m_radius"].get<double>()) << kind;
        }
        else
        {
            EXPECT_DOUBLE_EQ(2 * footprint->first, fields["m_size"][0].get<double>()) << kind;
            EXPECT_DOUBLE_EQ(2 * footprint->second, fields["m_size"][1].get<double>()) << kind;
        }
    }
    EXPECT_FALSE(FurnitureFootprint("Fountain"));
}
}  // namespace
