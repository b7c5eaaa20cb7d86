/*
 * Turns a text into a tree of Node values by recursive descent over one shared cursor. Read() asks
 * a Parser for a single value; ParseValue() picks the method by the first character, and the
 * object and array methods call it again one level deeper. On success a method leaves the cursor
 * just past what it read, and a failure travels straight up and becomes an empty result. The
 * grammar is looser than standard JSON: commas may be missing or repeated, and unknown escapes
 * vanish.
 */
#include "json_reference_reader.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "core/utils/json_serializer.h"

namespace json_reference
{
namespace
{
constexpr std::string_view NUMBER_CHARACTERS = "0123456789+-.eE";
// U+FFFD in UTF-8, put in place of each byte that starts no well-formed sequence.
constexpr char REPLACEMENT[] = "\xEF\xBF\xBD";

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

int Hex(char c)
{
    if (IsDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Does no checking of its own: the caller must pass a code point that is no surrogate and not
// above U+10FFFF. For example, 0x20AC takes the three-byte branch and gives E2 82 AC.
void PutUtf8(std::string& out, uint32_t c)
{
    if (c < 0x80)
        out += static_cast<char>(c);
    else if (c < 0x800)
    {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    else if (c < 0x10000)
    {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    else
    {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Length of the well-formed UTF-8 sequence at the start of `s`, 0 when there is none. Decodes
// the code point and checks it, rather than checking byte ranges: overlong forms, surrogates and
// values above U+10FFFF are not well formed.
size_t Utf8Length(std::string_view s)
{
    // Needs a non-empty view. An ASCII byte gives 0 as well, so callers ask only about bytes from
    // 0x80 up.
    const auto lead = static_cast<unsigned char>(s[0]);
    size_t length = 0;
    uint32_t c = 0;
    if ((lead & 0xE0) == 0xC0)
    {
        length = 2;
        c = lead & 0x1F;
    }
    else if ((lead & 0xF0) == 0xE0)
    {
        length = 3;
        c = lead & 0x0F;
    }
    else if ((lead & 0xF8) == 0xF0)
    {
        length = 4;
        c = lead & 0x07;
    }
    else
        return 0;
    if (s.size() < length)
        return 0;
    for (size_t k = 1; k < length; ++k)
    {
        const auto next = static_cast<unsigned char>(s[k]);
        if ((next & 0xC0) != 0x80)
            return 0;
        c = (c << 6) | (next & 0x3F);
    }
    // Indexed by sequence length: the smallest code point that needs that many bytes. C0 80
    // decodes to 0, below 0x80, and is refused as overlong.
    const uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < smallest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return 0;
    return length;
}

// Keeps only a view, so the text must outlive the parser.
class Parser
{
public:
    explicit Parser(std::string_view s) : m_s(s) {}

    // Expects a freshly made node: the "false" and "null" branches leave fields at their defaults
    // instead of setting them.
    bool ParseValue(Node& out, int depth)
    {
        SkipSpace();
        if (AtEnd())
            return false;
        const char c = m_s[m_i];
        if (c == '{')
            return ParseObject(out, depth);
        if (c == '[')
            return ParseArray(out, depth);
        if (c == '"')
        {
            out.kind = Node::Kind::STRING;
            return ParseString(out.text);
        }
        if (c == '-' || IsDigit(c))
            return ParseNumber(out);
        if (Literal("true"))
        {
            out.kind = Node::Kind::BOOL;
            out.boolean = true;
            return true;
        }
        if (Literal("false"))
        {
            out.kind = Node::Kind::BOOL;
            return true;
        }
        return Literal("null");
    }

private:
    bool AtEnd() const { return m_i >= m_s.size(); }

    void SkipSpace()
    {
        while (!AtEnd() && (m_s[m_i] == ' ' || m_s[m_i] == '\t' || m_s[m_i] == '\n' || m_s[m_i] == '\r'))
            ++m_i;
    }

    bool Literal(std::string_view word)
    {
        // substr() clips at the end of the text, so a cut-off word simply fails to match. Nothing
        // checks what follows the word, so "[truefalse]" holds two elements.
        if (m_s.substr(m_i, word.size()) != word)
            return false;
        m_i += word.size();
        return true;
    }

    enum class Item
    {
        AT_ITEM,
        CLOSED,
        ENDED,
    };

    // Past whitespace and any commas: at the next item, past `close`, or at the end of the text.
    Item NextItem(char close)
    {
        // Commas are skipped like whitespace, so "[1 2]", "[1,,2]" and "[,1,2,]" all give the same
        // two elements.
        while (true)
        {
            SkipSpace();
            if (AtEnd())
                return Item::ENDED;
            if (m_s[m_i] == ',')
                ++m_i;
            else if (m_s[m_i] == close)
            {
                ++m_i;
                return Item::CLOSED;
            }
            else
                return Item::AT_ITEM;
        }
    }

    bool ParseObject(Node& out, int depth)
    {
        // Bounds the recursion. The outermost container has depth 0, so at most MAX_DEPTH
        // containers can be nested; scalars are not limited.
        if (depth >= VXCore::Utils::JsonSerializer::MAX_DEPTH)
            return false;
        ++m_i;
        out.kind = Node::Kind::MAP;
        while (true)
        {
            const Item item = NextItem('}');
            if (item != Item::AT_ITEM)
                return item == Item::CLOSED;
            if (m_s[m_i] != '"')
                return false;
            std::string key;
            if (!ParseString(key))
                return false;
            SkipSpace();
            if (AtEnd() || m_s[m_i] != ':')
                return false;
            ++m_i;
            Node value;
            if (!ParseValue(value, depth + 1))
                return false;
            size_t at = 0;
            while (at < out.keys.size() && out.keys[at] != key)
                ++at;
            // A repeated key keeps its first position but takes the last value:
            // {"a":1,"b":2,"a":3} becomes a=3, b=2. Keys and elements stay parallel, which
            // Compare() in the fuzzer relies on.
            if (at < out.keys.size())
                out.elements[at] = std::move(value);
            else
            {
                out.keys.push_back(std::move(key));
                out.elements.push_back(std::move(value));
            }
        }
    }

    bool ParseArray(Node& out, int depth)
    {
        if (depth >= VXCore::Utils::JsonSerializer::MAX_DEPTH)
            return false;
        ++m_i;
        out.kind = Node::Kind::LIST;
        while (true)
        {
            const Item item = NextItem(']');
            if (item != Item::AT_ITEM)
                return item == Item::CLOSED;
            Node element;
            if (!ParseValue(element, depth + 1))
                return false;
            out.elements.push_back(std::move(element));
        }
    }

    // At the opening quote.
    bool ParseString(std::string& out)
    {
        ++m_i;
        while (true)
        {
            if (AtEnd())
                return false;
            const char c = m_s[m_i];
            if (c == '"')
            {
                ++m_i;
                return true;
            }
            if (c == '\\')
            {
                if (!ParseEscape(out))
                    return false;
                continue;
            }
            // Control characters, raw line breaks included, are taken as they stand.
            if (static_cast<unsigned char>(c) < 0x80)
            {
                out += c;
                ++m_i;
                continue;
            }
            const size_t length = Utf8Length(m_s.substr(m_i));
            // Only one byte is passed over, and the next is judged afresh: E2 82 before the
            // closing quote gives two replacement characters.
            if (length == 0)
            {
                out += REPLACEMENT;
                ++m_i;
            }
            else
            {
                out += m_s.substr(m_i, length);
                m_i += length;
            }
        }
    }

    // Four hex digits at `at`, or -1.
    int Hex4(size_t at) const
    {
        // Does no bounds check: callers first make sure that four characters remain.
        int unit = 0;
        for (size_t k = 0; k < 4; ++k)
        {
            const int digit = Hex(m_s[at + k]);
            if (digit < 0)
                return -1;
            unit = unit * 16 + digit;
        }
        return unit;
    }

    // At the backslash.
    bool ParseEscape(std::string& out)
    {
        ++m_i;
        if (AtEnd())
            return false;
        const char c = m_s[m_i++];
        switch (c)
        {
            case '"':
            case '\\':
            case '/':
                out += c;
                return true;
            case 'b':
                out += '\b';
                return true;
            case 'f':
                out += '\f';
                return true;
            case 'n':
                out += '\n';
                return true;
            case 'r':
                out += '\r';
                return true;
            case 't':
                out += '\t';
                return true;
            case 'u':
                break;
            default:
                // Dropped; a non-ASCII character is dropped whole.
                if (static_cast<unsigned char>(c) >= 0x80)
                {
                    // The cursor is already past the lead byte, hence the step back by one here
                    // and the length - 1 below. A malformed byte gives 0 and is dropped alone.
                    const size_t length = Utf8Length(m_s.substr(m_i - 1));
                    if (length > 1)
                        m_i += length - 1;
                }
                return true;
        }
        if (m_s.size() - m_i < 4)
            return false;
        const int unit = Hex4(m_i);
        if (unit < 0)
            return false;
        m_i += 4;
        // A low surrogate is valid only as the second half of a pair, which is read further down.
        if (unit >= 0xDC00 && unit <= 0xDFFF)
            return false;
        if (unit < 0xD800 || unit > 0xDBFF)
        {
            PutUtf8(out, static_cast<uint32_t>(unit));
            return true;
        }
        // The length test must come first, as it covers both index accesses and the four digits
        // Hex4() reads.
        if (m_s.size() - m_i < 6 || m_s[m_i] != '\\' || m_s[m_i + 1] != 'u')
            return false;
        const int low = Hex4(m_i + 2);
        // Also catches the -1 that Hex4() returns for a bad digit.
        if (low < 0xDC00 || low > 0xDFFF)
            return false;
        m_i += 6;
        // Each half carries ten bits: D83D and DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
        PutUtf8(out, 0x10000 + ((static_cast<uint32_t>(unit) - 0xD800) << 10) +
                         (static_cast<uint32_t>(low) - 0xDC00));
        return true;
    }

    bool ParseNumber(Node& out)
    {
        const size_t start = m_i;
        // Takes the longest run of number characters and judges it as a whole, so "1-2" is one bad
        // token, not two numbers.
        while (!AtEnd() && NUMBER_CHARACTERS.find(m_s[m_i]) != std::string_view::npos)
            ++m_i;
        const std::string token(m_s.substr(start, m_i - start));
        if (token.find_first_of(".eE") != std::string::npos)
        {
            // The C library's correctly rounded conversion, in the "C" locale the fuzzer runs in.
            errno = 0;
            char* end = nullptr;
            const float value = std::strtof(token.c_str(), &end);
            // The whole token must be used up, which refuses "1e" and "1.2.3". Values too large
            // for a float are refused, while tiny ones may round to zero.
            if (end != token.c_str() + token.size() || std::isinf(value))
                return false;
            out.kind = Node::Kind::FLOAT;
            out.number = value;
            return true;
        }
        const bool negative = token[0] == '-';
        size_t k = negative ? 1 : 0;
        if (k == token.size())
            return false;
        uint64_t magnitude = 0;
        for (; k < token.size(); ++k)
        {
            if (!IsDigit(token[k]))
                return false;
            const auto digit = static_cast<uint64_t>(token[k] - '0');
            // Tests before multiplying, so the magnitude cannot wrap around.
            if (magnitude > (UINT64_MAX - digit) / 10)
                return false;
            magnitude = magnitude * 10 + digit;
        }
        // Negative numbers reach one further, to -2^63. The unsigned subtraction below handles
        // that value, which could not be negated as a signed one.
        const uint64_t limit = negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
        if (magnitude > limit)
            return false;
        out.integer = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
        const bool small = magnitude < (uint64_t{1} << 31);
        // The kind depends on the token's length, sign and leading zeros included, as well as on
        // its value: 2147483647 is INT, 2147483648 and -2147483648 are INT64, and so is a 1
        // written with eleven leading zeros.
        out.kind = token.size() <= 9 || (token.size() <= 11 && small) ? Node::Kind::INT : Node::Kind::INT64;
        return true;
    }

    std::string_view m_s;
    size_t m_i = 0;
};
}  // namespace

// Stops after the first value and does not look at the text behind it, so "1 x" reads as 1. Empty
// or blank text gives no value.
std::optional<Node> Read(std::string_view json)
{
    Parser parser(json);
    Node node;
    if (!parser.ParseValue(node, 0))
        return std::nullopt;
    return node;
}

}  // namespace json_reference
