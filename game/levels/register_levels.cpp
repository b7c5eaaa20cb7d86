/*
 * Enters the level-assembly enums, records, data assets and components in the process-wide
 * TypeRegistry, each under a string name. The entries go through the one Instance(), so a single
 * call serves all worlds, and it has to come before loading content that names these types.
 */
#include "game/levels/register_levels.h"

#include "engine/content/type_registry.h"
#include "game/levels/chunk.h"
#include "game/levels/difficulty.h"
#include "game/levels/level_generator.h"
#include "game/levels/run_time_levels.h"
#include "game/levels/scenario_difficulty.h"
#include "game/levels/scenario_manager.h"

namespace VXGameplay
{
void RegisterLevelTypes()
{
    auto& registry = engine::TypeRegistry::Instance();
    // Enumerators are paired with their names by hand, so a new Difficulty value needs its own
    // pair here to be known by name.
    registry.RegisterEnum<Difficulty>({{"DIFFICULTY_EASY", Difficulty::DIFFICULTY_EASY},
                                       {"DIFFICULTY_EASY_MEDIUM", Difficulty::DIFFICULTY_EASY_MEDIUM},
                                       {"DIFFICULTY_MEDIUM", Difficulty::DIFFICULTY_MEDIUM},
                                       {"DIFFICULTY_MEDIUM_HARD", Difficulty::DIFFICULTY_MEDIUM_HARD},
                                       {"DIFFICULTY_HARD", Difficulty::DIFFICULTY_HARD}});
    registry.RegisterEnum<ScenarioManager::Loader>(
        {{"OVERRIDE_DIFFICULTY", ScenarioManager::Loader::OVERRIDE_DIFFICULTY},
         {"LOAD_SIMPLE", ScenarioManager::Loader::LOAD_SIMPLE},
         {"SCALE_DIFFICULTY", ScenarioManager::Loader::SCALE_DIFFICULTY}});
    registry.RegisterRecord<LevelDifficulty>("LevelDifficulty");
    // These nest: a RunTimeLevelPlan holds RecipePools, and a RecipePool holds LevelRecipes.
    registry.RegisterRecord<LevelRecipe>("LevelRecipe");
    registry.RegisterRecord<RecipePool>("RecipePool");
    registry.RegisterDataAsset<RunTimeLevelPlan>("RunTimeLevelPlan");
    registry.RegisterDataAsset<ScenarioDifficulty>("ScenarioDifficulty");
    registry.RegisterComponent<Chunk>("Chunk");
    registry.RegisterComponent<ScenarioManager>("ScenarioManager");
}
}  // namespace VXGameplay
