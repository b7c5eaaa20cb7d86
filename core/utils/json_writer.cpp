// JsonSerializer's writer. Sections:
//   Numbers and escapes  the general 15-significant-digit format, string escape pieces
//   Scratch buffer       the per-thread output buffer
//   Writer               strings, numbers, containers with a depth cap
//   Entry points         JsonEncode, allocation failures caught
#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>

#include "core/utils/detail/json_word_scan.h"
#include "core/utils/json_serializer.h"
#include "core/utils/utf8.h"
#include "engine/compat/charconv.h"
#include "engine/platform/log.h"

namespace VXCore::Utils
{
namespace
{
using namespace detail;

//
// Numbers and escapes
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

//
// Scratch buffer
//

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

//
// Writer
//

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
        if (std::fabs(value) > static_cast<double>(FLT_MAX))
        {
            // The reader reads every number with a fraction or an exponent as a float and refuses
            // one beyond the float range, which would make the whole text unreadable: the largest
            // float of the same sign is what it can read back.
            engine::Log::Warning(
                "JsonSerializer: a number beyond the float range was written as the largest float");
            return WriteFloat(std::signbit(value) ? -FLT_MAX : FLT_MAX);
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
// thread's scratch buffer and hands the text to `consume`. False, with `consume` not called or its
// allocation failed, when the text cannot be written: too deep, or out of memory (the writer's
// one source of exceptions, which it does not let out).
template <typename Source, typename Consume>
bool EncodeWith(const Source& source, Consume&& consume)
{
    bool written = false;
    try
    {
        Writer writer(t_scratch);
        if (writer.WriteTop(source))
        {
            consume(writer.Text());
            written = true;
        }
    }
    catch (const std::bad_alloc&)
    {
        engine::Log::Warning("JsonSerializer: out of memory while writing a text");
    }
    catch (const std::length_error&)
    {
        engine::Log::Warning("JsonSerializer: a text too long to hold was not written");
    }
    t_scratch.TrimAfterUse();
    return written;
}

}  // namespace

//
// Entry points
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

}  // namespace VXCore::Utils
