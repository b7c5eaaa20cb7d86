// Audio clips: PCM sample data decoded from WAV files.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/asset.h"

namespace engine
{
// Immutable after loading, so the mixing thread may read the samples while the main thread
// holds the clip. Samples are float in [-1, 1], interleaved by channel.
class AudioClip : public Asset
{
public:
    AudioClip() = default;
    // A clip from interleaved float samples (tests, generated sounds).
    AudioClip(std::vector<float> interleaved, int channels, int frequency);

    // Sample frames per second of the data.
    int frequency() const { return m_frequency; }
    // 1 (mono) or 2 (stereo); 0 for an empty clip.
    int channels() const { return m_channels; }
    // Number of sample frames.
    int samples() const
    {
        return m_channels > 0 ? static_cast<int>(m_data.size() / static_cast<size_t>(m_channels)) : 0;
    }
    // Length in seconds (0 for an empty clip).
    float length() const
    {
        return m_frequency > 0 ? static_cast<float>(samples()) / static_cast<float>(m_frequency) : 0.0f;
    }
    const std::vector<float>& data() const { return m_data; }

    // Decodes a RIFF/WAVE image (PCM 8/16/24/32-bit or IEEE float 32-bit, mono or stereo). On
    // failure `error` says why and the result is null.
    static std::shared_ptr<AudioClip> DecodeWav(const uint8_t* bytes, size_t size, std::string* error);
    // Loads a WAV file; an unreadable one is reported (file named) and gives an empty clip.
    static std::shared_ptr<AudioClip> LoadWav(const std::string& filePath);

private:
    std::vector<float> m_data;
    int m_channels = 0;
    int m_frequency = 44100;
};

}  // namespace engine
