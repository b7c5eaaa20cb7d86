// Registration of the level-assembly types (components, data asset, record, enums).
#pragma once

namespace VXGameplay
{
// Registers ScenarioManager, Chunk, ScenarioDifficulty, LevelDifficulty and the Loader and
// Difficulty names. Idempotent; call before the first content load.
void RegisterLevelTypes();
}  // namespace VXGameplay
