// Compression: gzip through zlib, then Base64.
#include "core/utils/compression.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>

#include "engine/net/base64.h"

namespace VXCore::Utils
{
namespace
{
// Window bits 15 with 16 added: zlib writes and reads the gzip wrapper (RFC 1952), not zlib's.
constexpr int GZIP_WINDOW_BITS = 15 + 16;
constexpr int MEMORY_LEVEL = 8;

// zlib counts in 32-bit uInt; larger buffers are fed in pieces.
constexpr std::size_t ZLIB_CHUNK_LIMIT = UINT_MAX;

uInt ChunkSize(std::size_t remaining)
{
    return static_cast<uInt>(std::min(remaining, ZLIB_CHUNK_LIMIT));
}
}  // namespace

std::optional<std::string> Compression::GZipCompress(std::string_view data)
{
    z_stream stream{};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, GZIP_WINDOW_BITS, MEMORY_LEVEL,
                     Z_DEFAULT_STRATEGY) != Z_OK)
    {
        return std::nullopt;
    }
    std::string output;
    // deflateBound is exact enough that one pass normally suffices; the loop covers the rest.
    output.resize(static_cast<std::size_t>(deflateBound(&stream, static_cast<uLong>(data.size()))) + 64);
    std::size_t written = 0;
    std::size_t consumed = 0;
    int status = Z_OK;
    while (status != Z_STREAM_END)
    {
        if (written == output.size())
        {
            output.resize(output.size() * 2);
        }
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data() + consumed));
        stream.avail_in = ChunkSize(data.size() - consumed);
        stream.next_out = reinterpret_cast<Bytef*>(output.data() + written);
        stream.avail_out = ChunkSize(output.size() - written);
        const uInt inBefore = stream.avail_in;
        const uInt outBefore = stream.avail_out;
        const bool lastInput = data.size() - consumed == stream.avail_in;
        status = deflate(&stream, lastInput ? Z_FINISH : Z_NO_FLUSH);
        consumed += inBefore - stream.avail_in;
        written += outBefore - stream.avail_out;
        if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR)
        {
            deflateEnd(&stream);
            return std::nullopt;
        }
    }
    deflateEnd(&stream);
    output.resize(written);
    return output;
}

std::optional<std::string> Compression::GZipDecompress(std::string_view data, std::size_t maxOutputBytes)
{
    z_stream stream{};
    if (inflateInit2(&stream, GZIP_WINDOW_BITS) != Z_OK)
    {
        return std::nullopt;
    }
    // One byte past the cap tells "exactly at the cap" from "beyond it".
    const std::size_t capacityLimit = maxOutputBytes + 1;
    std::string output;
    output.resize(std::min(capacityLimit, std::max<std::size_t>(data.size() * 4, 1024)));
    std::size_t written = 0;
    std::size_t consumed = 0;
    bool memberOpen = true;  // an empty input is not a stream either
    while (true)
    {
        if (written == output.size())
        {
            if (output.size() >= capacityLimit)
            {
                // Still inflating past the cap: a bomb, or simply too large to accept.
                inflateEnd(&stream);
                return std::nullopt;
            }
            output.resize(std::min(capacityLimit, output.size() * 2));
        }
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data() + consumed));
        stream.avail_in = ChunkSize(data.size() - consumed);
        stream.next_out = reinterpret_cast<Bytef*>(output.data() + written);
        stream.avail_out = ChunkSize(output.size() - written);
        const uInt inBefore = stream.avail_in;
        const uInt outBefore = stream.avail_out;
        const int status = inflate(&stream, Z_NO_FLUSH);
        consumed += inBefore - stream.avail_in;
        written += outBefore - stream.avail_out;
        if (status == Z_STREAM_END)
        {
            memberOpen = false;
            if (consumed == data.size())
            {
                break;
            }
            // Another gzip member follows (as `cat a.gz b.gz` makes); anything else fails there.
            if (inflateReset(&stream) != Z_OK)
            {
                inflateEnd(&stream);
                return std::nullopt;
            }
            memberOpen = true;
            continue;
        }
        const bool stalled = inBefore == stream.avail_in && outBefore == stream.avail_out;
        if (status == Z_OK && !stalled)
        {
            continue;
        }
        if ((status == Z_OK || status == Z_BUF_ERROR) && stream.avail_out == 0)
        {
            continue;  // output full: grow and go on
        }
        // Data error, dictionary request, or input exhausted before the stream ended (truncated).
        inflateEnd(&stream);
        return std::nullopt;
    }
    inflateEnd(&stream);
    if (memberOpen || written > maxOutputBytes)
    {
        return std::nullopt;
    }
    output.resize(written);
    return output;
}

std::string Compression::CompressStringGZip(std::string_view text)
{
    std::optional<std::string> compressed = GZipCompress(text);
    if (!compressed)
    {
        return std::string();
    }
    return Base64Encode(*compressed);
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
