// Gzip (RFC 1952, through libdeflate) and Base64 for the text of save buckets.
//
// Byte strings are std::string / std::string_view holding raw bytes. Every function is
// thread-safe (each thread keeps its own compressor). Failures never throw: they come back as nullopt (or an
// empty string where noted).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace VXCore::Utils
{

// Gzip compression of text, carried as Base64 so it can live in a string preference.
class Compression
{
public:
    // Largest decompressed output accepted; a stream that inflates beyond it is rejected, so a
    // tampered save cannot exhaust memory.
    static constexpr std::size_t MAX_DECOMPRESSED_BYTES = 256u * 1024u * 1024u;

    // Base64 of the gzip stream (level 6) of `text`'s bytes. Empty only if the compressor itself
    // fails (out of memory), which a valid result never is.
    static std::string CompressStringGZip(std::string_view text);
    // The text inside Base64 `base64` of a gzip stream; nullopt on bad Base64, a corrupt or
    // truncated stream, or output above MAX_DECOMPRESSED_BYTES. Concatenated gzip members are
    // read one after another. The bytes are returned as they are (UTF-8 is not validated).
    static std::optional<std::string> DecompressStringGZip(std::string_view base64);

    // The raw gzip stream of `data` (one member, readable by zlib and gzip); nullopt only if the
    // compressor fails.
    static std::optional<std::string> GZipCompress(std::string_view data);
    // The bytes inside gzip stream `data`; nullopt as DecompressStringGZip (without Base64).
    static std::optional<std::string> GZipDecompress(std::string_view data,
                                                     std::size_t maxOutputBytes = MAX_DECOMPRESSED_BYTES);

    // Standard Base64 (RFC 4648 alphabet, '=' padding, no line breaks).
    static std::string Base64Encode(std::string_view bytes);
    // Bytes of padded standard Base64. Spaces, tabs, CR and LF are skipped (as line-wrapped
    // Base64 has them); any other character outside the alphabet, missing or misplaced padding
    // gives nullopt.
    static std::optional<std::string> Base64Decode(std::string_view text);
};

}  // namespace VXCore::Utils
