// JsonSerializer's reader. Sections:
//   Tokens         number characters, hex digits, integers, float underflow
//   Reader state   what a thread keeps between calls (scratch text, stacks, map size guesses)
//   Reader         values, maps built in place, lists, strings and escapes, numbers
//   Entry points   JsonDecode, allocation failures caught
#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <new>
#include <stdexcept>
#include <system_error>

#include "core/utils/detail/json_word_scan.h"
#include "core/utils/json_serializer.h"
#include "core/utils/utf8.h"
#include "engine/compat/charconv.h"
#include "engine/math/hex.h"

namespace VXCore::Utils
{
namespace
{
using namespace detail;

//
// Tokens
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

// Four hex digits at `text` (which must have four characters); -1 when one is not hex.
int32_t ParseHex4(const char* text)
{
    int32_t value = 0;
    for (int i = 0; i < 4; ++i)
    {
        const int digit = engine::HexDigitValue(text[i]);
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

bool IsDigit(char c)
{
    return static_cast<unsigned char>(c - '0') < 10;
}

// Integer texts of at most this many digits cannot overflow 64 bits.
constexpr std::ptrdiff_t SAFE_INTEGER_DIGITS = 18;

//
// Reader state
//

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

//
// Reader
//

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

    // Where a container's loop stands after the separators before its next item.
    enum class Step
    {
        ITEM,    // at the item's first character
        CLOSED,  // past the closing character
        FAILED,  // the text ended first
    };

    // Skips whitespace and commas (optional and repeatable between items); consumes `close`.
    Step NextItem(char close)
    {
        while (true)
        {
            SkipWhitespace();
            if (m_cursor == m_end)
            {
                return Step::FAILED;
            }
            if (*m_cursor == ',')
            {
                ++m_cursor;
                continue;
            }
            if (*m_cursor == close)
            {
                ++m_cursor;
                return Step::CLOSED;
            }
            return Step::ITEM;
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
            const Step step = NextItem('}');
            if (step == Step::CLOSED)
            {
                break;
            }
            if (step == Step::FAILED || *m_cursor != '"')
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
            // `key` may view the key scratch text, which the nested maps' own keys overwrite (and
            // may reallocate): it is copied before the nested value is read.
            std::string ownKey(key);
            Value nested;
            if (!ParseValue(nested))
            {
                return false;
            }
            m_memberStack.emplace_back(std::move(ownKey), std::move(nested));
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
            const Step step = NextItem(']');
            if (step == Step::CLOSED)
            {
                break;
            }
            if (step == Step::FAILED)
            {
                return false;
            }
            const char c = *m_cursor;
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
// Entry points
//

Value JsonSerializer::JsonDecode(std::string_view json)
{
    bool success = false;
    return JsonDecode(json, success);
}

Value JsonSerializer::JsonDecode(std::string_view json, bool& success)
{
    Value result;
    success = false;
    try
    {
        Reader reader(json.data(), json.data() + json.size(), t_readerState);
        success = reader.ParseValue(result);
    }
    catch (const std::bad_alloc&)
    {
        // Allocation is the reader's one source of exceptions: a text too large for the memory
        // left fails to decode like any other text it cannot read.
    }
    catch (const std::length_error&)
    {
        // Likewise a string or list longer than a container can hold.
    }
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
