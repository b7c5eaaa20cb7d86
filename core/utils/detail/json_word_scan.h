// Word-at-a-time byte scanning for the JSON writer and reader: finding the bytes of a string
// that need an escape (writer) or that end a run of plain text (reader) eight or sixteen bytes per
// step instead of one. Internal to core_utils: no stability promise, nothing else includes it.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace VXCore::Utils::detail
{
// Strings are scanned a word (eight bytes) at a time, as little-endian words whatever the
// machine, so byte k of the text is byte k of the word.
inline constexpr uint64_t EACH_BYTE = 0x0101010101010101ull;
inline constexpr uint64_t WORD_HIGH_BITS = 0x8080808080808080ull;

inline uint64_t LoadWord(const unsigned char* bytes)
{
    uint64_t word = 0;
    if constexpr (std::endian::native == std::endian::little)
    {
        std::memcpy(&word, bytes, sizeof(word));
    }
    else
    {
        for (std::size_t k = 0; k < sizeof(word); ++k)
        {
            word |= static_cast<uint64_t>(bytes[k]) << (8 * k);
        }
    }
    return word;
}

// High bit of each byte that is zero. A borrow can only mark bytes after the first zero byte,
// never before it, so the first mark is exact (and a non-zero result means a zero byte exists).
inline constexpr uint64_t ZeroBytes(uint64_t word)
{
    return (word - EACH_BYTE) & ~word & WORD_HIGH_BITS;
}

// Marks the bytes that need more than a backslash in front: controls, DEL and non-ASCII (the
// first mark exact, as ZeroBytes).
inline constexpr uint64_t UnusualBytes(uint64_t word)
{
    const uint64_t control = (word - EACH_BYTE * 0x20) & ~word & WORD_HIGH_BITS;
    return control | ZeroBytes(word ^ (EACH_BYTE * 0x7F)) | (word & WORD_HIGH_BITS);
}

// Marks every byte that is not PLAIN_CHARACTER (the first mark exact).
inline constexpr uint64_t EscapedBytes(uint64_t word)
{
    return UnusualBytes(word) | ZeroBytes(word ^ (EACH_BYTE * '"')) | ZeroBytes(word ^ (EACH_BYTE * '\\'));
}

// The fast path of string escaping takes a block of bytes at a time: a block whose only special
// bytes are quotes and backslashes is written as runs, each special byte after a backslash.
// `pairs` has one bit per quote or backslash; QuoteIndex gives the byte of its lowest bit.
struct BlockScan
{
    bool unusual;
    uint64_t pairs;
};

#if defined(__SSE2__)
inline constexpr std::size_t SCAN_BLOCK = 16;

inline BlockScan ScanBlock(const unsigned char* bytes)
{
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
    // A signed compare catches the controls and every byte from 0x80 at once.
    const __m128i unusual =
        _mm_or_si128(_mm_cmplt_epi8(block, _mm_set1_epi8(0x20)), _mm_cmpeq_epi8(block, _mm_set1_epi8(0x7F)));
    const __m128i pairs =
        _mm_or_si128(_mm_cmpeq_epi8(block, _mm_set1_epi8('"')), _mm_cmpeq_epi8(block, _mm_set1_epi8('\\')));
    return {_mm_movemask_epi8(unusual) != 0, static_cast<uint64_t>(_mm_movemask_epi8(pairs))};
}

inline std::size_t QuoteIndex(uint64_t pairs)
{
    return static_cast<std::size_t>(std::countr_zero(pairs));
}
#else
inline constexpr std::size_t SCAN_BLOCK = sizeof(uint64_t);
inline constexpr uint64_t WORD_LOW_BITS = 0x7F7F7F7F7F7F7F7Full;

// High bit of each byte that is zero, every mark exact.
inline constexpr uint64_t ZeroBytesExact(uint64_t word)
{
    return ~(((word & WORD_LOW_BITS) + WORD_LOW_BITS) | word) & WORD_HIGH_BITS;
}

// Marks every quote and backslash, each mark exact.
inline constexpr uint64_t QuoteBytes(uint64_t word)
{
    return ZeroBytesExact(word ^ (EACH_BYTE * '"')) | ZeroBytesExact(word ^ (EACH_BYTE * '\\'));
}

inline BlockScan ScanBlock(const unsigned char* bytes)
{
    const uint64_t word = LoadWord(bytes);
    return {UnusualBytes(word) != 0, QuoteBytes(word)};
}

inline std::size_t QuoteIndex(uint64_t pairs)
{
    return static_cast<std::size_t>(std::countr_zero(pairs)) / 8;
}
#endif

// Bytes that end a plain run inside a string: the quote, the backslash and every non-ASCII byte
// (raw control characters are kept as they are).
inline constexpr bool EndsPlainRun(unsigned char c)
{
    return c == '"' || c == '\\' || c >= 0x80;
}

// The first byte at or after `p` that ends a plain run, or `end`. Tests a word per step: a byte
// of `word ^ pattern` is zero exactly where `word` holds the pattern's byte, and the lowest mark
// of each ZeroBytes, so of their union, is exact.
inline const char* SkipPlainRun(const char* p, const char* end)
{
    while (end - p >= static_cast<std::ptrdiff_t>(sizeof(uint64_t)))
    {
        const uint64_t word = LoadWord(reinterpret_cast<const unsigned char*>(p));
        const uint64_t stops = ZeroBytes(word ^ (EACH_BYTE * '"')) | ZeroBytes(word ^ (EACH_BYTE * '\\')) |
                               (word & WORD_HIGH_BITS);
        if (stops != 0)
        {
            return p + std::countr_zero(stops) / 8;
        }
        p += sizeof(uint64_t);
    }
    while (p != end && !EndsPlainRun(static_cast<unsigned char>(*p)))
    {
        ++p;
    }
    return p;
}

}  // namespace VXCore::Utils::detail
