// Audio: WAV decoding (deferred until a device plays the clip), playback timing in game time,
// delays, one-shots, pause, the mixer's groups and snapshots, and the software mix: voices heard
// from their first sample and to their last, and the master bus's limiter.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <vector>

#include "common/world/temp_dir.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/register_audio.h"
#include "engine/platform/log.h"
#include "engine/runtime/time.h"
#include "engine/runtime/world.h"

using namespace engine;

namespace
{
// A RIFF/WAVE image: format 1 (PCM) or 3 (float), with raw sample bytes.
std::vector<uint8_t> MakeWav(uint16_t format, uint16_t channels, uint32_t rate, uint16_t bits,
                             const std::vector<uint8_t>& data)
{
    // Builds the image chunk by chunk in little-endian order. No padding byte is written after the
    // samples, so `data` should have an even number of bytes, as RIFF chunks are aligned to two.
    std::vector<uint8_t> out;
    auto u32 = [&](uint32_t v)
    {
        // Lowest byte first: 44100 is 0xAC44 and is written as 44 AC 00 00.
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto u16 = [&](uint16_t v)
    {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    };
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The size counts what follows this field: 4 bytes for WAVE, 24 for the format chunk and 8 for
    // the data header make 36, the samples come on top, and the extra chunk adds 12.
    u32(static_cast<uint32_t>(36 + data.size() + 12));
    out.insert(out.end(), {'W', 'A', 'V', 'E'});
    // An unknown chunk before the format, which readers must skip.
    out.insert(out.end(), {'L', 'I', 'S', 'T'});
    u32(4);
    out.insert(out.end(), {'a', 'b', 'c', 'd'});
    out.insert(out.end(), {'f', 'm', 't', ' '});
    u32(16);
    u16(format);
    u16(channels);
    u32(rate);
    // Bytes per second, then bytes per sample frame: 16-bit stereo at 48000 gives 192000 and 4.
    u32(rate * channels * bits / 8);
    u16(static_cast<uint16_t>(channels * bits / 8));
    u16(bits);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    u32(static_cast<uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

std::vector<uint8_t> Pcm16(const std::vector<int16_t>& samples)
{
    std::vector<uint8_t> out;
    for (int16_t s : samples)
    {
        // The low byte goes first, and masking keeps the two's complement bits of negative
        // samples: -8192 is 0xE000 and becomes 00 E0.
        out.push_back(static_cast<uint8_t>(s & 0xFF));
        out.push_back(static_cast<uint8_t>((s >> 8) & 0xFF));
    }
    return out;
}

std::vector<uint8_t> Float32(const std::vector<float>& samples)
{
    std::vector<uint8_t> out(samples.size() * 4);
    // Copies the floats as they lie in memory, which matches the file format on a little-endian
    // machine.
    std::memcpy(out.data(), samples.data(), out.size());
    return out;
}

// A clip of `seconds` at 44.1 kHz holding one value.
std::shared_ptr<AudioClip> ConstantClip(float seconds, float value, int rate = 44100)
{
    // Always mono. The sample count is truncated to a whole number: 0.5 s at 44100 gives 22050
    // samples.
    return std::make_shared<AudioClip>(
        std::vector<float>(static_cast<size_t>(seconds * static_cast<float>(rate)), value), 1, rate);
}

TEST(AudioClipTest, DecodesPcmAndFloatWavFiles)
{
    struct Case
    {
        const char* name;
        std::vector<uint8_t> wav;
        int channels;
        int rate;
        std::vector<float> expected;
    };
    // 16-bit samples are divided by 32768, so -32768 becomes exactly -1 while 32767 stays just
    // below 1. Stereo values remain interleaved, left before right.
    const Case cases[] = {
        {"16-bit mono",
         MakeWav(1, 1, 22050, 16, Pcm16({0, 16384, -32768, 32767})),
         1,
         22050,
         {0.0f, 0.5f, -1.0f, 32767.0f / 32768.0f}},
        {"16-bit stereo",
         MakeWav(1, 2, 48000, 16, Pcm16({8192, -8192, 0, 16384})),
         2,
         48000,
         {0.25f, -0.25f, 0.0f, 0.5f}},
        {"float mono", MakeWav(3, 1, 44100, 32, Float32({0.125f, -0.75f})), 1, 44100, {0.125f, -0.75f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string error;
        auto clip = AudioClip::DecodeWav(c.wav.data(), c.wav.size(), &error);
        ASSERT_TRUE(clip) << error;
        EXPECT_EQ(clip->channels(), c.channels);
        EXPECT_EQ(clip->frequency(), c.rate);
        // samples() counts per channel: four stored values in stereo are 2 samples.
        EXPECT_EQ(clip->samples(), static_cast<int>(c.expected.size()) / c.channels);
        ASSERT_EQ(clip->data().size(), c.expected.size());
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_FLOAT_EQ(clip->data()[i], c.expected[i]);
    }
}

TEST(AudioClipTest, AnUnreadableWavIsReportedAndPlaysAsAnEmptyClip)
{
    testing_support::TempDir dir;
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // Three ways to fail: bytes without a RIFF header, a format other than the two decodable ones,
    // and empty bytes, for which no file is written so that the path does not exist.
    const Case cases[] = {
        {"garbage.wav", {'n', 'o', 't', ' ', 'a', ' ', 'w', 'a', 'v', 'e', 'f', 'i', 'l', 'e'}},
        {"adpcm.wav", MakeWav(2, 1, 44100, 4, {1, 2, 3, 4})},
        {"missing.wav", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string path = dir.path() + "/" + c.name;
        if (!c.bytes.empty())
            std::ofstream(path, std::ios::binary)
                .write(reinterpret_cast<const char*>(c.bytes.data()),
                       static_cast<std::streamsize>(c.bytes.size()));
        std::string reported;
        Log::Sink previous = Log::SetSink(
            [&](LogLevel, std::string_view m)
            {
                reported = std::string(m);
                return true;
            });
        auto clip = AudioClip::LoadWav(path);
        // The sink refers to the local `reported`, so the previous one is put back before an
        // ASSERT can leave the function.
        Log::SetSink(previous);
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->samples(), 0);
        EXPECT_FLOAT_EQ(clip->length(), 0.0f);
        EXPECT_NE(reported.find(c.name), std::string::npos) << reported;
    }
}

// Writes bytes to a file.
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // the caller goes on. Truncation removes what a longer earlier file would leave behind.
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

TEST(AudioClipTest, AFileClipKnowsItsLengthAtOnceAndReadsItsSamplesOnDecode)
{
    testing_support::TempDir dir;
    const std::string path = dir.path() + "/tone.wav";
    WriteBytes(path, MakeWav(1, 2, 22050, 16, Pcm16({8192, -8192, 16384, 0, -16384, 8192})));
    auto clip = AudioClip::LoadWav(path);
    ASSERT_TRUE(clip);
    EXPECT_FALSE(clip->isDecoded());
    EXPECT_TRUE(clip->data().empty());
    // Known from the header alone: 12 data bytes at 4 bytes per stereo frame are 3 samples, while
    // data() is still empty.
    EXPECT_EQ(clip->samples(), 3);
    EXPECT_EQ(clip->channels(), 2);
    EXPECT_FLOAT_EQ(clip->length(), 3.0f / 22050.0f);
    clip->Decode();
    EXPECT_TRUE(clip->isDecoded());
    EXPECT_EQ(clip->data(), (std::vector<float>{0.25f, -0.25f, 0.5f, 0.0f, -0.5f, 0.25f}));

    // A file replaced between loading and decoding: reported, and silence of the known length.
    auto stale = AudioClip::LoadWav(path);
    // The first clip has already been decoded and is not affected. The second knows the old header
    // only, and the file now holds two mono samples in place of three stereo ones.
    WriteBytes(path, MakeWav(1, 1, 22050, 16, Pcm16({1, 2})));
    std::string reported;
    Log::Sink previous = Log::SetSink(
        [&](LogLevel, std::string_view m)
        {
            reported = std::string(m);
            return true;
        });
    stale->Decode();
    Log::SetSink(previous);
    EXPECT_NE(reported.find("tone.wav"), std::string::npos) << reported;
    EXPECT_EQ(stale->samples(), 3);
    // Silence keeps the promised size, 3 samples in 2 channels, so the length reported earlier
    // stays true.
    EXPECT_EQ(stale->data(), std::vector<float>(6, 0.0f));
}

class AudioTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterAudioTypes();
        world = std::make_unique<World>();
        // As a host with a sound device does; headless worlds keep it closed.
        world->GetSystem<AudioSystem>().SetOutputOpen(true);
    }
    AudioSource* MakeSource(std::shared_ptr<AudioClip> clip)
    {
        GameObject* go = world->CreateGameObject("Speaker");
        auto* source = go->AddComponent<AudioSource>();
        // A source must stay quiet until the test plays it, or the frame counts and mixed values
        // would include an unplanned start.
        source->SetPlayOnAwake(false);
        source->SetClip(std::move(clip));
        return source;
    }
    // Frames run until the source stops playing (capped).
    int FramesUntilStopped(AudioSource* source, int cap = 1000)
    {
        // Counts from 1 and checks after the frame, so the result is the number of frames played.
        // A source that never stops gives -1 and fails the comparison instead of hanging the test.
        for (int frame = 1; frame <= cap; ++frame)
        {
            world->RunFrame(1.0 / 60);
            if (!source->isPlaying())
                return frame;
        }
        return -1;
    }
    std::vector<float> Mix(int frames, int rate = 44100)
    {
        // Two interleaved floats per frame. The buffer is filled with 99 beforehand, so a sample
        // that MixInto left unwritten would stand out from real audio and from silence.
        std::vector<float> out(static_cast<size_t>(frames) * 2, 99.0f);
        world->GetSystem<AudioSystem>().MixInto(out.data(), frames, rate);
        return out;
    }
    std::unique_ptr<World> world;
};

TEST_F(AudioTest, AClipStopsPlayingWhenItsLengthOfGameTimeHasPassed)
{
    struct Case
    {
        float timeScale;
        float pitch;
        uint64_t delaySamples;
        int frames;
    };
    // Half a second at 60 frames per second is 30 frames. Half the time scale doubles that to 60,
    // pitch 2 halves it to 15, and a delay of 22050 samples at 44.1 kHz adds another 30.
    const Case cases[] = {
        {1.0f, 1.0f, 0, 30}, {0.5f, 1.0f, 0, 60}, {1.0f, 2.0f, 0, 15}, {1.0f, 1.0f, 22050, 60}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << "scale " << c.timeScale << " pitch " << c.pitch << " delay " << c.delaySamples);
        Time::SetTimeScale(c.timeScale);
        AudioSource* source = MakeSource(ConstantClip(0.5f, 0.1f));
        source->SetPitch(c.pitch);
        source->Play(c.delaySamples);
        EXPECT_TRUE(source->isPlaying());
        EXPECT_EQ(FramesUntilStopped(source), c.frames);
        Destroy(&source->gameObject());
    }
}

TEST_F(AudioTest, DelayHoldsTheClipAtItsStartAndLoopsWrap)
{
    AudioSource* source = MakeSource(ConstantClip(0.5f, 0.1f));
    source->PlayDelayed(0.25f);
    // 12 frames are 0.2 s, still inside the delay of 0.25 s. The source already counts as playing
    // although its clip has not moved.
    world->RunFrames(12);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_FLOAT_EQ(source->time(), 0.0f);
    world->RunFrames(6);  // 0.3 s: 0.05 s into the clip
    EXPECT_NEAR(source->time(), 0.05f, 1e-4);
    EXPECT_EQ(source->timeSamples(), 2205);

    source->SetLoop(true);
    source->Play();
    // Play starts over without the earlier delay. After 0.75 s the clip of 0.5 s has wrapped once
    // and stands at 0.25.
    world->RunFrames(45);  // 0.75 s
    EXPECT_TRUE(source->isPlaying());
    EXPECT_NEAR(source->time(), 0.25f, 1e-4);
}

TEST_F(AudioTest, PauseHoldsPlaybackAndUnPauseContinues)
{
    AudioSource* source = MakeSource(ConstantClip(0.5f, 0.1f));
    source->Play();
    world->RunFrames(10);
    source->Pause();
    EXPECT_FALSE(source->isPlaying());
    world->RunFrames(60);
    source->UnPause();
    EXPECT_TRUE(source->isPlaying());
    // 10 of the clip's 30 frames were played before the pause, and the 60 paused frames do not
    // count, so 20 are left.
    EXPECT_EQ(FramesUntilStopped(source), 20);

    // Time scale 0 holds every source too.
    source->Play();
    Time::SetTimeScale(0);
    world->RunFrames(100);
    EXPECT_TRUE(source->isPlaying());
}

TEST_F(AudioTest, OneShotsOverlayTheMainClipAndMixAdditively)
{
    AudioSource* source = MakeSource(ConstantClip(1.0f, 0.25f));
    source->SetVolume(0.5f);
    source->Play();
    source->PlayOneShot(ConstantClip(0.25f, 0.5f), 0.5f);
    source->PlayOneShot(ConstantClip(0.25f, 0.5f), 1.0f);
    world->RunFrame(1.0 / 60);
    std::vector<float> out = Mix(4);
    // One-shots have a volume of their own, and the source's volume applies to the sum: 0.5 *
    // (0.25 + 0.25 + 0.5) = 0.5.
    for (float s : out)
        EXPECT_NEAR(s, 0.5f * (0.25f + 0.5f * 0.5f + 0.5f), 1e-6);

    source->Stop();
    EXPECT_FALSE(source->isPlaying());
    // Stop also ends the one-shots. The frame passes the change on to the mixer before the next
    // buffer is taken.
    world->RunFrame(1.0 / 60);
    for (float s : Mix(4))
        EXPECT_FLOAT_EQ(s, 0.0f);

    // A one-shot alone keeps the source playing until it ends.
    source->PlayOneShot(ConstantClip(0.25f, 0.5f));
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(FramesUntilStopped(source), 15);
}

TEST_F(AudioTest, PlayClipAtPointDestroysItsObjectWhenTheClipEnds)
{
    GameObject* go = AudioSource::PlayClipAtPoint(ConstantClip(0.5f, 0.1f), {1, 2, 3}, 0.5f);
    ASSERT_TRUE(go);
    // The handle can be asked whether the object still lives, while the raw pointer must not be
    // touched after the clip has ended.
    Handle<GameObject> handle(go);
    EXPECT_TRUE(go->GetComponent<AudioSource>()->isPlaying());
    // 25 frames are about 0.42 s, before the clip's end at 0.5 s. The next 10 reach about 0.58 s,
    // when the object must be gone.
    world->RunFrames(25);
    EXPECT_TRUE(handle.IsAlive());
    world->RunFrames(10);
    EXPECT_FALSE(handle.IsAlive());
    EXPECT_EQ(AudioSource::PlayClipAtPoint(nullptr, {}, 1), nullptr);
}

const char* MIXER_JSON = R"({
  "groups": [{"name": "Master", "volume": 0}, {"name": "Music", "parent": "Master", "volume": -6.0206},
             {"name": "SFX", "parent": "Master"}, {"name": "Voice", "parent": "SFX"}],
  "snapshots": [{"name": "All", "volumes": {"Music": 0, "SFX": 0}},
                {"name": "None", "volumes": {"Music": -80, "SFX": -80}}],
  "exposed": {"MusicVolume": "Music"}})";

TEST_F(AudioTest, MixerGroupsMatchBySubPathInMixerOrder)
{
    auto mixer = AudioMixer::FromJson(Json::parse(MIXER_JSON), "Mixer.json");
    struct Case
    {
        const char* query;
        std::vector<std::string> paths;
    };
    // A query matches part of a group's full path. "Master/SFX" therefore also finds the Voice
    // group below it, and "Master" finds the same four as the empty query.
    const Case cases[] = {
        {"", {"Master", "Master/Music", "Master/SFX", "Master/SFX/Voice"}},
        {"Master", {"Master", "Master/Music", "Master/SFX", "Master/SFX/Voice"}},
        {"Music", {"Master/Music"}},
        {"Master/SFX", {"Master/SFX", "Master/SFX/Voice"}},
        {"Drums", {}},
    };
    for (const Case& c : cases)
    {
        std::vector<std::string> paths;
        for (const auto& g : mixer->FindMatchingGroups(c.query))
            paths.push_back(g->path());
        EXPECT_EQ(paths, c.paths) << "query '" << c.query << "'";
    }
    EXPECT_TRUE(mixer->FindSnapshot("None"));
    EXPECT_FALSE(mixer->FindSnapshot("Nope"));
    EXPECT_NEAR(mixer->GroupGain(3), 1.0f, 1e-6);
    ASSERT_TRUE(mixer->SetFloat("MusicVolume", -12));
    EXPECT_FLOAT_EQ(*mixer->GetFloat("MusicVolume"), -12);
    EXPECT_FALSE(mixer->SetFloat("Nope", 0));

    // A group keeps its mixer alive.
    auto group = mixer->FindMatchingGroups("Voice")[0];
    // Drops the test's own reference to the mixer. The group must still reach all four groups
    // through its own.
    mixer.reset();
    EXPECT_EQ(group->audioMixer().FindMatchingGroups("").size(), 4u);
}

TEST_F(AudioTest, SnapshotTransitionsInterpolateGroupVolumesOverRealTime)
{
    auto mixer = AudioMixer::FromJson(Json::parse(MIXER_JSON), "Mixer.json");
    mixer->FindSnapshot("All")->TransitionTo(0);
    // A transition of zero length applies at once, without a frame in between.
    EXPECT_FLOAT_EQ(mixer->GroupVolumeDb(1), 0.0f);
    Time::SetTimeScale(0);  // real time drives transitions
    mixer->FindSnapshot("None")->TransitionTo(1.0f);
    world->RunFrames(30);
    // 30 frames are half of the 1 s transition, and the volume moves evenly in decibels: halfway
    // from 0 to -80 is -40.
    EXPECT_NEAR(mixer->GroupVolumeDb(1), -40.0f, 1e-3);
    EXPECT_NEAR(mixer->GroupVolumeDb(2), -40.0f, 1e-3);
    // One frame more than the second half needs, so that rounding in the frame times cannot leave
    // the transition just short of its end.
    world->RunFrames(31);
    EXPECT_FLOAT_EQ(mixer->GroupVolumeDb(1), -80.0f);
    // -80 dB counts as full silence, where the plain conversion would leave a gain of 0.0001.
    // Voice is not named in the snapshot and falls silent through SFX.
    EXPECT_FLOAT_EQ(mixer->GroupGain(3), 0.0f) << "silenced through its parent";
    EXPECT_FALSE(mixer->isTransitioning());
}

TEST_F(AudioTest, MixIntoAppliesGroupGainsPitchAndDeviceRate)
{
    auto mixer = AudioMixer::FromJson(Json::parse(MIXER_JSON), "Mixer.json");
    AudioSource* music = MakeSource(ConstantClip(1.0f, 0.5f));
    music->SetVolume(0.5f);
    music->SetOutputAudioMixerGroup(mixer->FindMatchingGroups("Music")[0]);  // -6 dB: half
    music->Play();
    world->RunFrame(1.0 / 60);
    for (float s : Mix(8))
        EXPECT_NEAR(s, 0.125f, 1e-5);

    // Stereo data keeps its sides; pitch 2 and a device at half the clip rate both skip a frame.
    std::vector<float> ramp;
    for (int i = 0; i < 100; ++i)
    {
        // Frame i holds i / 100 on the left and the negative on the right, so an output value
        // tells both its place in the clip and its side.
        ramp.push_back(static_cast<float>(i) / 100.0f);
        ramp.push_back(-static_cast<float>(i) / 100.0f);
    }
    music->Stop();
    AudioSource* voice = MakeSource(std::make_shared<AudioClip>(ramp, 2, 44100));
    struct Case
    {
        float pitch;
        int rate;
        float step;
    };
    // The step through the clip is pitch times clip rate over device rate: 1 * 44100 / 22050 = 2.
    // With a step of 0.5 the second output lies between two clip frames and must be interpolated
    // to 0.005.
    for (const Case c : {Case{1, 44100, 1}, Case{2, 44100, 2}, Case{1, 22050, 2}, Case{0.5f, 44100, 0.5f}})
    {
        SCOPED_TRACE(testing::Message() << "pitch " << c.pitch << " rate " << c.rate);
        voice->SetPitch(c.pitch);
        voice->Play();
        world->RunFrame(0);  // publishes without advancing
        std::vector<float> out = Mix(4, c.rate);
        for (int f = 0; f < 4; ++f)
        {
            EXPECT_NEAR(out[static_cast<size_t>(f) * 2], static_cast<float>(f) * c.step / 100.0f, 1e-5);
            EXPECT_NEAR(out[static_cast<size_t>(f) * 2 + 1], -static_cast<float>(f) * c.step / 100.0f, 1e-5);
        }
    }

    // The mixing thread keeps its own cursor: the next buffer continues where this one ended.
    voice->SetPitch(1);
    voice->Play();
    world->RunFrame(0);
    // Uses up clip frames 0 to 9, so the next buffer has to start with frame 10, which holds 0.10.
    // No game frame runs in between.
    Mix(10);
    std::vector<float> next = Mix(2);
    EXPECT_NEAR(next[0], 0.10f, 1e-5);

    // A muted or paused source is silent.
    voice->SetMute(true);
    world->RunFrame(0);
    for (float s : Mix(4))
        EXPECT_FLOAT_EQ(s, 0.0f);
}

TEST_F(AudioTest, ClipsAreDecodedOnlyForAnOpenOutput)
{
    testing_support::TempDir dir;
    const std::string path = dir.path() + "/beep.wav";
    WriteBytes(path, MakeWav(3, 1, 44100, 32, Float32(std::vector<float>(4410, 0.25f))));
    for (const bool open : {false, true})
    {
        SCOPED_TRACE(open ? "output open" : "no output");
        world->GetSystem<AudioSystem>().SetOutputOpen(open);
        // The clip is loaded anew in each round, since one that has been decoded would stay so and
        // the check below would say nothing about the output.
        auto clip = AudioClip::LoadWav(path);
        AudioSource* source = MakeSource(clip);
        source->Play();
        world->RunFrame(1.0 / 60);
        // The game's timing is the same either way.
        EXPECT_TRUE(source->isPlaying());
        EXPECT_EQ(clip->isDecoded(), open);
        const std::vector<float> out = Mix(4);
        for (float s : out)
            EXPECT_FLOAT_EQ(s, open ? 0.25f : 0.0f);
        Destroy(&source->gameObject());
        // Lets the destroyed source disappear from the mix, so that its voice cannot add to the
        // next round.
        world->RunFrame(1.0 / 60);
    }
}

TEST_F(AudioTest, TheDeviceHearsAVoiceFromItsFirstSampleToItsLast)
{
    // A ramp of 0.1 s: sample i holds i / 4410, so a mix shows where in the clip it is.
    std::vector<float> ramp(4410);
    // The factor keeps the ramp below 0.5, so that sample 441 holds 0.05.
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = static_cast<float>(i) / 4410.0f * 0.5f;
    AudioSource* source = MakeSource(std::make_shared<AudioClip>(ramp, 1, 44100));
    struct Case
    {
        const char* name;
        double frameSeconds;  // game time of the frame in which Play is called
    };
    for (const Case c : {Case{"a 60 Hz frame", 1.0 / 60}, Case{"a slow frame", 0.05}})
    {
        SCOPED_TRACE(c.name);
        source->Play();
        // Game time moves on by the whole frame, up to 0.05 s, but the device must still begin
        // with sample 0. The mixer's position does not follow the game clock.
        world->RunFrame(c.frameSeconds);
        std::vector<float> out = Mix(3);
        EXPECT_FLOAT_EQ(out[0], 0.0f);
        // Index 4 is the left side of the third frame, because the output is stereo.
        EXPECT_NEAR(out[4], ramp[2], 1e-6);
    }

    // Over in game time before the device has played it: the rest still sounds, then silence.
    source->Play();
    world->RunFrame(1.0 / 60);
    Mix(441);  // 10 ms heard
    // Game time runs to the clip's end without any mixing, so the source is done while the device
    // has heard just 441 of the 4410 samples.
    while (source->isPlaying())
        world->RunFrame(1.0 / 60);
    std::vector<float> rest = Mix(4410 - 441);
    EXPECT_NEAR(rest[0], ramp[441], 1e-6);
    // The last two values are one stereo frame, and its left side must be the clip's final sample.
    // The buffer is exactly as long as what was left to hear.
    EXPECT_NEAR(rest[rest.size() - 2], ramp.back(), 1e-6);
    for (float s : Mix(16))
        EXPECT_FLOAT_EQ(s, 0.0f);

    // Stopped, it falls silent at once.
    source->Play();
    world->RunFrame(1.0 / 60);
    Mix(100);
    // Unlike a clip that ends by itself in game time, a stopped one must not play out its
    // remaining samples.
    source->Stop();
    world->RunFrame(1.0 / 60);
    for (float s : Mix(16))
        EXPECT_FLOAT_EQ(s, 0.0f);
}

TEST_F(AudioTest, TheLimiterKeepsOverlappingVoicesBelowFullScaleAndRecovers)
{
    // Two loud voices overlapping for 0.1 s over a quiet bed.
    AudioSource* bed = MakeSource(ConstantClip(2.0f, 0.2f));
    bed->Play();
    AudioSource* shotA = MakeSource(ConstantClip(0.1f, 0.8f));
    // The source's own clip of -0.9 is never played. PlayOneShot adds a voice of +0.9 instead, so
    // the sum before limiting is 0.2 + 0.8 + 0.9 = 1.9.
    AudioSource* shotB = MakeSource(ConstantClip(0.1f, -0.9f));
    shotA->Play();
    shotB->PlayOneShot(ConstantClip(0.1f, 0.9f));
    world->RunFrame(1.0 / 60);
    // 4410 frames are 0.1 s, exactly the length of the two loud voices, so the limiter has work to
    // do in each of them.
    const std::vector<float> loud = Mix(4410);
    float peak = 0;
    for (float s : loud)
        peak = std::max(peak, std::fabs(s));
    EXPECT_LE(peak, AudioSystem::LIMITER_CEILING);
    EXPECT_NEAR(loud[0], AudioSystem::LIMITER_CEILING, 1e-6) << "cut at once, not after the first sample";
    const AudioSystem::MixStats& stats = world->GetSystem<AudioSystem>().mixStats();
    EXPECT_NEAR(stats.peakBeforeLimiter, 1.9f, 1e-5);
    EXPECT_EQ(stats.framesLimited, 4410u);

    // The bed alone comes back to its own level within the release, and then passes unchanged.
    while (shotA->isPlaying() || shotB->isPlaying())
        world->RunFrame(1.0 / 60);
    const std::vector<float> after = Mix(44100);
    // The gain is still lowered when the loud voices end, so the bed starts below its 0.2 and
    // rises back. The buffer of one second is long enough to contain the whole release.
    EXPECT_LT(after[0], 0.2f);
    EXPECT_FLOAT_EQ(after[after.size() - 1], 0.2f);
    // Less than the total mixed so far, so part of the second buffer passed without being limited.
    EXPECT_LT(world->GetSystem<AudioSystem>().mixStats().framesLimited, 4410u + 44100u);
}

}  // namespace
