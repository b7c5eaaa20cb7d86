// MD5 (RFC 1321) in plain C++ on every target: a checksum (vendor identities, the data stream's
// partition hash), which a run computes without analytics keys, so that such a run need not load
// libcrypto for it.

#include <array>
#include <cmath>
#include <cstdint>
#include <string>

#include "engine/net/crypto.h"
#include "engine/net/digest_blocks.h"

namespace engine
{

namespace
{
using detail::Byte;
using detail::Padded;
using detail::RotateLeft;

// Returns the digest as 16 raw bytes, which may include zeros; Md5Hex turns them into text. The
// four words in `h` carry over from block to block, so blocks must be taken in order.
std::string Md5(std::string_view data)
{
    static constexpr int SHIFTS[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                                       5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                                       4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                                       6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};
    // Filled on the first call only. |sin| stays below 1, so each product fits in 32 bits; i = 0
    // gives 0xd76aa478.
    static const std::array<uint32_t, 64> CONSTANTS = []
    {
        std::array<uint32_t, 64> k{};
        // floor(|sin(i + 1)| * 2^32), computed once; exact in double precision.
        for (int i = 0; i < 64; ++i)
            k[i] = static_cast<uint32_t>(static_cast<uint64_t>(std::fabs(std::sin(i + 1.0)) * 4294967296.0));
        return k;
    }();
    uint32_t h[4] = {0x67452301u, 0xefcdab89u, 0x98badcfeu, 0x10325476u};
    // The loop reads 64 bytes per pass without a bounds check, so the padded length must be a
    // multiple of 64.
    const std::string message = Padded(data, false);
    for (std::size_t block = 0; block < message.size(); block += 64)
    {
        uint32_t m[16];
        for (int i = 0; i < 16; ++i)
        {
            // Words are little-endian: bytes 01 02 03 04 become 0x04030201.
            const std::size_t at = block + 4 * static_cast<std::size_t>(i);
            m[i] = Byte(message, at) | Byte(message, at + 1) << 8 | Byte(message, at + 2) << 16 |
                   Byte(message, at + 3) << 24;
        }
        uint32_t a = h[0], b = h[1], c = h[2], d = h[3];
        for (int i = 0; i < 64; ++i)
        {
            uint32_t f = 0;
            // Index of the message word for this step; each run of 16 steps uses every word once.
            // For i = 17, (85 + 1) % 16 = 6.
            int g = 0;
            if (i < 16)
                f = (b & c) | (~b & d), g = i;
            else if (i < 32)
                f = (d & b) | (~d & c), g = (5 * i + 1) % 16;
            else if (i < 48)
                f = b ^ c ^ d, g = (3 * i + 5) % 16;
            else
                f = c ^ (b | ~d), g = (7 * i) % 16;
            // `b` is computed from the old `a`, so `a` is overwritten last.
            const uint32_t next = d;
            d = c;
            c = b;
            b = b + RotateLeft(a + f + CONSTANTS[i] + m[g], SHIFTS[i]);
            a = next;
        }
        // Unsigned sums wrap modulo 2^32, as the algorithm requires.
        h[0] += a, h[1] += b, h[2] += c, h[3] += d;
    }
    std::string out(16, '\0');
    // Low byte first: i = 5 takes bits 8 to 15 of h[1].
    for (int i = 0; i < 16; ++i)
        out[i] = static_cast<char>((h[i / 4] >> (8 * (i % 4))) & 0xffu);
    return out;
}

}  // namespace

std::string Md5Hex(std::string_view data)
{
    return HexLower(Md5(data));
}

}  // namespace engine
