// Compression: gzip through libdeflate (whole buffers, plain RFC 1952 members that zlib and gzip
// read), then Base64.
#include "core/utils/compression.h"

#include <libdeflate.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>

#include "engine/net/base64.h"

namespace VXCore::Utils
{
namespace
{
// zlib's default level, which the saved buckets have always used.
constexpr int GZIP_LEVEL = 6;
constexpr std::size_t GZIP_TRAILER_BYTES = 8;  // CRC-32, then the member's size modulo 2^32

struct CompressorFree
{
    void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};
struct DecompressorFree
{
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

// One compressor and one decompressor per thread, kept for the thread's life (their tables are
// the costly part of a small call).
libdeflate_compressor* Compressor()
{
    thread_local std::unique_ptr<libdeflate_compressor, CompressorFree> compressor(
        libdeflate_alloc_compressor(GZIP_LEVEL));
    return compressor.get();
}
libdeflate_decompressor* Decompressor()
{
    thread_local std::unique_ptr<libdeflate_decompressor, DecompressorFree> decompressor(
        libdeflate_alloc_decompressor());
    return decompressor.get();
}

// The size a gzip stream's last member says it holds (modulo 2^32): a first guess of the output.
std::size_t LastMemberSize(std::string_view data)
{
    if (data.size() < GZIP_TRAILER_BYTES)
        return 0;
    const auto* tail = reinterpret_cast<const unsigned char*>(data.data() + data.size() - 4);
    return static_cast<std::size_t>(tail[0]) | static_cast<std::size_t>(tail[1]) << 8 |
           static_cast<std::size_t>(tail[2]) << 16 | static_cast<std::size_t>(tail[3]) << 24;
}

// Compresses `data` into a buffer of the worst-case size and hands the stream to `consume`.
// The buffer is left uninitialised: only the pages the stream fills are ever touched, where a
// zero-filled string of the bound would write the whole input size again.
template <typename Consume>
bool GZipCompressWith(std::string_view data, Consume&& consume)
{
    libdeflate_compressor* compressor = Compressor();
    if (!compressor)
        return false;
    const std::size_t bound = libdeflate_gzip_compress_bound(compressor, data.size());
    const std::unique_ptr<char[]> buffer(new (std::nothrow) char[bound]);
    if (!buffer)
        return false;
    const std::size_t written =
        libdeflate_gzip_compress(compressor, data.data(), data.size(), buffer.get(), bound);
    if (written == 0)
        return false;
    consume(std::string_view(buffer.get(), written));
    return true;
}
}  // namespace

std::optional<std::string> Compression::GZipCompress(std::string_view data)
{
    std::optional<std::string> output;
    GZipCompressWith(data, [&output](std::string_view stream) { output.emplace(stream); });
    return output;
}

std::optional<std::string> Compression::GZipDecompress(std::string_view data, std::size_t maxOutputBytes)
{
    libdeflate_decompressor* decompressor = Decompressor();
    if (!decompressor || data.empty())  // an empty input is not a stream either
        return std::nullopt;
    // One byte past the cap tells "exactly at the cap" from "beyond it".
    const std::size_t capacityLimit = maxOutputBytes + 1;
    std::string output;
    output.resize(
        std::min(capacityLimit, std::max({LastMemberSize(data), data.size() * 4, std::size_t{1024}})));
    std::size_t written = 0;
    std::size_t consumed = 0;
    // Member after member (as `cat a.gz b.gz` makes); anything else after a member fails there.
    while (consumed < data.size())
    {
        std::size_t memberIn = 0;
        std::size_t memberOut = 0;
        const libdeflate_result result = libdeflate_gzip_decompress_ex(
            decompressor, data.data() + consumed, data.size() - consumed, output.data() + written,
            output.size() - written, &memberIn, &memberOut);
        if (result == LIBDEFLATE_INSUFFICIENT_SPACE)
        {
            // A whole-buffer decoder: grow and decode the member again. Past the cap it is a
            // bomb, or simply too large to accept.
            if (output.size() >= capacityLimit)
                return std::nullopt;
            output.resize(std::min(capacityLimit, output.size() * 2));
            continue;
        }
        // Corrupt or truncated data, or a bad checksum or size in the trailer.
        if (result != LIBDEFLATE_SUCCESS || memberIn == 0)
            return std::nullopt;
        consumed += memberIn;
        written += memberOut;
    }
    if (written > maxOutputBytes)
        return std::nullopt;
    output.resize(written);
    return output;
}

std::string Compression::CompressStringGZip(std::string_view text)
{
    std::string base64;
    GZipCompressWith(text, [&base64](std::string_view stream) { base64 = Base64Encode(stream); });
    return base64;
}

std::optional<std::string> Compression::DecompressStringGZip(std::string_view base64)
{
    std::optional<std::string> compressed = Base64Decode(base64);
    if (!compressed)
    {
        return std::nullopt;
    }
    return GZipDecompress(*compressed);
}

std::string Compression::Base64Encode(std::string_view bytes)
{
    return engine::Base64Encode(bytes);
}

std::optional<std::string> Compression::Base64Decode(std::string_view text)
{
    return engine::Base64Decode(text, engine::Base64Whitespace::Skip);
}

}  // namespace VXCore::Utils
