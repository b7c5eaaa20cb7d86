// The chunk catalogue: scene names of chunks, per-level sizes, difficulty pacing, placement
// offsets and the seed offset that the scenario assembler builds levels from.
//
// Class-wide values, read (never written) by the assembler. They are plain statics so that a
// test can lay out a catalogue of its own; RestoreDefaults puts the shipped one back. The
// difficulty pools hold the placeholder chunk "Template" until real chunks are authored.
#pragma once

#include <string>
#include <vector>

#include "engine/math/vector3.h"

namespace VXGameplay
{
class Chunks
{
public:
    Chunks() = delete;

    // Added to the position cursor at the start of a build.
    inline static engine::Vector3 SCENARIO_START_OFFSET{0, 0, 0};
    // Added after each chunk's end point.
    inline static engine::Vector3 CHUNK_BETWEEN_OFFSET{0, 0, 0};
    // Added after that.
    inline static engine::Vector3 CHUNK_START_OFFSET{0, 0, 0};

    // Base difficulty of a level in scaled-difficulty mode: level index / this value.
    inline static int IncreaseDifficultEveryXLevels = 5;
    // Seed of the difficulty modes: this value + level index.
    inline static int RandomSeedFudge = 360;

    // Loaded before, after and between a level's body chunks; empty names load nothing.
    inline static std::string StarterChunk = "";
    inline static std::string FinalChunk = "";
    inline static std::string InBetweenChunk = "";

    // Chunk pools of the difficulty modes, one list per Difficulty value.
    inline static std::vector<std::vector<std::string>> ChunksByDifficulty{
        {"Template"}, {"Template"}, {"Template"}, {"Template"}, {"Template"}};
    // Body chunks per level in scaled-difficulty mode; levels beyond the last use the last value.
    inline static std::vector<int> ScenarioSizes{3, 3, 3, 3, 3, 4, 4, 4, 4, 4};
    // Fixed bodies of levels in the modes other than simple loading.
    inline static std::vector<std::vector<std::string>> LevelOverride{std::vector<std::string>{}};
    // The single body scene of each level in simple loading mode: the campaign, in the order of
    // its catalogue (resources/Data/Campaign.json, written by tools/level_gen; a test keeps the
    // two the same).
    static const std::vector<std::string>& CampaignLevels();
    inline static std::vector<std::string> SimpleLevels = CampaignLevels();

    // Puts the shipped catalogue back (values above as the game ships them).
    static void RestoreDefaults();
};
}  // namespace VXGameplay
