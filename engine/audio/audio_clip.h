// Audio clips: PCM sample data decoded from WAV files.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/asset.h"

namespace engine
{
// A clip loaded from a WAV file knows its format and length from the start but holds no samples
// until Decode, which the audio system calls when a sound device is about to play it: a run
// without a device (headless) never keeps a clip's samples in memory. Once decoded a clip does
// not change, so the mixing thread may read the samples while the main thread holds the clip.
// Samples are float in [-1, 1], interleaved by channel. Decode is main thread only.
class AudioClip : public Asset
{
public:
    AudioClip() = default;
    // A decoded clip from interleaved float samples (tests, generated sounds).
    AudioClip(std::vector<float> interleaved, int channels, int frequency);

    // Sample frames per second of the data.
    int frequency() const { return m_frequency; }
    // 1 (mono) or 2 (stereo); 0 for an empty clip.
    int channels() const { return m_channels; }
    // Number of sample frames (known before the samples are decoded).
    int samples() const { return m_frames; }
    // Length in seconds (0 for an empty clip).
    float length() const
    {
        return m_frequency > 0 ? static_cast<float>(m_frames) / static_cast<float>(m_frequency) : 0.0f;
    }
    // The interleaved samples: samples() × channels() values once decoded, empty before.
    const std::vector<float>& data() const { return m_data; }
    // Whether the samples are in memory (always, for a clip made from samples or an empty one).
    bool isDecoded() const { return m_decoded; }
    // Reads and converts the samples of a clip loaded from a file; nothing for a decoded clip.
    // Costs one read of the file. A file that can no longer be read, or that no longer matches the
    // format read at load, is reported (file named) and the clip plays as silence of its length.
    void Decode();

    // Decodes a RIFF/WAVE image (PCM 8/16/24/32-bit or IEEE float 32-bit, mono or stereo). On
    // failure `error` says why and the result is null.
    static std::shared_ptr<AudioClip> DecodeWav(const uint8_t* bytes, size_t size, std::string* error);
    // Reads a WAV file's format and length; its samples wait for Decode. An unreadable file or an
    // unsupported format is reported (file named) and gives an empty clip.
    static std::shared_ptr<AudioClip> LoadWav(const std::string& filePath);

private:
    std::vector<float> m_data;
    int m_channels = 0;
    int m_frequency = 44100;
    int m_frames = 0;
    bool m_decoded = true;
    std::string m_filePath;  // where the samples of a clip not yet decoded are
};

}  // namespace engine
