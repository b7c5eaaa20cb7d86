// Designer-authored chunk difficulties per level, read by the assembler's override mode.
//
// Asset file (under resources/):
//   {"type": "ScenarioDifficulty", "fields": {"Levels": [
//       {"m_chunkDifficulties": ["DIFFICULTY_EASY", "DIFFICULTY_MEDIUM"]}, ...]}}
#pragma once

#include <vector>

#include "engine/content/asset.h"
#include "engine/content/type_registry.h"
#include "game/levels/difficulty.h"

namespace VXGameplay
{
// The chunk difficulties of one level, one per body chunk in placement order.
struct LevelDifficulty
{
    std::vector<Difficulty> m_chunkDifficulties;

    // Content fields: m_chunkDifficulties.
    static void Reflect(engine::TypeBuilder<LevelDifficulty>& b);
};

// One LevelDifficulty per level; levels beyond the last use the last entry.
class ScenarioDifficulty : public engine::DataAsset
{
public:
    std::vector<LevelDifficulty> Levels;

    // Content fields: Levels.
    static void Reflect(engine::TypeBuilder<ScenarioDifficulty>& b);
};
}  // namespace VXGameplay
