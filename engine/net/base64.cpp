// Base64 (RFC 4648): one table-driven encoder and decoder for the whole tree.
#include "engine/net/base64.h"

#include <array>
#include <cstdint>

namespace engine
{
namespace
{
constexpr char BASE64_ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The markers are negative so that one value >= 0 test in the decoder tells a sextet (0 to 63)
// from everything else.
constexpr int8_t BASE64_INVALID = -1;
constexpr int8_t BASE64_SKIP = -2;
constexpr int8_t BASE64_PAD = -3;

// Runs at compile time and inverts BASE64_ALPHABET, so that decoding a character is one array
// read. There are 256 entries, so any byte is a valid index once cast to unsigned char.
constexpr std::array<int8_t, 256> MakeBase64Table()
{
    std::array<int8_t, 256> table{};
    for (auto& entry : table)
    {
        // This fill has to come first: entries left at zero would decode as 'A'.
        entry = BASE64_INVALID;
    }
    for (int i = 0; i < 64; ++i)
    {
        table[static_cast<unsigned char>(BASE64_ALPHABET[i])] = static_cast<int8_t>(i);
    }
    table[' '] = BASE64_SKIP;
    table['\t'] = BASE64_SKIP;
    table['\r'] = BASE64_SKIP;
    table['\n'] = BASE64_SKIP;
    table['='] = BASE64_PAD;
    return table;
}
constexpr std::array<int8_t, 256> BASE64_VALUE = MakeBase64Table();
}  // namespace

std::string Base64Encode(std::string_view bytes)
{
    std::string out;
    // Rounds up to whole quads: 4 input bytes give (4 + 2) / 3 * 4 = 8 characters, and empty input
    // gives none.
    out.resize((bytes.size() + 2) / 3 * 4);
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t whole = bytes.size() / 3 * 3;
    std::size_t o = 0;
    for (std::size_t i = 0; i < whole; i += 3)
    {
        const uint32_t triple = (uint32_t{in[i]} << 16) | (uint32_t{in[i + 1]} << 8) | in[i + 2];
        out[o++] = BASE64_ALPHABET[(triple >> 18) & 0x3F];
        out[o++] = BASE64_ALPHABET[(triple >> 12) & 0x3F];
        out[o++] = BASE64_ALPHABET[(triple >> 6) & 0x3F];
        out[o++] = BASE64_ALPHABET[triple & 0x3F];
    }
    const std::size_t rest = bytes.size() - whole;
    if (rest > 0)
    {
        // The one or two left-over bytes sit at the top of the triple, with zero bits below. "M"
        // (0x4D) becomes 0x4D0000, whose first two sextets are 19 and 16, giving "TQ==".
        uint32_t triple = uint32_t{in[whole]} << 16;
        if (rest == 2)
        {
            triple |= uint32_t{in[whole + 1]} << 8;
        }
        out[o++] = BASE64_ALPHABET[(triple >> 18) & 0x3F];
        out[o++] = BASE64_ALPHABET[(triple >> 12) & 0x3F];
        out[o++] = rest == 2 ? BASE64_ALPHABET[(triple >> 6) & 0x3F] : '=';
        out[o++] = '=';
    }
    return out;
}

// Collects sextets in accumulator and emits three bytes per full quad. Empty text decodes to an
// empty string, not nullopt.
std::optional<std::string> Base64Decode(std::string_view text, Base64Whitespace whitespace)
{
    std::string out;
    out.reserve(text.size() / 4 * 3 + 3);
    uint32_t accumulator = 0;
    int pending = 0;  // sextets of the current quad
    int padding = 0;
    for (const char character : text)
    {
        const int8_t value = BASE64_VALUE[static_cast<unsigned char>(character)];
        if (value >= 0)
        {
            if (padding > 0)
            {
                return std::nullopt;  // data after padding
            }
            accumulator = (accumulator << 6) | static_cast<uint32_t>(value);
            if (++pending == 4)
            {
                out.push_back(static_cast<char>((accumulator >> 16) & 0xFF));
                out.push_back(static_cast<char>((accumulator >> 8) & 0xFF));
                out.push_back(static_cast<char>(accumulator & 0xFF));
                accumulator = 0;
                pending = 0;
            }
        }
        else if (value == BASE64_PAD)
        {
            // Padding leaves pending alone, so the checks after the loop can compare the two
            // counts.
            if (++padding > 2)
            {
                return std::nullopt;
            }
        }
        else if (value == BASE64_INVALID || whitespace == Base64Whitespace::Reject)
        {
            return std::nullopt;
        }
    }
    // A final quad is "xx==" or "xxx="; anything else is truncated or over-padded.
    if (padding == 0)
    {
        // Without padding the text must end on a quad boundary: "TWE" leaves pending at 3 and is
        // refused.
        return pending == 0 ? std::optional<std::string>(std::move(out)) : std::nullopt;
    }
    if (padding == 1 && pending == 3)
    {
        // Three sextets hold 18 bits, of which the top 16 are data. "TWE=" accumulates 0x13584;
        // shifting by 10 and by 2 gives 0x4D and 0x61, "Ma".
        out.push_back(static_cast<char>((accumulator >> 10) & 0xFF));
        out.push_back(static_cast<char>((accumulator >> 2) & 0xFF));
        return out;
    }
    if (padding == 2 && pending == 2)
    {
        // Two sextets hold 12 bits, of which the top 8 are data: "TQ==" accumulates 0x4D0, and
        // shifting by 4 gives 0x4D.
        out.push_back(static_cast<char>((accumulator >> 4) & 0xFF));
        return out;
    }
    return std::nullopt;
}

}  // namespace engine
