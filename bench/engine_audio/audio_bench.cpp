// The audio device's work. Decode: the longest shipped clip (the music bed) read and converted,
// as the audio system does on the main thread the first time a device plays it. Mix: one device
// buffer (1024 frames at 48 kHz, 21 ms of sound) of a busy moment, 12 voices mixed and limited,
// with the sum loud enough for the limiter to work (Loud) or below its ceiling (Quiet).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/register_audio.h"
#include "engine/runtime/world.h"

namespace
{
void BM_DecodeMusicBed(benchmark::State& state)
{
    const std::string path = std::string(GUARDLINE_ASSETS_DIR) + "/resources/Audio/music_bed.wav";
    for (auto _ : state)
    {
        auto clip = engine::AudioClip::LoadWav(path);
        clip->Decode();
        benchmark::DoNotOptimize(clip->data().data());
    }
    state.SetLabel("music_bed.wav");
}
BENCHMARK(BM_DecodeMusicBed)->Unit(benchmark::kMicrosecond);

void BM_MixBusyBuffer(benchmark::State& state)
{
    const float level = state.range(0) != 0 ? 0.3f : 0.05f;
    engine::RegisterAudioTypes();
    engine::World world;
    auto& audio = world.GetSystem<engine::AudioSystem>();
    audio.SetOutputOpen(true);
    // Two seconds of a slow sweep at 22.05 kHz, resampled to the device rate like the music.
    std::vector<float> samples(44100);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = level * static_cast<float>((i * 7) % 200) / 200.0f;
    auto clip = std::make_shared<engine::AudioClip>(samples, 1, 22050);
    for (int v = 0; v < 12; ++v)
    {
        auto* source = world.CreateGameObject("Voice")->AddComponent<engine::AudioSource>();
        source->SetPlayOnAwake(false);
        source->SetClip(clip);
        source->SetLoop(true);
        source->SetPitch(0.9f + 0.02f * static_cast<float>(v));
        source->Play();
    }
    world.RunFrame(1.0 / 60.0);
    std::vector<float> buffer(2048);
    for (auto _ : state)
    {
        audio.MixInto(buffer.data(), 1024, 48000);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetLabel(level > 0.1f ? "limiting" : "below the ceiling");
}
BENCHMARK(BM_MixBusyBuffer)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
}  // namespace
