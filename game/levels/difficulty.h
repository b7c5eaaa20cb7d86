// Chunk difficulty: an index into the catalogue's pools of chunk scenes by difficulty.
#pragma once

namespace VXGameplay
{
// Difficulty of one body chunk; the value indexes Chunks::ChunksByDifficulty.
enum class Difficulty
{
    DIFFICULTY_EASY = 0,
    DIFFICULTY_EASY_MEDIUM = 1,
    DIFFICULTY_MEDIUM = 2,
    DIFFICULTY_MEDIUM_HARD = 3,
    DIFFICULTY_HARD = 4,
};

// Number of Difficulty values (and of catalogue pools).
inline constexpr int DIFFICULTY_COUNT = 5;
}  // namespace VXGameplay
