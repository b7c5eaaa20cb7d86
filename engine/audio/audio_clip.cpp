/*
 * Turns RIFF/WAVE images into interleaved float samples in two stages. ReadLayout walks the chunk
 * headers through a ReadAt callback, so one parser serves both a file stream and a memory buffer,
 * and ConvertSamples then turns the data chunk into floats. LoadWav runs only the first stage and
 * remembers the path; Decode later reads the whole file, parses it again and converts it if format
 * and length still match. DecodeWav runs both stages at once on an image in memory.
 */
#include "engine/audio/audio_clip.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

#include "engine/platform/file_read.h"
#include "engine/platform/log.h"

namespace engine
{
// The frame count reads m_data after the move, which works because m_data is declared before
// m_frames. It rounds down: 7 values in 2 channels give 3 frames. Pass whole frames, since the
// mixer skips a clip whose value count is not exactly frames times channels.
AudioClip::AudioClip(std::vector<float> interleaved, int channels, int frequency)
    : m_data(std::move(interleaved)),
      m_channels(channels),
      m_frequency(frequency),
      m_frames(channels > 0 ? static_cast<int>(m_data.size() / static_cast<size_t>(channels)) : 0)
{
}

namespace
{
uint32_t U32(const uint8_t* p)
{
    // Little-endian whatever the host: 44 AC 00 00 gives 44100. Each byte is widened before its
    // shift because a promoted int would overflow at p[3] << 24 for bytes of 0x80 and up.
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
uint16_t U16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// Where the samples of a RIFF/WAVE image are and how they are stored.
struct WavLayout
{
    uint16_t channels = 0;
    uint16_t bits = 0;
    bool ieee = false;
    int rate = 0;
    size_t dataOffset = 0;  // from the start of the image
    size_t count = 0;       // interleaved values (whole frames)
    int frames() const { return channels > 0 ? static_cast<int>(count / channels) : 0; }
};

// Reads up to `count` bytes at `offset` of an image into `out`; the number read.
using ReadAt = std::function<size_t(size_t offset, size_t count, uint8_t* out)>;

// Walks the chunk headers of a WAV image of `size` bytes (reading only those and the format
// chunk); nullopt with `error` set when it cannot be played.
std::optional<WavLayout> ReadLayout(const ReadAt& read, size_t size, std::string* error)
{
    // The caller may pass a null error pointer, so the reason is stored only when there is
    // somewhere to put it.
    auto fail = [error](const char* why)
    {
        if (error)
            *error = why;
        return std::optional<WavLayout>();
    };
    uint8_t riff[12];
    // The size test comes first so a short image is rejected before any read. The length field at
    // bytes 4 to 7 is ignored; the walk is bounded by the real size.
    if (size < 12 || read(0, 12, riff) != 12 || std::memcmp(riff, "RIFF", 4) != 0 ||
        std::memcmp(riff + 8, "WAVE", 4) != 0)
        return fail("not a RIFF/WAVE file");
    uint16_t format = 0, channels = 0, bits = 0;
    uint32_t rate = 0;
    // Format and data are only recorded during the walk and judged after it, so the chunks may
    // come in either order. If a kind repeats, the last one wins.
    std::optional<size_t> dataOffset;
    size_t dataSize = 0;
    size_t at = 12;
    // Room for a full header also guarantees that size - body below cannot wrap. Fewer than 8
    // trailing bytes are ignored.
    while (at + 8 <= size)
    {
        uint8_t chunk[8];
        if (read(at, 8, chunk) != 8)
            return fail("the file cannot be read to its end");
        size_t chunkSize = U32(chunk + 4);
        const size_t body = at + 8;
        // Comparing against the space left avoids the sum body + chunkSize, which could overflow.
        // With size 544 and body 44, a data chunk that claims 1000 bytes is cut to 500.
        if (chunkSize > size - body)
        {
            // A truncated data chunk still plays what is there.
            if (std::memcmp(chunk, "data", 4) != 0)
                return fail("a chunk runs past the end of the file");
            chunkSize = size - body;
        }
        if (std::memcmp(chunk, "fmt ", 4) == 0)
        {
            // 16 bytes hold the basic fields; 26 reach just past the first two bytes of the
            // sub-format at offset 24. A longer format chunk is read only that far.
            uint8_t fmt[26] = {};
            if (chunkSize < 16)
                return fail("the format chunk is too short");
            const size_t length = std::min<size_t>(chunkSize, sizeof fmt);
            if (read(body, length, fmt) != length)
                return fail("the file cannot be read to its end");
            format = U16(fmt);
            channels = U16(fmt + 2);
            rate = U32(fmt + 4);
            bits = U16(fmt + 14);
            // WAVE_FORMAT_EXTENSIBLE keeps the real format in its sub-format GUID.
            if (format == 0xFFFE && chunkSize >= 26)
                format = U16(fmt + 24);
        }
        else if (std::memcmp(chunk, "data", 4) == 0)
        {
            dataOffset = body;
            dataSize = chunkSize;
        }
        // Chunks are padded to an even length: a 5-byte chunk with its body at 20 puts the next
        // header at 26.
        at = body + chunkSize + (chunkSize & 1);
    }
    // A format chunk with zero channels or rate ends here too, which keeps the division by
    // channels below valid.
    if (channels == 0 || rate == 0)
        return fail("no format chunk");
    if (!dataOffset)
        return fail("no data chunk");
    if (channels > 2)
        return fail("only mono and stereo are supported");
    const bool pcm = format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    const bool ieee = format == 3 && bits == 32;
    if (!pcm && !ieee)
        return fail("unsupported sample format (PCM 8/16/24/32-bit or float 32-bit)");
    WavLayout layout;
    layout.channels = channels;
    layout.bits = bits;
    layout.ieee = ieee;
    layout.rate = static_cast<int>(rate);
    layout.dataOffset = *dataOffset;
    // Each division rounds down, dropping a partial sample and then a partial frame. 1003 bytes of
    // 16-bit stereo give 501 samples, then 250 frames, so 500 values.
    layout.count = dataSize / (bits / 8u) / channels * channels;
    return layout;
}

// The reader keeps the bare pointer, so the bytes must outlive it. Near the end it returns a short
// count, which ReadLayout treats as a failure.
ReadAt MemoryReader(const uint8_t* bytes, size_t size)
{
    return [bytes, size](size_t offset, size_t count, uint8_t* out)
    {
        const size_t n = offset < size ? std::min(count, size - offset) : 0;
        std::memcpy(out, bytes + offset, n);
        return n;
    };
}

// The samples of an image whose layout was read; `data` points at the data chunk's body.
std::vector<float> ConvertSamples(const WavLayout& layout, const uint8_t* data)
{
    // The caller must supply count times this many bytes; ReadLayout ensures that by deriving
    // count from a data size already cut to the image.
    const size_t bytesPerSample = layout.bits / 8u;
    std::vector<float> samples(layout.count);
    for (size_t i = 0; i < layout.count; ++i)
    {
        const uint8_t* s = data + i * bytesPerSample;
        float v = 0;
        // 8-bit samples are unsigned around 128, so 0 gives -1 and 128 gives 0; the other integer
        // widths are signed. 24-bit bytes go into the top of a 32-bit word so the sign lands in
        // its top bit: 00 00 80 gives -1. Floats are copied bytewise because the data may start at
        // an unaligned offset.
        if (layout.ieee)
            std::memcpy(&v, s, 4);
        else if (layout.bits == 8)
            v = (static_cast<float>(s[0]) - 128.0f) / 128.0f;
        else if (layout.bits == 16)
            v = static_cast<float>(static_cast<int16_t>(U16(s))) / 32768.0f;
        else if (layout.bits == 24)
            v = static_cast<float>(static_cast<int32_t>(static_cast<uint32_t>(s[0]) << 8 |
                                                        static_cast<uint32_t>(s[1]) << 16 |
                                                        static_cast<uint32_t>(s[2]) << 24)) /
                2147483648.0f;
        else
            v = static_cast<float>(static_cast<double>(static_cast<int32_t>(U32(s))) / 2147483648.0);
        samples[i] = v;
    }
    return samples;
}

// The layout of a WAV file read from its chunk headers only. Anything but a regular file within
// the content limit goes through ReadFileLimited, whose message names what is wrong.
std::optional<WavLayout> ReadFileHeaders(const std::string& filePath, std::string& error)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const bool regular = fs::is_regular_file(filePath, ec);
    const uintmax_t size = regular ? fs::file_size(filePath, ec) : 0;
    std::ifstream in;
    if (regular && !ec && size <= CONTENT_FILE_LIMIT)
        in.open(filePath, std::ios::binary);
    if (!in)
    {
        if (ReadFileLimited(filePath, CONTENT_FILE_LIMIT, error))
            error = "cannot be opened";
        return std::nullopt;
    }
    const ReadAt read = [&in](size_t offset, size_t count, uint8_t* out)
    {
        // A short read leaves the stream failed, and seekg does nothing on a failed stream, so the
        // flags are cleared before each read.
        in.clear();
        in.seekg(static_cast<std::streamoff>(offset));
        in.read(reinterpret_cast<char*>(out), static_cast<std::streamsize>(count));
        return static_cast<size_t>(in.gcount());
    };
    return ReadLayout(read, static_cast<size_t>(size), &error);
}
}  // namespace

std::shared_ptr<AudioClip> AudioClip::DecodeWav(const uint8_t* bytes, size_t size, std::string* error)
{
    const std::optional<WavLayout> layout = ReadLayout(MemoryReader(bytes, size), size, error);
    if (!layout)
        return nullptr;
    return std::make_shared<AudioClip>(ConvertSamples(*layout, bytes + layout->dataOffset), layout->channels,
                                       layout->rate);
}

std::shared_ptr<AudioClip> AudioClip::LoadWav(const std::string& filePath)
{
    std::string error;
    const std::optional<WavLayout> layout = ReadFileHeaders(filePath, error);
    if (!layout)
    {
        Log::ContentError(filePath, "audio clip", error + " (the clip plays as silence)");
        return std::make_shared<AudioClip>();
    }
    auto clip = std::make_shared<AudioClip>();
    clip->m_channels = layout->channels;
    clip->m_frequency = layout->rate;
    clip->m_frames = layout->frames();
    // A clip without frames counts as decoded, so Decode never opens its file.
    clip->m_decoded = clip->m_frames == 0;
    clip->m_filePath = filePath;
    return clip;
}

void AudioClip::Decode()
{
    if (m_decoded)
        return;
    // Set before the attempt, so a failing file is read and reported once rather than each time
    // the audio system publishes the clip.
    m_decoded = true;
    std::string error;
    if (const std::optional<std::string> bytes = ReadFileLimited(m_filePath, CONTENT_FILE_LIMIT, error))
    {
        const auto* image = reinterpret_cast<const uint8_t*>(bytes->data());
        const std::optional<WavLayout> layout =
            ReadLayout(MemoryReader(image, bytes->size()), bytes->size(), &error);
        // Game time already counts with this rate and length, so a different file must not slip
        // in. The bit depth may differ, since the samples end up as floats anyway.
        if (layout && layout->channels == m_channels && layout->rate == m_frequency &&
            layout->frames() == m_frames)
        {
            m_data = ConvertSamples(*layout, image + layout->dataOffset);
            return;
        }
        // The other two failures have already filled in the error; a layout that parsed but does
        // not match has not.
        if (layout)
            error = "changed since it was loaded";
    }
    Log::ContentError(m_filePath, "audio clip", error + " (the clip plays as silence)");
    // Silence of the length the game already counts with.
    m_data.assign(static_cast<size_t>(m_frames) * static_cast<size_t>(m_channels), 0.0f);
}

}  // namespace engine
