// What the plain C++ digests share: rotations and the message padding of MD5 and SHA-256.
// Internal to engine/net.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine::detail
{
inline uint32_t RotateLeft(uint32_t x, int n)
{
    return (x << n) | (x >> (32 - n));
}

inline uint32_t RotateRight(uint32_t x, int n)
{
    return (x >> n) | (x << (32 - n));
}

// The message with its padding: 0x80, zeros, and the bit length (little- or big-endian) filling
// the last 64-byte block.
inline std::string Padded(std::string_view data, bool bigEndianLength)
{
    std::string message(data);
    const uint64_t bits = static_cast<uint64_t>(data.size()) * 8u;
    message.push_back(static_cast<char>(0x80));
    while (message.size() % 64 != 56)
        message.push_back('\0');
    for (int i = 0; i < 8; ++i)
    {
        const int shift = bigEndianLength ? 56 - 8 * i : 8 * i;
        message.push_back(static_cast<char>((bits >> shift) & 0xffu));
    }
    return message;
}

inline uint32_t Byte(const std::string& s, std::size_t i)
{
    return static_cast<unsigned char>(s[i]);
}
}  // namespace engine::detail
