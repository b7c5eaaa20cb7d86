// The music loops the generator writes play without holes: no stretch of digital silence
// anywhere in a pass or across the join of its end to its start, and no step at the join.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace
{
std::vector<float> LoadMono(const std::string& name)
{
    const std::string path = std::string(GUARDLINE_ASSETS_DIR) + "/resources/Audio/" + name;
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string error;
    auto clip =
        engine::AudioClip::DecodeWav(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &error);
    EXPECT_TRUE(clip) << path << ": " << error;
    if (!clip || clip->channels() != 1)
        return {};
    return clip->data();
}

// The longest run of samples within one 16-bit step of zero, the loop read round and round.
size_t LongestSilence(const std::vector<float>& loop)
{
    constexpr float NEAR_ZERO = 1.5f / 32768.0f;
    size_t longest = 0, run = 0;
    for (size_t i = 0; i < 2 * loop.size(); ++i)
    {
        run = std::fabs(loop[i % loop.size()]) <= NEAR_ZERO ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return std::min(longest, loop.size());
}

// The largest sample-to-sample step among the `count` steps before and after the join.
float LargestStepNearTheJoin(const std::vector<float>& loop, size_t count)
{
    float largest = 0;
    for (size_t k = 1; k <= count; ++k)
    {
        largest = std::max(largest, std::fabs(loop[k] - loop[k - 1]));
        const size_t end = loop.size() - k;
        largest = std::max(largest, std::fabs(loop[end] - loop[end - 1]));
    }
    return largest;
}
}  // namespace

TEST(MusicLoopTest, EveryLoopSoundsThroughoutAndJoinsItsEndToItsStart)
{
    for (const char* name : {"music_bed.wav", "music_main.wav", "music_menu.wav"})
    {
        SCOPED_TRACE(name);
        const std::vector<float> loop = LoadMono(name);
        ASSERT_GT(loop.size(), 22050u);
        // Music loops are written at 22.05 kHz: 22 samples are a millisecond.
        EXPECT_LT(LongestSilence(loop), 22u) << "a gap of digital silence";
        const float join = std::fabs(loop.front() - loop.back());
        EXPECT_LE(join, 2.0f * LargestStepNearTheJoin(loop, 44)) << "a step where the end meets the start";
    }
}
