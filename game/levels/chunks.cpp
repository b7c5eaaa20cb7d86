/*
 * Puts every catalogue static back to its shipped value, so that code which laid out its own
 * catalogue can undo it.
 */
#include "game/levels/chunks.h"

#include "game/levels/difficulty.h"

namespace VXGameplay
{
void Chunks::RestoreDefaults()
{
    SCENARIO_START_OFFSET = {0, 0, 0};
    CHUNK_BETWEEN_OFFSET = {0, 0, 0};
    CHUNK_START_OFFSET = {0, 0, 0};
    IncreaseDifficultEveryXLevels = 5;
    RandomSeedFudge = 360;
    StarterChunk.clear();
    FinalChunk.clear();
    InBetweenChunk.clear();
    // One pool for each Difficulty value, so indexes 0 to 4 all find a non-empty list.
    ChunksByDifficulty.assign(DIFFICULTY_COUNT, std::vector<std::string>{"Template"});
    ScenarioSizes = {3, 3, 3, 3, 3, 4, 4, 4, 4, 4};
    LevelOverride = {std::vector<std::string>{}};
    SimpleLevels = {"B03", "B04", "B05", "B06", "B01", "B02", "QX01"};
}
}  // namespace VXGameplay
