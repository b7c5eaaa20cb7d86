// Gzip and Base64 of save buckets on arbitrary bytes: decoding never crashes, and what decodes
// encodes back to an equivalent form.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/utils/compression.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using VXCore::Utils::Compression;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // Small output limit: the point is the parser, not inflating bombs to the full limit.
    (void)Compression::GZipDecompress(bytes, 1u << 20);
    if (const auto decoded = Compression::Base64Decode(bytes))
    {
        const auto back = Compression::Base64Decode(Compression::Base64Encode(*decoded));
        if (!back || *back != *decoded)
            std::abort();
    }
    (void)Compression::DecompressStringGZip(bytes);
    return 0;
}
