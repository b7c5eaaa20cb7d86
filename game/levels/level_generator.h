// The level generator's proposals: a level table (LevelDescription) made from a recipe (which
// threats the level holds) and a seed, out of the building blocks the shipped levels use: the
// approach sceneries, the car's angle, gunmen and thugs facing the road with areas that reach
// the President's walk, the sniper on his tower, bodyguards (some armed) placed round them,
// street furniture across the ways between them, and the crowd.
//
// A proposal is only a candidate: whether it can be won, and how hard it is, is for the route
// solver to find out by playing it (tools/level_gen keeps the campaign's candidates that fall in
// a difficulty band; the game proves its run-time levels the same way before showing one).
// Deterministic: the same recipe and seed give the same table on every platform. Pure: no
// world, no files.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/content/type_registry.h"
#include "game/levels/level_description.h"

namespace VXGameplay
{
// What a generated level holds.
struct LevelRecipe
{
    int gunmen = 0;
    int thugs = 0;
    bool sniper = false;
    int armedGuards = 0;        // of the bodyguards, how many carry a gun
    int spareGuards = 0;        // bodyguards beyond one per threat
    bool crowd = false;         // spectators lining the President's walk, close by
    int blockingFurniture = 0;  // pieces placed across a bodyguard's way to an attacker

    // Content fields, named as in the recipe's JSON: gunmen, thugs, sniper, armed, spare, crowd,
    // furniture.
    static void Reflect(engine::TypeBuilder<LevelRecipe>& b);
};

// {"gunmen": 1, "thugs": 0, "sniper": false, "armed": 0, "spare": 0, "crowd": false,
//  "furniture": 0}; missing keys are 0 or false.
engine::Json RecipeToJson(const LevelRecipe& recipe);
std::optional<LevelRecipe> RecipeFromJson(const engine::Json& json, std::string& outError);

// A proposed level named `scene`. A recipe without threats still gets one gunman.
LevelDescription ProposeLevel(const LevelRecipe& recipe, uint64_t seed, const std::string& scene);

// The approach sceneries a proposal picks from (Prefabs/Levels/Approaches/).
const std::vector<std::string>& ApproachNames();

// Half width and half depth of the footprint of a furniture piece the generator places (as the
// piece's template gives its Obstacle); nullopt for a kind it does not place.
std::optional<std::pair<double, double>> FurnitureFootprint(const std::string& kind);

}  // namespace VXGameplay
