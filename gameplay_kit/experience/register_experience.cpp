/*
 * Enters the experience types in the shared registry, each through the call for its kind: plain
 * record, data asset or component. LevelData goes in before ExpData, whose table is made of it.
 */
#include "gameplay_kit/experience/register_experience.h"

#include "engine/content/type_registry.h"
#include "gameplay_kit/experience/exp_data.h"
#include "gameplay_kit/experience/experience.h"
#include "gameplay_kit/experience/experience_manager.h"
#include "gameplay_kit/experience/experience_widget.h"

namespace VXGameplay
{
void RegisterExperienceTypes()
{
    auto& registry = engine::TypeRegistry::Instance();
    registry.RegisterRecord<LevelData>("LevelData");
    registry.RegisterDataAsset<ExpData>("ExpData");
    registry.RegisterComponent<Experience>("Experience");
    registry.RegisterComponent<ExperienceManager>("ExperienceManager");
    registry.RegisterComponent<ExperienceWidget>("ExperienceWidget");
}
}  // namespace VXGameplay
