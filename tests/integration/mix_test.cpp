// The mix of the busiest level: the whole game booted as a window host runs it (sounds and
// effects made, no window), level 1 won by its solution, then the busiest level played by its
// solution with the sound device's part done in process: after every frame the device's share
// of that frame (1/60 s at 48 kHz) is mixed, as a device one frame behind would. Overlapping
// gunshots, tackles and the music add up beyond full scale there; the master bus's limiter keeps
// every output sample below it, and the music bed leaves no gap of silence. The recording (raw
// 32-bit float stereo at 48 kHz) is kept as feel_frames/mix_busiest.f32.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/world/temp_dir.h"
#include "engine/audio/audio_system.h"
#include "game/levels/level_selection.h"
#include "integration/game_driver.h"

namespace
{
using integration::GameDriver;

constexpr int DEVICE_RATE = 48000;
constexpr int FRAMES_PER_GAME_FRAME = DEVICE_RATE / 60;
// The campaign's busiest level: its effects overlap far beyond the mixer's headroom (the sum
// peaks near 1.4), built from its scene straight after the first level.
const std::string BUSIEST = "G55";

// The longest stretch of output quieter than -80 dBFS on both sides, in seconds.
double LongestSilence(const std::vector<float>& stereo)
{
    size_t longest = 0, run = 0;
    for (size_t f = 0; f + 1 < stereo.size(); f += 2)
    {
        run = std::max(std::fabs(stereo[f]), std::fabs(stereo[f + 1])) < 1e-4f ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return static_cast<double>(longest) / DEVICE_RATE;
}
}  // namespace

TEST(MixTest, TheBusiestLevelNeverReachesFullScaleAndTheMusicHasNoGaps)
{
    testing_support::TempDir data;
    GameDriver game;
    ASSERT_TRUE(game.Boot(data.path(), integration::HEADLESS_SEED, true));
    ASSERT_TRUE(game.WaitForLevel());
    ASSERT_EQ(game.CurrentScene(), "B03");
    ASSERT_TRUE(game.PlaySolution("B03").won);
    // The level-complete screen's continue control builds the next level.
    engine::Handle<VXGameplay::Chunk> chunk(game.CurrentChunk());
    game.Step();
    game.world->GetSystem<VXGameplay::LevelSelection>().scene = BUSIEST;
    ASSERT_TRUE(game.Click("ContinueButton"));
    ASSERT_TRUE(game.WaitForLevel(chunk)) << "no level after B03";
    ASSERT_EQ(game.CurrentScene(), BUSIEST);

    engine::AudioSystem& audio = game.world->GetSystem<engine::AudioSystem>();
    audio.SetOutputOpen(true);
    std::vector<float> recording;
    std::vector<float> buffer(static_cast<size_t>(FRAMES_PER_GAME_FRAME) * 2);
    bool won = false;
    int token = 0;
    auto onWin = engine::Delegate<void()>::FromCallable(&token, [&won] { won = true; });
    GameplayEvents::LevelComplete.Subscribe(onWin);
    std::string error;
    const auto script = guardline::LoadInputScript(
        std::string(GUARDLINE_ASSETS_DIR) + "/solutions/" + BUSIEST + ".json", error);
    ASSERT_TRUE(script) << error;
    guardline::ScriptPlayer player(*script, guardline::MainCameraProjector());
    // The level and two seconds of the win that follows (jingle and zoom).
    int afterWin = 120;
    for (int frame = 0; frame < 60 * 40 && afterWin > 0; ++frame)
    {
        player.Feed(game.world->clock().frameCount - game.appearFrame, game.world->input());
        game.world->RunFrame(1.0 / 60.0);
        audio.MixInto(buffer.data(), FRAMES_PER_GAME_FRAME, DEVICE_RATE);
        recording.insert(recording.end(), buffer.begin(), buffer.end());
        if (won)
            --afterWin;
    }
    GameplayEvents::LevelComplete.Unsubscribe(onWin);
    ASSERT_TRUE(won) << "the solution of " << BUSIEST << " did not win";

    const std::string kept = std::string(FEEL_FRAMES_DIR) + "/mix_busiest.f32";
    std::filesystem::create_directories(FEEL_FRAMES_DIR);
    std::ofstream(kept, std::ios::binary)
        .write(reinterpret_cast<const char*>(recording.data()),
               static_cast<std::streamsize>(recording.size() * sizeof(float)));

    const engine::AudioSystem::MixStats& stats = audio.mixStats();
    float peak = 0;
    size_t atFullScale = 0;
    for (float s : recording)
    {
        peak = std::max(peak, std::fabs(s));
        atFullScale += std::fabs(s) >= 1.0f ? 1 : 0;
    }
    std::printf("%s: %.2f s mixed, sum peak %.3f, output peak %.3f, %llu frames limited\n", BUSIEST.c_str(),
                static_cast<double>(recording.size()) / 2 / DEVICE_RATE,
                static_cast<double>(stats.peakBeforeLimiter), static_cast<double>(peak),
                static_cast<unsigned long long>(stats.framesLimited));
    // The level is busy enough to need the limiter (effects overlap beyond the mixer's headroom),
    // or this run shows nothing.
    EXPECT_GT(stats.peakBeforeLimiter, engine::AudioSystem::LIMITER_CEILING);
    EXPECT_GT(stats.framesLimited, 0u);
    EXPECT_LE(peak, engine::AudioSystem::LIMITER_CEILING);
    EXPECT_EQ(atFullScale, 0u);
    // The music bed plays from the first frame of the level: no gap longer than a couple of
    // milliseconds (a waveform's own zero crossings).
    EXPECT_LT(LongestSilence(recording), 0.002);
}
