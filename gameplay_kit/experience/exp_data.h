// ExpData: the level table of the experience system, one LevelData per level (index = level).
// Loading reports an empty or missing table and negative targets, naming the file and field.
#pragma once

#include <vector>

#include "engine/content/asset.h"
#include "engine/content/type_registry.h"

namespace VXGameplay
{
struct LevelData
{
    // XP that completes this level: a running total (accumulative) or this level's own amount.
    int nextLevelXP = 0;
    // Reward number announced when this level is reached.
    int reward = 0;

    static void Reflect(engine::TypeBuilder<LevelData>& b);
};

class ExpData : public engine::DataAsset
{
public:
    std::vector<LevelData> levelData;

    void OnLoaded() override;
    static void Reflect(engine::TypeBuilder<ExpData>& b);
};
}  // namespace VXGameplay
