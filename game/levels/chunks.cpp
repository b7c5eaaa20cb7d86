/*
 * Holds the campaign's scene order and resets the catalogue's statics, so a default changed in the
 * header has to be changed in RestoreDefaults too.
 */
#include "game/levels/chunks.h"

#include "game/levels/difficulty.h"

namespace VXGameplay
{
const std::vector<std::string>& Chunks::CampaignLevels()
{
    // Built on the first call, so the static SimpleLevels can be initialised from it in whatever
    // order static objects are set up.
    static const std::vector<std::string> LEVELS{
        "B03", "G02", "G03", "B04", "B05", "G06", "B06", "G08", "B01", "G10", "B02", "QX01",
        "G13", "G14", "G15", "G16", "G17", "G18", "G19", "G20", "G21", "G22", "G23", "G24",
        "G25", "G26", "G27", "G28", "G29", "G30", "G31", "G32", "G33", "G34", "G35", "G36",
        "G37", "G38", "G39", "G40", "G41", "G42", "G43", "G44", "G45", "G46", "G47", "G48",
        "G49", "G50", "G51", "G52", "G53", "G54", "G55", "G56", "G57", "G58", "G59", "G60"};
    return LEVELS;
}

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
    ChunksByDifficulty.assign(DIFFICULTY_COUNT, std::vector<std::string>{"Template"});
    ScenarioSizes = {3, 3, 3, 3, 3, 4, 4, 4, 4, 4};
    // One level entry that is itself empty, not an empty table.
    LevelOverride = {std::vector<std::string>{}};
    SimpleLevels = CampaignLevels();
}
}  // namespace VXGameplay
