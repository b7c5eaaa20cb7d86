// The game's sound as a window build mixes it, recorded through the world's mixer at fixed
// frames while a level plays by its solution in process (a shown world; after each frame of
// 1/60 s the mixer fills the next 1/60 s of output, as the device's callback would): the
// gunshot, the tackle and the win jingle are in the recording where the game's trace says they
// started, and the music bed runs throughout; with the effects switched off in the save store
// the same run has the music and none of the effects, and with the music off the effects alone.
// The recordings (raw 32-bit float stereo at 48 kHz) are kept under the build's feel_frames/.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/world/temp_dir.h"
#include "engine/audio/audio_system.h"
#include "integration/feel_window_run.h"

using namespace feel_testing;

namespace
{
constexpr int DEVICE_RATE = 48000;
// Output frames the mixer fills after each game frame.
constexpr int FRAMES_PER_GAME_FRAME = DEVICE_RATE / 60;
constexpr const char* LEVEL = "B06";
constexpr int LEVELS_BEFORE = 3;
// How far from its traced time a sound's start is looked for: the mixer starts a voice in the
// output of the frame that published it, a frame or two from the trace's time.
constexpr double SEARCH_BEFORE = 0.05;
constexpr double SEARCH_AFTER = 0.05;

// A running mean over 8 samples (a low-pass near 6 kHz): the mixer starts a voice between
// samples, which only the highest frequencies notice, so the match leaves them out.
std::vector<float> Smoothed(std::vector<float> in)
{
    constexpr size_t WIDTH = 8;
    std::vector<float> out(in.size());
    double sum = 0;
    for (size_t i = 0; i < in.size(); ++i)
    {
        sum += in[i];
        if (i >= WIDTH)
            sum -= in[i - WIDTH];
        out[i] = static_cast<float>(sum / WIDTH);
    }
    return out;
}

// A 16-bit mono PCM clip as written by the sound generator, resampled linearly to the device
// rate as the mixer does.
std::vector<float> LoadClip(const std::string& name)
{
    std::ifstream in(std::string(GUARDLINE_ASSETS_DIR) + "/resources/Audio/" + name + ".wav",
                     std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 44)
        return {};
    uint32_t rate = 0;
    std::memcpy(&rate, bytes.data() + 24, 4);
    std::vector<float> source((bytes.size() - 44) / 2);
    for (size_t i = 0; i < source.size(); ++i)
    {
        int16_t s = 0;
        std::memcpy(&s, bytes.data() + 44 + 2 * i, 2);
        source[i] = static_cast<float>(s) / 32768.0f;
    }
    std::vector<float> out(static_cast<size_t>(static_cast<double>(source.size()) * DEVICE_RATE / rate));
    for (size_t i = 0; i < out.size(); ++i)
    {
        const double at = static_cast<double>(i) * rate / DEVICE_RATE;
        const size_t k = static_cast<size_t>(at);
        const double f = at - static_cast<double>(k);
        const float a = source[std::min(k, source.size() - 1)],
                    b = source[std::min(k + 1, source.size() - 1)];
        out[i] = static_cast<float>(a + (b - a) * f);
    }
    return Smoothed(std::move(out));
}

// Interleaved stereo as mono samples, smoothed as the clips are.
std::vector<float> ToMono(const std::vector<float>& stereo)
{
    std::vector<float> mono(stereo.size() / 2);
    for (size_t i = 0; i < mono.size(); ++i)
        mono[i] = 0.5f * (stereo[2 * i] + stereo[2 * i + 1]);
    return Smoothed(std::move(mono));
}

struct Match
{
    double correlation = 0;
    double seconds = 0;  // where in the recording
};

// The mixer starts a new voice at its first sample: the match starts there too.
constexpr double SKIP_SECONDS = 0.0;

// The best normalised correlation of `length` seconds of the clip (from SKIP_SECONDS in) with
// the recording near `seconds`, and where in the recording the clip then started.
Match BestMatch(const std::vector<float>& recording, std::vector<float> clip, double length, double seconds)
{
    const size_t skip = std::min(static_cast<size_t>(SKIP_SECONDS * DEVICE_RATE), clip.size());
    clip.erase(clip.begin(), clip.begin() + static_cast<std::ptrdiff_t>(skip));
    seconds += SKIP_SECONDS;
    const size_t n = std::min(clip.size(), static_cast<size_t>(length * DEVICE_RATE));
    double clipEnergy = 0;
    for (size_t i = 0; i < n; ++i)
        clipEnergy += double(clip[i]) * clip[i];
    const long first = std::max(0L, static_cast<long>((seconds - SEARCH_BEFORE) * DEVICE_RATE));
    const long last = std::min(static_cast<long>(recording.size()) - static_cast<long>(n),
                               static_cast<long>((seconds + SEARCH_AFTER) * DEVICE_RATE));
    Match best;
    for (long at = first; at <= last; ++at)
    {
        double dot = 0, energy = 0;
        for (size_t i = 0; i < n; ++i)
        {
            const double x = recording[static_cast<size_t>(at) + i];
            dot += x * clip[i];
            energy += x * x;
        }
        const double correlation = energy > 0 && clipEnergy > 0 ? dot / std::sqrt(energy * clipEnergy) : 0.0;
        if (correlation > best.correlation)
            best = {correlation, static_cast<double>(at) / DEVICE_RATE - SKIP_SECONDS};
    }
    return best;
}

// The quietest and the loudest half-second of the recording between `from` and `to` seconds
// (RMS), in quarter-second steps.
std::pair<double, double> HalfSecondLevels(const std::vector<float>& recording, double from, double to)
{
    double quietest = 1e9, loudest = 0;
    const size_t window = DEVICE_RATE / 2;
    for (double t = from; t + 0.5 <= to; t += 0.25)
    {
        const size_t start = static_cast<size_t>(t * DEVICE_RATE);
        if (start + window > recording.size())
            break;
        double sum = 0;
        for (size_t i = start; i < start + window; ++i)
            sum += double(recording[i]) * recording[i];
        quietest = std::min(quietest, std::sqrt(sum / window));
        loudest = std::max(loudest, std::sqrt(sum / window));
    }
    return {quietest, loudest};
}

struct Recorded
{
    std::vector<float> samples;
    std::vector<TraceLine> trace;
};

class FeelAudioTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_level = std::make_unique<testing_support::TempDir>();
        s_prepared = PlayLevelsHeadless(s_level->path(), LEVELS_BEFORE) == 0;
    }
    static void TearDownTestSuite() { s_level.reset(); }

    // Plays the level in process, mixing 1/60 s of sound after every frame.
    Recorded Record(const std::string& name, bool effectsOn, bool musicOn = true)
    {
        const std::string data = dir.File(name);
        CopyFolder(s_level->path(), data);
        if (!effectsOn || !musicOn)
        {
            // The switches as the settings pop-up saves them, in the save store's "Audio" bucket.
            std::ifstream in(data + "/prefs.json");
            std::string prefs((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            prefs.insert(prefs.find('{') + 1,
                         std::string("\n\t\"Audio\": \"{\\\"SFX_ENABLED\\\": ") + (effectsOn ? "1" : "0") +
                             ", \\\"MUSIC_ENABLED\\\": " + (musicOn ? "1" : "0") + "}\",");
            std::ofstream(data + "/prefs.json", std::ios::trunc) << prefs;
        }
        const std::string script = dir.File(name + ".jsonl");
        ShiftedSolution(LEVEL, 30, script);
        InGame run;
        if (!run.Boot("", data, script))
        {
            ADD_FAILURE() << "the game did not start over " << data;
            return {};
        }
        engine::AudioSystem& audio = run.game.world->GetSystem<engine::AudioSystem>();
        // As the window host does once its device is open.
        audio.SetOutputOpen(true);
        std::vector<float> stereo;
        std::vector<float> chunk(2 * FRAMES_PER_GAME_FRAME);
        // The level ends with the win jingle; the recording goes on 2.5 s past it.
        int endFrame = 60 * 60;
        while (run.game.world->clock().frameCount < endFrame)
        {
            run.game.Step();
            audio.MixInto(chunk.data(), FRAMES_PER_GAME_FRAME, DEVICE_RATE);
            stereo.insert(stereo.end(), chunk.begin(), chunk.end());
            if (endFrame == 60 * 60)
            {
                const std::vector<TraceLine> trace = run.Trace();
                if (const TraceLine* won = First(trace, "WinJingle"))
                    endFrame = won->frame + 150;
            }
        }
        std::ofstream(KeptFile(name + ".f32"), std::ios::binary)
            .write(reinterpret_cast<const char*>(stereo.data()),
                   static_cast<std::streamsize>(stereo.size() * 4));
        return {ToMono(stereo), run.Trace()};
    }

    testing_support::TempDir dir;
    static inline std::unique_ptr<testing_support::TempDir> s_level;
    static inline bool s_prepared = false;
};

// Each sound is matched over its distinctive start: the shot's body up to where the tackle that
// follows it comes in, the thump, the jingle's whole arpeggio (a tonal sound needs its notes'
// sequence to stand out of music).
struct Cue
{
    const char* traceName;
    const char* clip;
    double length;
};
constexpr Cue CUES[] = {
    {"Gunshot", "gunshot", 0.14}, {"Tackle", "tackle", 0.3}, {"WinJingle", "win_jingle", 0.6}};
}  // namespace

TEST_F(FeelAudioTest, EffectsAtTheirFramesOverTheMusicAndMusicOnlyWithEffectsOff)
{
    ASSERT_TRUE(s_prepared) << "the headless autoplay could not reach level " << LEVELS_BEFORE + 1;
    const Recorded on = Record("audio_effects_on", true);
    const Recorded off = Record("audio_effects_off", false);
    ASSERT_GT(on.samples.size(), static_cast<size_t>(5 * DEVICE_RATE)) << "the recording is too short";
    ASSERT_GT(off.samples.size(), static_cast<size_t>(5 * DEVICE_RATE));

    for (const Cue& cue : CUES)
    {
        SCOPED_TRACE(cue.traceName);
        const TraceLine* at = First(on.trace, cue.traceName);
        ASSERT_NE(at, nullptr) << "the game never played it";
        const std::vector<float> clip = LoadClip(cue.clip);
        ASSERT_FALSE(clip.empty());
        // Mixed at fixed frames, a sound matches its clip closely even over another one's tail
        // (the tackle comes right after a shot; 0.78 measured) and far above what unrelated
        // sound gives (music against a clip: under 0.25).
        const Match heard = BestMatch(on.samples, clip, cue.length, at->seconds);
        std::printf("%s at frame %d (%.2f s): match %.2f at %.2f s\n", cue.traceName, at->frame, at->seconds,
                    heard.correlation, heard.seconds);
        EXPECT_NEAR(heard.seconds, at->seconds, SEARCH_BEFORE);
        EXPECT_GT(heard.correlation, 0.6)
            << "not in the recording near frame " << at->frame << " (" << at->seconds << " s)";
        // Switched off, the game still asks for the sound; the mixer keeps it silent.
        const TraceLine* muted = First(off.trace, cue.traceName);
        ASSERT_NE(muted, nullptr);
        const Match silent = BestMatch(off.samples, clip, cue.length, muted->seconds);
        std::printf("%s with the effects off: match %.2f\n", cue.traceName, silent.correlation);
        EXPECT_LT(silent.correlation, 0.3) << "heard with the effects switched off";
    }
    // The music bed from start to end, in both runs.
    for (const Recorded* run : {&on, &off})
    {
        const double seconds = static_cast<double>(run->samples.size()) / DEVICE_RATE;
        EXPECT_GT(HalfSecondLevels(run->samples, 0.5, seconds - 0.5).first, 0.008)
            << "the music stops somewhere";
    }
}

TEST_F(FeelAudioTest, MusicSwitchedOffLeavesTheEffects)
{
    ASSERT_TRUE(s_prepared) << "the headless autoplay could not reach level " << LEVELS_BEFORE + 1;
    const Recorded run = Record("audio_music_off", true, false);
    ASSERT_GT(run.samples.size(), static_cast<size_t>(5 * DEVICE_RATE));
    const TraceLine* shot = First(run.trace, "Gunshot");
    ASSERT_NE(shot, nullptr);
    EXPECT_GT(BestMatch(run.samples, LoadClip(CUES[0].clip), CUES[0].length, shot->seconds).correlation, 0.6);
    // Before the first effect (the route's mark) only the music could sound: silence.
    const TraceLine* mark = First(run.trace, "Mark");
    ASSERT_NE(mark, nullptr);
    EXPECT_LT(HalfSecondLevels(run.samples, 0.2, mark->seconds - 0.1).second, 0.001)
        << "music with the music off";
}
