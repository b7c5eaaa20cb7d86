// JsonSerializer. Sections:
//   UTF-8 helpers   strict decoding of one sequence, encoding of one code point
//   Writer          general number format, string escapes, per-thread scratch buffer, containers
//   Reader          tokens, strings and escapes, the number-kind rule, containers with a depth cap
//   Public entry points
#include "core/utils/json_serializer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>
#include <system_error>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/compat/charconv.h"
#include "engine/platform/log.h"

namespace VXCore::Utils
{
namespace
{

//
// UTF-8 helpers shared by both directions.
//

// Length of the valid UTF-8 sequence at `text` (at most `available` bytes), or 0 when the bytes
// there are not one; sets `codePoint`. Overlong forms, surrogates and values above U+10FFFF are
// invalid, as in any strict decoder.
std::size_t DecodeUtf8(const unsigned char* text, std::size_t available, uint32_t& codePoint)
{
    const unsigned char lead = text[0];
    std::size_t length = 0;
    uint32_t value = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF)
    {
        length = 2;
        value = lead & 0x1Fu;
    }
    else if (lead >= 0xE0 && lead <= 0xEF)
    {
        length = 3;
        value = lead & 0x0Fu;
        if (lead == 0xE0)
        {
            low = 0xA0;
        }
        else if (lead == 0xED)
        {
            high = 0x9F;
        }
    }
    else if (lead >= 0xF0 && lead <= 0xF4)
    {
        length = 4;
        value = lead & 0x07u;
        if (lead == 0xF0)
        {
            low = 0x90;
        }
        else if (lead == 0xF4)
        {
            high = 0x8F;
        }
    }
    else
    {
        return 0;
    }
    if (available < length)
    {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i)
    {
        const unsigned char next = text[i];
        const unsigned char minimum = i == 1 ? low : 0x80;
        const unsigned char maximum = i == 1 ? high : 0xBF;
        if (next < minimum || next > maximum)
        {
            return 0;
        }
        value = (value << 6) | (next & 0x3Fu);
    }
    codePoint = value;
    return length;
}

void AppendUtf8(std::string& out, uint32_t codePoint)
{
    if (codePoint < 0x80)
    {
        out.push_back(static_cast<char>(codePoint));
    }
    else if (codePoint < 0x800)
    {
        out.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    }
    else if (codePoint < 0x10000)
    {
        out.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    }
    else
    {
        out.push_back(static_cast<char>(0xF0 | (codePoint >> 18)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    }
}

constexpr uint32_t REPLACEMENT_CHARACTER = 0xFFFD;
constexpr char REPLACEMENT_UTF8[] = "\xEF\xBF\xBD";

//
// Writer
//

// 1 for bytes written as they are inside a string, 0 for those needing an escape or a UTF-8
// decode (quote, backslash, controls, DEL and every non-ASCII byte).
constexpr std::array<uint8_t, 256> MakePlainTable()
{
    std::array<uint8_t, 256> table{};
    for (int c = 0x20; c <= 0x7E; ++c)
    {
        table[static_cast<std::size_t>(c)] = 1;
    }
    table['"'] = 0;
    table['\\'] = 0;
    return table;
}
constexpr std::array<uint8_t, 256> PLAIN_CHARACTER = MakePlainTable();

constexpr char HEX_DIGITS[] = "0123456789abcdef";

// Strings are scanned a word (eight bytes) at a time, as little-endian words whatever the
// machine, so byte k of the text is byte k of the word.
constexpr uint64_t EACH_BYTE = 0x0101010101010101ull;
constexpr uint64_t WORD_HIGH_BITS = 0x8080808080808080ull;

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
constexpr uint64_t ZeroBytes(uint64_t word)
{
    return (word - EACH_BYTE) & ~word & WORD_HIGH_BITS;
}

// Marks the bytes that need more than a backslash in front: controls, DEL and non-ASCII (the
// first mark exact, as ZeroBytes).
constexpr uint64_t UnusualBytes(uint64_t word)
{
    const uint64_t control = (word - EACH_BYTE * 0x20) & ~word & WORD_HIGH_BITS;
    return control | ZeroBytes(word ^ (EACH_BYTE * 0x7F)) | (word & WORD_HIGH_BITS);
}

// Marks every byte that is not PLAIN_CHARACTER (the first mark exact).
constexpr uint64_t EscapedBytes(uint64_t word)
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
constexpr std::size_t SCAN_BLOCK = 16;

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
constexpr std::size_t SCAN_BLOCK = sizeof(uint64_t);
constexpr uint64_t WORD_LOW_BITS = 0x7F7F7F7F7F7F7F7Full;

// High bit of each byte that is zero, every mark exact.
constexpr uint64_t ZeroBytesExact(uint64_t word)
{
    return ~(((word & WORD_LOW_BITS) + WORD_LOW_BITS) | word) & WORD_HIGH_BITS;
}

// Marks every quote and backslash, each mark exact.
constexpr uint64_t QuoteBytes(uint64_t word)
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

// Integers of up to 15 digits convert to double exactly and need no exponent in the general
// format, so they skip the floating-point path.
constexpr int64_t EXACT_INTEGER_LIMIT = 1000000000000000;  // 1E+15

// Strings are escaped in slices of this many input bytes, so the room reserved for the worst
// case (six output bytes per input byte) stays small even for a multi-megabyte string.
constexpr std::size_t STRING_SLICE = 4096;
// Room for any number: sign, "0.0000", 17 digits, ".", "E+308".
constexpr std::size_t NUMBER_ROOM = 48;

char* PutUnitEscape(char* p, uint32_t unit)
{
    p[0] = '\\';
    p[1] = 'u';
    p[2] = HEX_DIGITS[(unit >> 12) & 0xF];
    p[3] = HEX_DIGITS[(unit >> 8) & 0xF];
    p[4] = HEX_DIGITS[(unit >> 4) & 0xF];
    p[5] = HEX_DIGITS[unit & 0xF];
    return p + 6;
}

char* PutLiteral(char* p, std::string_view text)
{
    std::memcpy(p, text.data(), text.size());
    return p + text.size();
}

// Lays out significant digits `digits` (no trailing zeros, at least one) with decimal exponent
// `exponent` (value = d.ddd x 10^exponent) in the general format: fixed notation when
// -5 < exponent < 15, else scientific with an upper-case E, a sign and at least two digits.
char* PutGeneral(char* p, bool negative, std::string_view digits, int exponent)
{
    if (negative)
    {
        *p++ = '-';
    }
    const std::size_t count = digits.size();
    if (exponent > -5 && exponent < 15)
    {
        if (exponent >= 0)
        {
            const std::size_t integerDigits = static_cast<std::size_t>(exponent) + 1;
            for (std::size_t i = 0; i < integerDigits; ++i)
            {
                *p++ = i < count ? digits[i] : '0';
            }
            if (count > integerDigits)
            {
                *p++ = '.';
                p = PutLiteral(p, digits.substr(integerDigits));
            }
        }
        else
        {
            *p++ = '0';
            *p++ = '.';
            for (int i = -1; i > exponent; --i)
            {
                *p++ = '0';
            }
            p = PutLiteral(p, digits);
        }
        return p;
    }
    *p++ = digits[0];
    if (count > 1)
    {
        *p++ = '.';
        p = PutLiteral(p, digits.substr(1));
    }
    *p++ = 'E';
    *p++ = exponent < 0 ? '-' : '+';
    const int magnitude = exponent < 0 ? -exponent : exponent;
    if (magnitude < 10)
    {
        *p++ = '0';
    }
    return std::to_chars(p, p + 4, magnitude).ptr;
}

// Splits to_chars scientific output ("-d.ddde+XX") into sign, significant digits without
// trailing zeros, and exponent, then lays it out in the general format.
char* PutScientificText(char* p, const char* text, const char* end)
{
    bool negative = false;
    if (*text == '-')
    {
        negative = true;
        ++text;
    }
    char digits[32];
    std::size_t count = 0;
    const char* cursor = text;
    for (; cursor < end && *cursor != 'e'; ++cursor)
    {
        if (*cursor != '.')
        {
            digits[count++] = *cursor;
        }
    }
    while (count > 1 && digits[count - 1] == '0')
    {
        --count;
    }
    int exponent = 0;
    if (cursor < end)
    {
        ++cursor;  // 'e'
        if (*cursor == '+')
        {
            ++cursor;
        }
        std::from_chars(cursor, end, exponent);
    }
    return PutGeneral(p, negative, std::string_view(digits, count), exponent);
}

// Per-thread output buffer of the writer, kept between calls: encoding into already-touched
// memory avoids the page faults of growing a fresh string (a 1 MB text would otherwise fault in
// 2 to 4 MB of new pages through its regrowth), and plain malloc memory needs no zero fill.
// Buffers above SCRATCH_KEEP_BYTES are released after the call.
struct ScratchBuffer
{
    static constexpr std::size_t SCRATCH_KEEP_BYTES = 4u << 20;

    ScratchBuffer() = default;
    ScratchBuffer(const ScratchBuffer&) = delete;
    ScratchBuffer& operator=(const ScratchBuffer&) = delete;
    ~ScratchBuffer() { std::free(data); }

    // At least `needed` bytes of room, keeping the first `used` bytes.
    void Grow(std::size_t used, std::size_t needed)
    {
        const std::size_t newCapacity =
            std::max({needed, capacity * 2, std::size_t{JsonSerializer::BUILDER_CAPACITY}});
        char* grown = static_cast<char*>(std::malloc(newCapacity));
        if (grown == nullptr)
        {
            throw std::bad_alloc();
        }
        if (used > 0)
        {
            std::memcpy(grown, data, used);
        }
        std::free(data);
        data = grown;
        capacity = newCapacity;
    }

    void TrimAfterUse()
    {
        if (capacity > SCRATCH_KEEP_BYTES)
        {
            std::free(data);
            data = nullptr;
            capacity = 0;
        }
    }

    char* data = nullptr;
    std::size_t capacity = 0;
};

// Writes JSON text into a scratch buffer through a cursor, which saves the per-character
// capacity checks of appending to a string. Not re-entrant (nothing it calls encodes).
class Writer
{
public:
    explicit Writer(ScratchBuffer& buffer) : m_buffer(buffer) {}

    std::string_view Text() const { return std::string_view(m_buffer.data, m_size); }

    bool WriteValue(const Value& value, int depth)
    {
        switch (value.GetType())
        {
            case Value::Type::NULL_VALUE:
                PutText("null");
                return true;
            case Value::Type::BOOL:
                PutText(*value.AsBool() ? "true" : "false");
                return true;
            case Value::Type::INT:
                WriteInteger(*value.AsInt64());
                return true;
            case Value::Type::INT64:
            {
                const int64_t wide = *value.AsInt64();
                if (wide > -EXACT_INTEGER_LIMIT && wide < EXACT_INTEGER_LIMIT)
                {
                    WriteInteger(wide);
                    return true;
                }
                // Written as the double it converts to, like every number (digits past 15 are lost).
                return WriteDouble(static_cast<double>(wide));
            }
            case Value::Type::FLOAT:
                return WriteFloat(*value.AsFloat());
            case Value::Type::DOUBLE:
                return WriteDouble(*value.AsDouble());
            case Value::Type::STRING:
                WriteString(*value.AsString());
                return true;
            case Value::Type::LIST:
                return WriteList(*value.AsList(), depth);
            case Value::Type::MAP:
                return WriteMap(*value.AsMap(), depth);
        }
        return false;
    }

    // The whole text of `value`; of a Value holding `map`, without building that Value.
    bool WriteTop(const Value& value) { return WriteValue(value, 0); }
    bool WriteTop(const Value::Map& map) { return WriteMap(map, 0); }

private:
    // Room for `count` more bytes at the returned cursor; valid until the next Reserve.
    char* Reserve(std::size_t count)
    {
        if (m_size + count > m_buffer.capacity)
        {
            m_buffer.Grow(m_size, m_size + count);
        }
        return m_buffer.data + m_size;
    }

    void Commit(const char* end) { m_size = static_cast<std::size_t>(end - m_buffer.data); }

    void PutText(std::string_view text) { Commit(PutLiteral(Reserve(text.size()), text)); }

    void PutChar(char c)
    {
        char* p = Reserve(1);
        *p = c;
        ++m_size;
    }

    bool WriteList(const Value::List& list, int depth)
    {
        if (depth >= JsonSerializer::MAX_DEPTH)
        {
            return false;
        }
        PutChar('[');
        bool first = true;
        for (const Value& element : list)
        {
            if (!first)
            {
                PutText(", ");
            }
            first = false;
            if (!WriteValue(element, depth + 1))
            {
                return false;
            }
        }
        PutChar(']');
        return true;
    }

    bool WriteMap(const Value::Map& map, int depth)
    {
        if (depth >= JsonSerializer::MAX_DEPTH)
        {
            return false;
        }
        PutChar('{');
        bool first = true;
        for (const Value::Member& member : map)
        {
            if (!first)
            {
                PutText(", ");
            }
            first = false;
            WriteString(member.first);
            PutChar(':');
            if (!WriteValue(member.second, depth + 1))
            {
                return false;
            }
        }
        PutChar('}');
        return true;
    }

    void WriteString(std::string_view text)
    {
        const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
        const std::size_t size = text.size();
        PutChar('"');
        std::size_t i = 0;
        while (i < size)
        {
            const std::size_t sliceEnd = std::min(size, i + STRING_SLICE);
            // Six bytes per input byte at worst (a control character); a UTF-8 sequence that
            // starts in the slice may run three bytes past it, and the block copies may write a
            // block past their output, hence the margin.
            char* p = Reserve((sliceEnd - i) * 6 + 16 + SCAN_BLOCK);
            // Bytes before this offset are taken one word at a time: their block holds a
            // character that needs more than a backslash.
            std::size_t unusualEnd = 0;
            while (i < sliceEnd)
            {
                // The block copies read up to a block past the block itself.
                if (i >= unusualEnd && sliceEnd - i >= 2 * SCAN_BLOCK)
                {
                    const BlockScan block = ScanBlock(bytes + i);
                    if (!block.unusual)
                    {
                        p = PutBlock(p, bytes + i, block.pairs);
                        i += SCAN_BLOCK;
                        continue;
                    }
                    unusualEnd = i + SCAN_BLOCK;
                }
                if (sliceEnd - i >= sizeof(uint64_t))
                {
                    // Copies the whole word (the room allows it) and keeps its plain prefix.
                    const uint64_t word = LoadWord(bytes + i);
                    std::memcpy(p, bytes + i, sizeof(word));
                    const uint64_t marked = EscapedBytes(word);
                    if (marked == 0)
                    {
                        p += sizeof(word);
                        i += sizeof(word);
                        continue;
                    }
                    const std::size_t plain = static_cast<std::size_t>(std::countr_zero(marked)) / 8;
                    p += plain;
                    i += plain;
                    p = PutEscape(p, bytes, size, i);
                    continue;
                }
                const unsigned char c = bytes[i];
                if (PLAIN_CHARACTER[c] != 0)
                {
                    *p++ = static_cast<char>(c);
                    ++i;
                    continue;
                }
                p = PutEscape(p, bytes, size, i);
            }
            Commit(p);
        }
        PutChar('"');
    }

    // Writes the SCAN_BLOCK bytes at `src` with a backslash before each quote and backslash
    // (the bits of `pairs`). Each run is copied as a whole block, so this reads up to a block
    // past the block and writes up to a block past its output.
    static char* PutBlock(char* p, const unsigned char* src, uint64_t pairs)
    {
        std::size_t start = 0;
        while (pairs != 0)
        {
            const std::size_t at = QuoteIndex(pairs);
            std::memcpy(p, src + start, SCAN_BLOCK);
            p += at - start;
            p[0] = '\\';
            p[1] = static_cast<char>(src[at]);
            p += 2;
            start = at + 1;
            pairs &= pairs - 1;
        }
        std::memcpy(p, src + start, SCAN_BLOCK);
        return p + (SCAN_BLOCK - start);
    }

    // Writes the escape for the character at bytes[i] and advances i past it.
    static char* PutEscape(char* p, const unsigned char* bytes, std::size_t size, std::size_t& i)
    {
        const unsigned char c = bytes[i];
        char named = 0;
        switch (c)
        {
            case '"':
                named = '"';
                break;
            case '\\':
                named = '\\';
                break;
            case '\b':
                named = 'b';
                break;
            case '\f':
                named = 'f';
                break;
            case '\n':
                named = 'n';
                break;
            case '\r':
                named = 'r';
                break;
            case '\t':
                named = 't';
                break;
            default:
                break;
        }
        if (named != 0)
        {
            p[0] = '\\';
            p[1] = named;
            ++i;
            return p + 2;
        }
        if (c < 0x80)
        {
            ++i;
            return PutUnitEscape(p, c);
        }
        uint32_t codePoint = 0;
        const std::size_t length = DecodeUtf8(bytes + i, size - i, codePoint);
        if (length == 0)
        {
            codePoint = REPLACEMENT_CHARACTER;
            i += 1;
        }
        else
        {
            i += length;
        }
        if (codePoint < 0x10000)
        {
            return PutUnitEscape(p, codePoint);
        }
        // Astral characters are two UTF-16 units, each escaped on its own.
        const uint32_t offset = codePoint - 0x10000;
        p = PutUnitEscape(p, 0xD800 + (offset >> 10));
        return PutUnitEscape(p, 0xDC00 + (offset & 0x3FF));
    }

    void WriteInteger(int64_t value)
    {
        char* p = Reserve(NUMBER_ROOM);
        Commit(std::to_chars(p, p + NUMBER_ROOM, value).ptr);
    }

    void WriteNonFinite()
    {
        PutText("null");
        engine::Log::Warning("JsonSerializer: a non-finite number (NaN or infinity) was written as null");
    }

    bool WriteDouble(double value)
    {
        if (!std::isfinite(value))
        {
            // No JSON spelling exists: null, so that one bad number cannot keep a whole bucket or
            // record from being written.
            WriteNonFinite();
            return true;
        }
        if (value == 0.0)
        {
            PutText(std::signbit(value) ? "-0" : "0");
            return true;
        }
        if (std::fabs(value) < static_cast<double>(EXACT_INTEGER_LIMIT) && value == std::trunc(value))
        {
            WriteInteger(static_cast<int64_t>(value));
            return true;
        }
        char text[40];
        // 15 significant digits, correctly rounded from the binary value.
        const std::to_chars_result result =
            engine::compat::to_chars(text, text + sizeof(text), value, std::chars_format::scientific, 14);
        Commit(PutScientificText(Reserve(NUMBER_ROOM), text, result.ptr));
        return true;
    }

    bool WriteFloat(float value)
    {
        if (!std::isfinite(value))
        {
            WriteNonFinite();
            return true;
        }
        if (value == 0.0f)
        {
            PutText(std::signbit(value) ? "-0" : "0");
            return true;
        }
        // The float's shortest round-trip digits (at most 9), not the 15 digits of its exact
        // binary value: 0.00001f must read "1E-05", not "9.99999974737875E-06".
        char text[40];
        const std::to_chars_result result =
            engine::compat::to_chars(text, text + sizeof(text), value, std::chars_format::scientific);
        Commit(PutScientificText(Reserve(NUMBER_ROOM), text, result.ptr));
        return true;
    }

    ScratchBuffer& m_buffer;
    std::size_t m_size = 0;
};

thread_local ScratchBuffer t_scratch;

// Encodes `source` (a Value, or a Value::Map as the text of a Value holding it) into the
// thread's scratch buffer and hands the text to `consume`.
template <typename Source, typename Consume>
bool EncodeWith(const Source& source, Consume&& consume)
{
    Writer writer(t_scratch);
    const bool written = writer.WriteTop(source);
    if (written)
    {
        consume(writer.Text());
    }
    t_scratch.TrimAfterUse();
    return written;
}

//
// Reader
//

constexpr std::array<uint8_t, 256> MakeNumberTable()
{
    std::array<uint8_t, 256> table{};
    for (char c : std::string_view("0123456789+-.eE"))
    {
        table[static_cast<unsigned char>(c)] = 1;
    }
    return table;
}
constexpr std::array<uint8_t, 256> NUMBER_CHARACTER = MakeNumberTable();

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
    {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f')
    {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F')
    {
        return c - 'A' + 10;
    }
    return -1;
}

// Four hex digits at `text` (which must have four characters); -1 when one is not hex.
int32_t ParseHex4(const char* text)
{
    int32_t value = 0;
    for (int i = 0; i < 4; ++i)
    {
        const int digit = HexValue(text[i]);
        if (digit < 0)
        {
            return -1;
        }
        value = (value << 4) | digit;
    }
    return value;
}

// Optional sign then decimal digits only, into a 64-bit value; false on anything else or
// overflow.
bool ParseInteger(std::string_view text, int64_t& outValue)
{
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
    {
        negative = text[i] == '-';
        ++i;
    }
    if (i == text.size())
    {
        return false;
    }
    const uint64_t limit = negative ? static_cast<uint64_t>(INT64_MAX) + 1 : static_cast<uint64_t>(INT64_MAX);
    uint64_t magnitude = 0;
    for (; i < text.size(); ++i)
    {
        const char c = text[i];
        if (c < '0' || c > '9')
        {
            return false;
        }
        const auto digit = static_cast<uint64_t>(c - '0');
        if (magnitude > (limit - digit) / 10)
        {
            return false;
        }
        magnitude = magnitude * 10 + digit;
    }
    outValue = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
    return true;
}

// For a decimal text that from_chars found out of float range: true when it is too small (reads
// as zero), false when it is too large. Decided by the decimal exponent of the first non-zero
// digit, which is negative exactly for magnitudes below 1.
bool IsUnderflow(std::string_view text)
{
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
    {
        ++i;
    }
    long long leadingPower = 0;
    bool seenNonZero = false;
    bool afterPoint = false;
    long long integerDigits = 0;
    long long zerosAfterPoint = 0;
    for (; i < text.size() && text[i] != 'e' && text[i] != 'E'; ++i)
    {
        const char c = text[i];
        if (c == '.')
        {
            afterPoint = true;
        }
        else if (!afterPoint)
        {
            if (seenNonZero || c != '0')
            {
                seenNonZero = true;
                ++integerDigits;
            }
        }
        else if (!seenNonZero)
        {
            if (c == '0')
            {
                ++zerosAfterPoint;
            }
            else
            {
                seenNonZero = true;
            }
        }
    }
    leadingPower = integerDigits > 0 ? integerDigits - 1 : -(zerosAfterPoint + 1);
    long long exponent = 0;
    if (i < text.size())
    {
        ++i;
        bool negativeExponent = false;
        if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        {
            negativeExponent = text[i] == '-';
            ++i;
        }
        for (; i < text.size(); ++i)
        {
            exponent = std::min<long long>(exponent * 10 + (text[i] - '0'), 1000000000LL);
        }
        if (negativeExponent)
        {
            exponent = -exponent;
        }
    }
    return leadingPower + exponent < 0;
}

// Bytes that end a plain run inside a string: the quote, the backslash and every non-ASCII byte
// (raw control characters are kept as they are).
constexpr bool EndsPlainRun(unsigned char c)
{
    return c == '"' || c == '\\' || c >= 0x80;
}

// The first byte at or after `p` that ends a plain run, or `end`. Tests a word per step: a byte
// of `word ^ pattern` is zero exactly where `word` holds the pattern's byte, and the lowest mark
// of each ZeroBytes, so of their union, is exact.
const char* SkipPlainRun(const char* p, const char* end)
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

bool IsDigit(char c)
{
    return static_cast<unsigned char>(c - '0') < 10;
}

// Integer texts of at most this many digits cannot overflow 64 bits.
constexpr std::ptrdiff_t SAFE_INTEGER_DIGITS = 18;

// What the reader keeps per thread between calls: the scratch text of decoded strings, the stacks
// list elements and overflowing map members are gathered on, and the sizes of recent maps,
// filed by nesting depth and first key. Documents repeat their shapes (a list of records of the
// same fields), so the size of the last map filed alike is the capacity to start the next one
// with: maps are built in place, in one allocation when the guess holds. The guess changes only
// how memory is reserved, never what is read. Lists may be long, so they are gathered on the
// stack and moved into one allocation of their final size.
struct ReaderState
{
    // Guesses above this are not trusted: a larger map goes on on the member stack.
    static constexpr uint32_t MAX_GUESS = 256;
    static constexpr std::size_t KEEP_SCRATCH_BYTES = 64u << 10;
    static constexpr std::size_t KEEP_ELEMENTS = 16384;
    // Slots of mapSizes; a map's slot is a digest of its depth and its first key.
    static constexpr std::size_t MAP_SHAPES = 256;

    static std::size_t ShapeSlot(int depth, std::string_view firstKey)
    {
        const auto front = static_cast<unsigned char>(firstKey.empty() ? 0 : firstKey.front());
        const auto back = static_cast<unsigned char>(firstKey.empty() ? 0 : firstKey.back());
        return (firstKey.size() * 131 + front * 31 + back + static_cast<std::size_t>(depth) * 7) % MAP_SHAPES;
    }

    // Empties the stacks (a failed call leaves partial values on them) and releases memory a call
    // grew beyond the kept sizes.
    void TrimAfterUse()
    {
        members.clear();
        if (members.capacity() > KEEP_ELEMENTS)
        {
            std::vector<Value::Member>().swap(members);
        }
        elements.clear();
        if (elements.capacity() > KEEP_ELEMENTS)
        {
            std::vector<Value>().swap(elements);
        }
        if (scratch.capacity() > KEEP_SCRATCH_BYTES)
        {
            std::string().swap(scratch);
        }
        if (keyScratch.capacity() > KEEP_SCRATCH_BYTES)
        {
            std::string().swap(keyScratch);
        }
    }

    std::string scratch;
    std::string keyScratch;
    std::vector<Value::Member> members;
    std::vector<Value> elements;
    std::array<uint32_t, MAP_SHAPES> mapSizes{};
};

thread_local ReaderState t_readerState;

// Records the map's size as the guess for the next map filed alike, and gives back memory a
// wrong guess left unused beyond a quarter of the size.
void SettleCapacity(std::vector<Value::Member>& members, uint32_t& guess)
{
    const std::size_t size = members.size();
    guess = static_cast<uint32_t>(std::min<std::size_t>(size, ReaderState::MAX_GUESS));
    if (members.capacity() > size + size / 4 + 1)
    {
        members.shrink_to_fit();
    }
}

// Not re-entrant per thread: it works on the thread's ReaderState.
class Reader
{
public:
    Reader(const char* begin, const char* end, ReaderState& state)
        : m_cursor(begin),
          m_end(end),
          m_state(state),
          m_memberStack(state.members),
          m_elementStack(state.elements),
          m_scratch(state.scratch),
          m_keyScratch(state.keyScratch)
    {
    }

    bool ParseValue(Value& out)
    {
        SkipWhitespace();
        if (m_cursor == m_end)
        {
            return false;
        }
        switch (*m_cursor)
        {
            case '{':
                return ParseObject(out);
            case '[':
                return ParseArray(out);
            default:
                return ParseScalar(out);
        }
    }

private:
    void SkipWhitespace()
    {
        // Most values follow their separator after at most one space.
        while (m_cursor != m_end && static_cast<unsigned char>(*m_cursor) <= ' ' &&
               (*m_cursor == ' ' || *m_cursor == '\t' || *m_cursor == '\n' || *m_cursor == '\r'))
        {
            ++m_cursor;
        }
    }

    // Any value but a list or a map, at its first character.
    bool ParseScalar(Value& out)
    {
        const char c = *m_cursor;
        switch (c)
        {
            case '"':
            {
                std::string_view text;
                if (!ParseString(text))
                {
                    return false;
                }
                out = Value(text);
                return true;
            }
            case 't':
                return ParseLiteral("true", Value(true), out);
            case 'f':
                return ParseLiteral("false", Value(false), out);
            case 'n':
                return ParseLiteral("null", Value(), out);
            default:
                break;
        }
        if (c == '-' || IsDigit(c))
        {
            return ParseNumber(out);
        }
        return false;
    }

    bool ParseLiteral(std::string_view word, Value literal, Value& out)
    {
        if (static_cast<std::size_t>(m_end - m_cursor) < word.size() ||
            std::memcmp(m_cursor, word.data(), word.size()) != 0)
        {
            return false;
        }
        m_cursor += word.size();
        out = std::move(literal);
        return true;
    }

    // A map is built in place: each level fills its own vector, reserved at the size of the last
    // map of its depth and first key, and a member's value is read straight into its slot (no
    // other level touches that vector meanwhile, so the slot stays put). A map that outgrows the guess
    // goes on on the reader's member stack instead of regrowing, and is moved into a vector of
    // its final size at the end.
    bool ParseObject(Value& out)
    {
        if (m_depth >= JsonSerializer::MAX_DEPTH)
        {
            return false;
        }
        const int depth = m_depth;
        ++m_depth;
        ++m_cursor;  // '{'
        std::vector<Value::Member> members;
        uint32_t* guess = nullptr;  // set at the first key
        constexpr std::size_t IN_PLACE = static_cast<std::size_t>(-1);
        std::size_t stackBase = IN_PLACE;
        while (true)
        {
            SkipWhitespace();
            if (m_cursor == m_end)
            {
                return false;
            }
            const char c = *m_cursor;
            if (c == ',')
            {
                ++m_cursor;
                continue;
            }
            if (c == '}')
            {
                ++m_cursor;
                break;
            }
            if (c != '"')
            {
                return false;
            }
            std::string_view key;
            if (!ParseString(key, m_keyScratch))
            {
                return false;
            }
            if (guess == nullptr)
            {
                guess = &m_state.mapSizes[ReaderState::ShapeSlot(depth, key)];
                members.reserve(*guess);
            }
            SkipWhitespace();
            if (m_cursor == m_end || *m_cursor != ':')
            {
                return false;
            }
            ++m_cursor;
            SkipWhitespace();
            if (m_cursor == m_end)
            {
                return false;
            }
            if (stackBase == IN_PLACE)
            {
                if (members.size() < members.capacity())
                {
                    if (*m_cursor == '"')
                    {
                        // The most common member, built whole in its slot.
                        std::string_view text;
                        if (!ParseString(text))
                        {
                            return false;
                        }
                        members.emplace_back(std::piecewise_construct, std::forward_as_tuple(key),
                                             std::forward_as_tuple(text));
                        continue;
                    }
                    Value& value = members
                                       .emplace_back(std::piecewise_construct, std::forward_as_tuple(key),
                                                     std::forward_as_tuple())
                                       .second;
                    if (!ParseValue(value))
                    {
                        return false;
                    }
                    continue;
                }
                stackBase = MoveToMemberStack(members);
            }
            if (!ParseStackedMember(key))
            {
                return false;
            }
        }
        if (stackBase != IN_PLACE)
        {
            const auto first = m_memberStack.begin() + static_cast<std::ptrdiff_t>(stackBase);
            members.assign(std::make_move_iterator(first), std::make_move_iterator(m_memberStack.end()));
            m_memberStack.erase(first, m_memberStack.end());
        }
        if (guess != nullptr)
        {
            SettleCapacity(members, *guess);
        }
        // Repeated keys are resolved by the map: a later duplicate overwrites the earlier member
        // where it stands.
        out = Value(Value::Map(std::move(members)));
        --m_depth;
        return true;
    }

    // Moves the members gathered so far onto the member stack; returns where they start.
    [[gnu::noinline]] std::size_t MoveToMemberStack(std::vector<Value::Member>& members)
    {
        const std::size_t base = m_memberStack.size();
        std::move(members.begin(), members.end(), std::back_inserter(m_memberStack));
        members.clear();
        return base;
    }

    // Appends the member `key` with the value at the cursor to the member stack; a nested value
    // is read aside, as reading it may grow the stack.
    // Kept out of line: the in-place path of ParseObject is the hot one.
    [[gnu::noinline]] bool ParseStackedMember(std::string_view key)
    {
        const char c = *m_cursor;
        if (c == '{' || c == '[')
        {
            Value nested;
            if (!ParseValue(nested))
            {
                return false;
            }
            m_memberStack.emplace_back(key, std::move(nested));
            return true;
        }
        if (c == '"')
        {
            std::string_view text;
            if (!ParseString(text))
            {
                return false;
            }
            m_memberStack.emplace_back(std::piecewise_construct, std::forward_as_tuple(key),
                                       std::forward_as_tuple(text));
            return true;
        }
        return ParseScalar(
            m_memberStack
                .emplace_back(std::piecewise_construct, std::forward_as_tuple(key), std::forward_as_tuple())
                .second);
    }

    // Elements are gathered on the reader's stack (scalars read where they stand, nested
    // containers moved in once complete, as reading them grows the stack) and moved into a list
    // of their final size at the end.
    bool ParseArray(Value& out)
    {
        if (m_depth >= JsonSerializer::MAX_DEPTH)
        {
            return false;
        }
        ++m_depth;
        ++m_cursor;  // '['
        const std::size_t base = m_elementStack.size();
        while (true)
        {
            SkipWhitespace();
            if (m_cursor == m_end)
            {
                return false;
            }
            const char c = *m_cursor;
            if (c == ',')
            {
                ++m_cursor;
                continue;
            }
            if (c == ']')
            {
                ++m_cursor;
                break;
            }
            if (c == '{' || c == '[')
            {
                Value nested;
                if (!ParseValue(nested))
                {
                    return false;
                }
                m_elementStack.push_back(std::move(nested));
            }
            else if (!ParseScalar(m_elementStack.emplace_back()))
            {
                return false;
            }
        }
        const auto first = m_elementStack.begin() + static_cast<std::ptrdiff_t>(base);
        Value::List list(std::make_move_iterator(first), std::make_move_iterator(m_elementStack.end()));
        m_elementStack.erase(first, m_elementStack.end());
        out = Value(std::move(list));
        --m_depth;
        return true;
    }

    // At the opening quote; leaves the cursor after the closing one. `out` views the input when
    // the string holds no escape and no non-ASCII byte, else the reader's scratch text (valid
    // until the next string is read).
    bool ParseString(std::string_view& out) { return ParseString(out, m_scratch); }

    // As above, decoding into `scratch` where needed.
    bool ParseString(std::string_view& out, std::string& scratch)
    {
        ++m_cursor;  // '"'
        const char* runStart = m_cursor;
        m_cursor = SkipPlainRun(m_cursor, m_end);
        if (m_cursor == m_end)
        {
            return false;  // no closing quote
        }
        if (*m_cursor == '"')
        {
            out = std::string_view(runStart, static_cast<std::size_t>(m_cursor - runStart));
            ++m_cursor;
            return true;
        }
        std::string& text = scratch;
        text.assign(runStart, static_cast<std::size_t>(m_cursor - runStart));
        while (true)
        {
            const char c = *m_cursor;
            if (c == '"')
            {
                ++m_cursor;
                out = text;
                return true;
            }
            if (c == '\\')
            {
                if (!ParseEscape(text))
                {
                    return false;
                }
            }
            else
            {
                AppendRawMultibyte(text);
            }
            runStart = m_cursor;
            m_cursor = SkipPlainRun(m_cursor, m_end);
            text.append(runStart, static_cast<std::size_t>(m_cursor - runStart));
            if (m_cursor == m_end)
            {
                return false;  // no closing quote
            }
        }
    }

    // Copies one non-ASCII character; bytes that are not valid UTF-8 read as U+FFFD so that
    // every decoded string is valid UTF-8.
    void AppendRawMultibyte(std::string& out)
    {
        uint32_t codePoint = 0;
        const std::size_t length = DecodeUtf8(reinterpret_cast<const unsigned char*>(m_cursor),
                                              static_cast<std::size_t>(m_end - m_cursor), codePoint);
        if (length == 0)
        {
            out.append(REPLACEMENT_UTF8, 3);
            ++m_cursor;
            return;
        }
        out.append(m_cursor, length);
        m_cursor += length;
    }

    // At the backslash.
    bool ParseEscape(std::string& out)
    {
        ++m_cursor;
        if (m_cursor == m_end)
        {
            return false;
        }
        const char c = *m_cursor++;
        switch (c)
        {
            case '"':
                out.push_back('"');
                return true;
            case '\\':
                out.push_back('\\');
                return true;
            case '/':
                out.push_back('/');
                return true;
            case 'b':
                out.push_back('\b');
                return true;
            case 'f':
                out.push_back('\f');
                return true;
            case 'n':
                out.push_back('\n');
                return true;
            case 'r':
                out.push_back('\r');
                return true;
            case 't':
                out.push_back('\t');
                return true;
            case 'u':
                return ParseUnicodeEscape(out);
            default:
                break;
        }
        // Any other escaped character is dropped; a non-ASCII one is dropped whole.
        if (static_cast<unsigned char>(c) >= 0x80)
        {
            --m_cursor;
            std::string discarded;
            AppendRawMultibyte(discarded);
        }
        return true;
    }

    // After "\u".
    bool ParseUnicodeEscape(std::string& out)
    {
        if (m_end - m_cursor < 4)
        {
            return false;
        }
        const int32_t unit = ParseHex4(m_cursor);
        if (unit < 0)
        {
            return false;
        }
        m_cursor += 4;
        uint32_t codePoint = static_cast<uint32_t>(unit);
        if ((codePoint >> 10) == 0x36)
        {
            // A high surrogate must be followed by "\u" and a low surrogate.
            if (m_end - m_cursor < 6 || m_cursor[0] != '\\' || m_cursor[1] != 'u')
            {
                return false;
            }
            const int32_t lowUnit = ParseHex4(m_cursor + 2);
            if (lowUnit < 0 || (lowUnit >> 10) != 0x37)
            {
                return false;
            }
            m_cursor += 6;
            codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (static_cast<uint32_t>(lowUnit) - 0xDC00);
        }
        else if ((codePoint >> 10) == 0x37)
        {
            // A lone low surrogate is no character and has no UTF-8 form.
            return false;
        }
        AppendUtf8(out, codePoint);
        return true;
    }

    bool ParseNumber(Value& out)
    {
        const char* start = m_cursor;
        // Fast path: a plain integer of up to SAFE_INTEGER_DIGITS digits, read in one pass.
        const bool negative = *m_cursor == '-';
        const char* digits = negative ? m_cursor + 1 : m_cursor;
        const char* p = digits;
        uint64_t magnitude = 0;
        while (p != m_end && IsDigit(*p))
        {
            magnitude = magnitude * 10 + static_cast<uint64_t>(*p - '0');
            ++p;
        }
        const std::ptrdiff_t digitCount = p - digits;
        if (digitCount > 0 && digitCount <= SAFE_INTEGER_DIGITS &&
            (p == m_end || NUMBER_CHARACTER[static_cast<unsigned char>(*p)] == 0))
        {
            m_cursor = p;
            const int64_t value =
                negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
            StoreInteger(static_cast<std::size_t>(p - start), value, out);
            return true;
        }
        // Everything else: the whole token of number characters, then its kind. The digits read
        // so far hold no float character, so the scan goes on from there.
        m_cursor = p;
        bool hasFloatCharacter = false;
        while (m_cursor != m_end && NUMBER_CHARACTER[static_cast<unsigned char>(*m_cursor)] != 0)
        {
            const char c = *m_cursor;
            hasFloatCharacter = hasFloatCharacter || c == '.' || c == 'e' || c == 'E';
            ++m_cursor;
        }
        const std::string_view text(start, static_cast<std::size_t>(m_cursor - start));
        if (hasFloatCharacter)
        {
            return ParseFloat(text, out);
        }
        int64_t value = 0;
        if (!ParseInteger(text, value))
        {
            return false;
        }
        StoreInteger(text.size(), value, out);
        return true;
    }

    // The 32-bit kind is kept for every text short enough to be one, and for ten or eleven
    // characters whose value is below 2^31 in magnitude (so "-2147483648" is an INT64).
    static void StoreInteger(std::size_t textLength, int64_t value, Value& out)
    {
        if (textLength <= 9 || (textLength <= 11 && value > -2147483648LL && value < 2147483648LL))
        {
            out = Value(static_cast<int32_t>(value));
        }
        else
        {
            out = Value(value);
        }
    }

    static bool ParseFloat(std::string_view text, Value& out)
    {
        std::string_view digits = text;
        if (!digits.empty() && digits.front() == '+')
        {
            digits.remove_prefix(1);
            if (!digits.empty() && (digits.front() == '-' || digits.front() == '+'))
            {
                return false;
            }
        }
        float value = 0.0f;
        const std::from_chars_result result = engine::compat::from_chars(
            digits.data(), digits.data() + digits.size(), value, std::chars_format::general);
        if (result.ptr != digits.data() + digits.size())
        {
            return false;
        }
        if (result.ec == std::errc::result_out_of_range)
        {
            if (!IsUnderflow(digits))
            {
                return false;  // beyond the float range: no finite value to hold
            }
            value = digits.front() == '-' ? -0.0f : 0.0f;
        }
        else if (result.ec != std::errc())
        {
            return false;
        }
        out = Value(value);
        return true;
    }

    const char* m_cursor;
    const char* m_end;
    int m_depth = 0;
    ReaderState& m_state;
    std::vector<Value::Member>& m_memberStack;
    std::vector<Value>& m_elementStack;
    // Strings with escapes or non-ASCII bytes are decoded here; a map key in its own text, as
    // it is still in use while the member's value is read.
    std::string& m_scratch;
    std::string& m_keyScratch;
};

}  // namespace

//
// Public entry points
//

std::optional<std::string> JsonSerializer::JsonEncode(const Value& value)
{
    std::optional<std::string> result;
    EncodeWith(value, [&result](std::string_view text) { result.emplace(text); });
    return result;
}

bool JsonSerializer::JsonEncode(const Value& value, std::string& outJson)
{
    return EncodeWith(value, [&outJson](std::string_view text) { outJson.append(text); });
}

bool JsonSerializer::JsonEncode(const Value::Map& map, const std::function<void(std::string_view)>& consume)
{
    return EncodeWith(map, consume);
}

Value JsonSerializer::JsonDecode(std::string_view json)
{
    bool success = false;
    return JsonDecode(json, success);
}

Value JsonSerializer::JsonDecode(std::string_view json, bool& success)
{
    Reader reader(json.data(), json.data() + json.size(), t_readerState);
    Value result;
    success = reader.ParseValue(result);
    t_readerState.TrimAfterUse();
    if (!success)
    {
        return Value();
    }
    return result;
}

Value JsonSerializer::JsonDecode(const std::vector<uint8_t>& bytes)
{
    return JsonDecode(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace VXCore::Utils
