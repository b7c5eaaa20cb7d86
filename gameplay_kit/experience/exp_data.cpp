/*
 * Binds the level table to its content field names and checks it once loaded. The check only logs:
 * a faulty table stays as it is, so code that reads it has to cope with empty tables and odd
 * targets.
 */
#include "gameplay_kit/experience/exp_data.h"

#include <string>

#include "engine/platform/log.h"

namespace VXGameplay
{
void LevelData::Reflect(engine::TypeBuilder<LevelData>& b)
{
    b.Field("nextLevelXP", &LevelData::nextLevelXP).Field("reward", &LevelData::reward);
}

void ExpData::Reflect(engine::TypeBuilder<ExpData>& b)
{
    b.Field("levelData", &ExpData::levelData);
}

void ExpData::OnLoaded()
{
    const std::string file = "resources/" + path() + ".json";
    if (levelData.empty())
        engine::Log::ContentError(file, "ExpData", "field 'levelData' has no levels: no XP can be granted");
    // Each bad entry gets its own error with its index, so one load lists them all; a target of 0
    // counts as bad too.
    for (size_t i = 0; i < levelData.size(); ++i)
        if (levelData[i].nextLevelXP <= 0)
            engine::Log::ContentError(file, "ExpData",
                                      "field 'levelData[" + std::to_string(i) + "].nextLevelXP' is " +
                                          std::to_string(levelData[i].nextLevelXP) +
                                          "; targets must be positive");
}
}  // namespace VXGameplay
