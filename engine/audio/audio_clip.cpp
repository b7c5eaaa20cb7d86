#include "engine/audio/audio_clip.h"

#include <cstring>
#include <optional>

#include "engine/platform/file_read.h"
#include "engine/platform/log.h"

namespace engine
{
AudioClip::AudioClip(std::vector<float> interleaved, int channels, int frequency)
    : m_data(std::move(interleaved)), m_channels(channels), m_frequency(frequency)
{
}

namespace
{
uint32_t U32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
uint16_t U16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
}  // namespace

std::shared_ptr<AudioClip> AudioClip::DecodeWav(const uint8_t* bytes, size_t size, std::string* error)
{
    auto fail = [error](const char* why)
    {
        if (error)
            *error = why;
        return std::shared_ptr<AudioClip>();
    };
    if (size < 12 || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0)
        return fail("not a RIFF/WAVE file");
    uint16_t format = 0, channels = 0, bits = 0;
    uint32_t rate = 0;
    const uint8_t* data = nullptr;
    size_t dataSize = 0;
    size_t at = 12;
    while (at + 8 <= size)
    {
        const uint8_t* chunk = bytes + at;
        size_t chunkSize = U32(chunk + 4);
        size_t body = at + 8;
        if (chunkSize > size - body)
        {
            // A truncated data chunk still plays what is there.
            if (std::memcmp(chunk, "data", 4) != 0)
                return fail("a chunk runs past the end of the file");
            chunkSize = size - body;
        }
        if (std::memcmp(chunk, "fmt ", 4) == 0)
        {
            if (chunkSize < 16)
                return fail("the format chunk is too short");
            format = U16(bytes + body);
            channels = U16(bytes + body + 2);
            rate = U32(bytes + body + 4);
            bits = U16(bytes + body + 14);
            // WAVE_FORMAT_EXTENSIBLE keeps the real format in its sub-format GUID.
            if (format == 0xFFFE && chunkSize >= 26)
                format = U16(bytes + body + 24);
        }
        else if (std::memcmp(chunk, "data", 4) == 0)
        {
            data = bytes + body;
            dataSize = chunkSize;
        }
        at = body + chunkSize + (chunkSize & 1);
    }
    if (channels == 0 || rate == 0)
        return fail("no format chunk");
    if (!data)
        return fail("no data chunk");
    if (channels > 2)
        return fail("only mono and stereo are supported");
    const bool pcm = format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    const bool ieee = format == 3 && bits == 32;
    if (!pcm && !ieee)
        return fail("unsupported sample format (PCM 8/16/24/32-bit or float 32-bit)");
    const size_t bytesPerSample = bits / 8u;
    const size_t count = dataSize / bytesPerSample / channels * channels;
    std::vector<float> samples(count);
    for (size_t i = 0; i < count; ++i)
    {
        const uint8_t* s = data + i * bytesPerSample;
        float v = 0;
        if (ieee)
            std::memcpy(&v, s, 4);
        else if (bits == 8)
            v = (static_cast<float>(s[0]) - 128.0f) / 128.0f;
        else if (bits == 16)
            v = static_cast<float>(static_cast<int16_t>(U16(s))) / 32768.0f;
        else if (bits == 24)
            v = static_cast<float>(static_cast<int32_t>(static_cast<uint32_t>(s[0]) << 8 |
                                                        static_cast<uint32_t>(s[1]) << 16 |
                                                        static_cast<uint32_t>(s[2]) << 24)) /
                2147483648.0f;
        else
            v = static_cast<float>(static_cast<double>(static_cast<int32_t>(U32(s))) / 2147483648.0);
        samples[i] = v;
    }
    return std::make_shared<AudioClip>(std::move(samples), channels, static_cast<int>(rate));
}

std::shared_ptr<AudioClip> AudioClip::LoadWav(const std::string& filePath)
{
    std::string error;
    std::shared_ptr<AudioClip> clip;
    if (const std::optional<std::string> bytes = ReadFileLimited(filePath, CONTENT_FILE_LIMIT, error))
        clip = DecodeWav(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size(), &error);
    if (!clip)
    {
        Log::ContentError(filePath, "audio clip", error + " (the clip plays as silence)");
        clip = std::make_shared<AudioClip>();
    }
    return clip;
}

}  // namespace engine
