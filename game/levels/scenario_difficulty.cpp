/*
 * Exposes the per-level difficulty lists to content loading; the strings must match the keys in
 * the asset file.
 */
#include "game/levels/scenario_difficulty.h"

namespace VXGameplay
{
void LevelDifficulty::Reflect(engine::TypeBuilder<LevelDifficulty>& b)
{
    b.Field("m_chunkDifficulties", &LevelDifficulty::m_chunkDifficulties);
}

void ScenarioDifficulty::Reflect(engine::TypeBuilder<ScenarioDifficulty>& b)
{
    b.Field("Levels", &ScenarioDifficulty::Levels);
}
}  // namespace VXGameplay
