/*
 * Pins down the text that JsonSerializer writes and reads, with tables of literal JSON beside the
 * Values they stand for. The encode tests fix number formatting, escaping, container layout and
 * the behaviour at the depth limit. The decode tests fix which kind a number's text yields, what
 * leniency is allowed and that malformed text gives null. The round-trip tests feed the writer's
 * output to the reader, where some kinds change on purpose. Long strings, odd offsets and repeated
 * calls get tests of their own, because the serializer works in blocks and keeps memory between
 * calls.
 */
#include "core/utils/json_serializer.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/compat/bit.h"

namespace VXCore::Utils
{
// Readable failure output: the value's JSON text and kind.
void PrintTo(const Value& value, std::ostream* out)
{
    // GoogleTest finds PrintTo by argument-dependent lookup, so it has to stand in Value's own
    // namespace. A value nested too deeply gives an empty optional, which must not be
    // dereferenced, hence the placeholder.
    const std::optional<std::string> text = JsonSerializer::JsonEncode(value);
    *out << (text ? *text : std::string("<unencodable>")) << " (" << TypeName(value.GetType()) << ")";
}
}  // namespace VXCore::Utils

namespace
{
using VXCore::Utils::JsonSerializer;
using VXCore::Utils::TypeName;
using VXCore::Utils::Value;

// Folds a failed encode into a marker string, so that the table tests need one comparison per row.
// No JSON text starts with '<', so the marker cannot match an expected text by accident.
std::string Encode(const Value& value)
{
    std::optional<std::string> text = JsonSerializer::JsonEncode(value);
    return text ? *text : std::string("<encode failed>");
}

// Wraps the integer 1 in exactly `depth` containers, from the inside out: Nested(2, false) is
// [[1]] and Nested(2, true) is {"k":{"k":1}}. A depth of 0 returns the bare 1. The scalar is not
// counted, which is what the limit tests depend on.
Value Nested(int depth, bool maps)
{
    Value value(1);
    for (int i = 0; i < depth; ++i)
    {
        // A fresh null Value on each pass takes its kind from its first use, a map through
        // operator[] or a list through Push. Wrapping into a separate object also keeps `value`
        // from being moved into itself.
        Value outer;
        if (maps)
        {
            outer["k"] = std::move(value);
        }
        else
        {
            outer.Push(std::move(value));
        }
        value = std::move(outer);
    }
    return value;
}

//
// Writer
//

struct EncodeCase
{
    // Reported through SCOPED_TRACE, since the failing EXPECT_EQ is the same source line for every
    // row.
    const char* name;
    Value value;
    // The whole JSON text, so for a string value it includes the surrounding quotes.
    const char* expected;
};

TEST(JsonEncodeTest, Numbers)
{
    // Floats are written with their shortest digits, doubles with at most 15. Values from 0.0001
    // up to below 1E+15 stay in fixed form and others take an exponent of at least two digits. The
    // choice follows the rounding: 999999999999999.9 becomes 1E+15 at 15 digits, not a 16-digit
    // integer. Large int64 values obey the same rule and lose digits, as 9007199254740993 shows.
    // The int32 minimum is spelled as a subtraction because 2147483648 does not fit an int, and
    // the negated literal would have a wider type.
    const EncodeCase cases[] = {
        {"int zero", Value(0), "0"},
        {"int negative", Value(-5), "-5"},
        {"int32 max", Value(2147483647), "2147483647"},
        {"int32 min", Value(-2147483647 - 1), "-2147483648"},
        {"int64 15 digits", Value(int64_t{999999999999999}), "999999999999999"},
        {"int64 16 digits switches to exponent", Value(int64_t{1000000000000000}), "1E+15"},
        {"int64 beyond double precision", Value(int64_t{9007199254740993}), "9.00719925474099E+15"},
        {"int64 min", Value(std::numeric_limits<int64_t>::min()), "-9.22337203685478E+18"},
        {"float integral", Value(3.0f), "3"},
        {"float 1E-05", Value(0.00001f), "1E-05"},
        {"float 0.1 shortest", Value(0.1f), "0.1"},
        {"float fraction", Value(-2.25f), "-2.25"},
        {"float 0.0001 fixed", Value(0.0001f), "0.0001"},
        {"float 2^24", Value(16777216.0f), "16777216"},
        {"float 1E+15", Value(1e15f), "1E+15"},
        {"float seven digits", Value(123456.7f), "123456.7"},
        {"float max", Value(FLT_MAX), "3.4028235E+38"},
        {"float smallest subnormal", Value(std::numeric_limits<float>::denorm_min()), "1E-45"},
        {"float negative zero", Value(-0.0f), "-0"},
        {"double 0.1", Value(0.1), "0.1"},
        {"double 0.1 + 0.2 at 15 digits", Value(0.1 + 0.2), "0.3"},
        {"double one third", Value(1.0 / 3.0), "0.333333333333333"},
        {"double two thirds rounds up", Value(2.0 / 3.0), "0.666666666666667"},
        {"double pi", Value(3.14159265358979323846), "3.14159265358979"},
        {"double 1E-05", Value(1e-5), "1E-05"},
        {"double 1.5E-05", Value(1.5e-5), "1.5E-05"},
        {"double 0.0001 fixed", Value(0.0001), "0.0001"},
        {"double small fixed keeps 15 digits", Value(0.000123456789012345678), "0.000123456789012346"},
        {"double 1E-08 mantissa", Value(123.456e-10), "1.23456E-08"},
        {"double 1E+14 fixed", Value(1e14), "100000000000000"},
        {"double 1E+15", Value(1e15), "1E+15"},
        {"double 15 digits rounded, fixed", Value(123456789012345.6), "123456789012346"},
        {"double 16 digits, exponent", Value(1234567890123456.0), "1.23456789012346E+15"},
        {"double rounding carries into exponent", Value(999999999999999.9), "1E+15"},
        {"double just below one rounds to one", Value(0.99999999999999994), "1"},
        {"double three-digit exponent", Value(1e-100), "1E-100"},
        {"double min subnormal", Value(std::numeric_limits<double>::denorm_min()), "4.94065645841247E-324"},
        {"double negative exponent form", Value(-2.5e-7), "-2.5E-07"},
        {"double integral", Value(100.0), "100"},
        {"double negative zero", Value(-0.0), "-0"},
    };
    for (const EncodeCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Encode(c.value), c.expected);
    }
}

TEST(JsonEncodeTest, StringsAndEscapes)
{
    const EncodeCase cases[] = {
        {"empty", Value(""), R"("")"},
        {"plain ASCII and slash", Value("a/b ~"), R"("a/b ~")"},
        {"quote and backslash", Value("say \"hi\" \\o/"), R"("say \"hi\" \\o/")"},
        {"named controls", Value("\b\f\n\r\t"), R"("\b\f\n\r\t")"},
        {"other controls", Value(std::string("\x01\x1f\0", 3)), R"("\u0001\u001f\u0000")"},
        {"DEL", Value("\x7f"), R"("\u007f")"},
        {"two-byte UTF-8", Value("caf\xC3\xA9"), R"("caf\u00e9")"},
        {"three-byte UTF-8, lower-case hex", Value("\xE2\x82\xAC"), R"("\u20ac")"},
        {"astral character as a surrogate pair", Value("\xF0\x9F\x98\x80"), R"("\ud83d\ude00")"},
        {"invalid UTF-8 byte", Value("a\xFFz"), R"("a\ufffdz")"},
        {"truncated UTF-8 sequence", Value("\xE2\x82"), R"("\ufffd\ufffd")"},
        {"encoded surrogate is invalid UTF-8", Value("\xED\xA0\x80"), R"("\ufffd\ufffd\ufffd")"},
    };
    for (const EncodeCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Encode(c.value), c.expected);
    }
}

// The writer takes long strings in blocks and words, short ones a byte at a time: every
// character must come out as it does alone, wherever it falls and whatever surrounds it.
TEST(JsonEncodeTest, LongStringsEscapeEachCharacterAsItIsAlone)
{
    // Entry 0 must stay a plain letter, because the random mixes below use it as their plain text.
    // Entries must also be unable to join with a neighbour: adding "\xC3" and "\xA9" as two
    // separate entries would let them meet and form one valid character, and the expected text
    // would be wrong.
    const std::string characters[] = {
        "a",
        "~",
        " ",
        std::string(1, '\0'),
        "\x1f",
        "\x7f",
        "\"",
        "\\",
        "\n",
        "\t",
        "\xC3\xA9",
        "\xE2\x82\xAC",
        "/",
        "\xFF",
        "\xF0\x9F\x98\x80",
    };
    const auto inner = [](const std::string& text)
    {
        const std::string json = Encode(Value(text));
        return json.substr(1, json.size() - 2);
    };
    // Each character at every offset of a string of plain bytes.
    for (const std::string& character : characters)
    {
        // The bound shrinks with the character's size, so the four-byte emoji is tried at offsets
        // 0 to 76. The replacement swaps equal lengths and the text stays at 80 bytes throughout.
        for (std::size_t at = 0; at + character.size() <= 80; ++at)
        {
            std::string text(80, 'x');
            text.replace(at, character.size(), character);
            const std::string expected =
                std::string(at, 'x') + inner(character) + std::string(80 - at - character.size(), 'x');
            ASSERT_EQ(Encode(Value(text)), "\"" + expected + "\"") << "offset " << at;
        }
    }
    // Random mixes, from plain text to nothing but special characters.
    std::mt19937 random(17);
    for (int round = 0; round < 500; ++round)
    {
        // Cycles through 0, 25, 50, 75 and 100 percent. At 100 the text is nothing but 'a'; at 0
        // each pick comes from the whole table, which still contains a few plain characters.
        const unsigned plainPercent = static_cast<unsigned>(round % 5) * 25;
        std::string text;
        std::string expected;
        // Lengths run from 0 to 299, so the empty string and strings too short for a whole block
        // can turn up as well.
        const auto length = static_cast<unsigned>(random() % 300);
        for (unsigned i = 0; i < length; ++i)
        {
            const std::string& character =
                random() % 100 < plainPercent ? characters[0] : characters[random() % std::size(characters)];
            text += character;
            expected += inner(character);
        }
        ASSERT_EQ(Encode(Value(text)), "\"" + expected + "\"") << "round " << round;
    }
}

TEST(JsonEncodeTest, ContainersUseCommaSpaceAndInsertionOrder)
{
    Value record;
    record["zeta"] = 1;
    record["alpha"] = Value(Value::List{true, Value(), "x", 2.5f});
    // Indexing a missing key creates a null member, and indexing that null turns it into a map, so
    // one statement builds both levels.
    record["nested"]["inner"] = Value::MakeList();
    // An explicit empty map is needed here: a member that was only created and never filled would
    // be null and would be written as such.
    record["empty"] = Value::MakeMap();
    const EncodeCase cases[] = {
        {"empty list", Value::MakeList(), "[]"},
        {"empty map", Value::MakeMap(), "{}"},
        {"literals", Value(Value::List{true, false, Value()}), "[true, false, null]"},
        {"record", record,
         R"({"zeta":1, "alpha":[true, null, "x", 2.5], "nested":{"inner":[]}, "empty":{}})"},
        {"escaped key", Value(Value::Map{{"k\"\xC3\xA9", 1}}), R"({"k\"\u00e9":1})"},
    };
    for (const EncodeCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Encode(c.value), c.expected);
    }
}

// The reader reads every number with a fraction or an exponent as a float: what has no float
// form is written as what it can read (null, or the largest float of its sign), so that one bad
// number cannot make a whole record or bucket unreadable.
TEST(JsonEncodeTest, NumbersWithoutAFloatFormAreWrittenAsTheReaderReadsThem)
{
    // Infinities and NaN become null, while finite doubles beyond the float range are clamped:
    // 3.5e38 and DBL_MAX both turn into the largest float. FLT_MAX held as a double is in range,
    // so it keeps the 15-digit double form instead of the shorter clamped text. The last row shows
    // that a bad member leaves its neighbours intact.
    const std::pair<Value, std::string> cases[] = {
        {Value(std::numeric_limits<double>::quiet_NaN()), "null"},
        {Value(std::numeric_limits<double>::infinity()), "null"},
        {Value(-std::numeric_limits<float>::infinity()), "null"},
        {Value(DBL_MAX), "3.4028235E+38"},
        {Value(-DBL_MAX), "-3.4028235E+38"},
        {Value(3.5e38), "3.4028235E+38"},
        {Value(1e100), "3.4028235E+38"},
        {Value(static_cast<double>(FLT_MAX)), "3.40282346638529E+38"},
        {Value(Value::Map{{"ok", 1}, {"bad", Value(std::nanf(""))}, {"big", Value(DBL_MAX)}}),
         R"({"ok":1, "bad":null, "big":3.4028235E+38})"},
    };
    for (const auto& [value, expected] : cases)
    {
        // These rows carry no name, so the expected text identifies the failing one.
        SCOPED_TRACE(expected);
        const std::optional<std::string> text = JsonSerializer::JsonEncode(value);
        ASSERT_TRUE(text);
        EXPECT_EQ(*text, expected);
        bool success = false;
        JsonSerializer::JsonDecode(*text, success);
        EXPECT_TRUE(success);
    }
    // Both spellings lie slightly above FLT_MAX as decimals. The reader has to round them to the
    // nearest float rather than reject them as out of range.
    EXPECT_EQ(JsonSerializer::JsonDecode("[3.40282346638529E+38, -3.4028235E+38]"),
              Value(Value::List{FLT_MAX, -FLT_MAX}));
}

TEST(JsonEncodeTest, FailsOnExcessiveDepth)
{
    // One container more than the limit, once for each container kind. Index 1 must remain the map
    // version, because the map overload below takes its AsMap().
    const Value failing[] = {
        Nested(JsonSerializer::MAX_DEPTH + 1, false),
        Nested(JsonSerializer::MAX_DEPTH + 1, true),
    };
    for (const Value& value : failing)
    {
        EXPECT_EQ(JsonSerializer::JsonEncode(value), std::nullopt);
    }
    // The limit itself is allowed: MAX_DEPTH lists around a scalar still encode.
    EXPECT_TRUE(JsonSerializer::JsonEncode(Nested(JsonSerializer::MAX_DEPTH, false)));

    // The appending overload leaves the buffer untouched on failure.
    std::string buffer = "prefix";
    EXPECT_FALSE(JsonSerializer::JsonEncode(failing[0], buffer));
    EXPECT_EQ(buffer, "prefix");
    // On success the text goes after what the buffer already holds, so callers can build up output
    // in one string.
    EXPECT_TRUE(JsonSerializer::JsonEncode(Value(1), buffer));
    EXPECT_EQ(buffer, "prefix1");

    // The map overload writes a map's text as its Value's, and hands nothing over on failure.
    int calls = 0;
    std::string text;
    const auto consume = [&](std::string_view json)
    {
        ++calls;
        // Copies the characters out, so that the comparison after the call does not depend on what
        // the view pointed at.
        text = json;
    };
    EXPECT_FALSE(JsonSerializer::JsonEncode(*failing[1].AsMap(), consume));
    EXPECT_EQ(calls, 0);
    const Value deepest = Nested(JsonSerializer::MAX_DEPTH, true);
    EXPECT_TRUE(JsonSerializer::JsonEncode(*deepest.AsMap(), consume));
    EXPECT_EQ(calls, 1);
    // Comparing a string with an optional is false when the optional is empty, so this line also
    // fails if the Value overload cannot encode the map.
    EXPECT_EQ(text, JsonSerializer::JsonEncode(deepest));
}

//
// Reader
//

struct DecodeCase
{
    const char* name;
    std::string json;
    Value expected;
};

// Checks one row with EXPECT rather than ASSERT, so a failure reports flag, kind and value
// together. The kind is compared separately so that the message can name both kinds. The flag
// starts as false, so success has to be set by the reader.
void ExpectDecodes(const DecodeCase& c)
{
    SCOPED_TRACE(c.name);
    bool success = false;
    const Value decoded = JsonSerializer::JsonDecode(c.json, success);
    EXPECT_TRUE(success) << c.json;
    EXPECT_EQ(decoded.GetType(), c.expected.GetType())
        << TypeName(decoded.GetType()) << " instead of " << TypeName(c.expected.GetType());
    EXPECT_EQ(decoded, c.expected) << c.json;
}

TEST(JsonDecodeTest, NumberTextPicksTheKind)
{
    // A '.' or an exponent makes a float; otherwise the text's length and magnitude decide. Up to
    // eleven characters stay 32-bit while the magnitude is below 2^31. So "-2147483648" reads as
    // 64-bit although it would fit an int, and an int32 minimum that is written out changes kind
    // when read back. Twelve characters give a 64-bit value even for 000000000005. Underflow such
    // as 1e-400 is accepted as zero, whereas 1e400 is among the malformed texts below.
    const DecodeCase cases[] = {
        {"zero", "0", Value(0)},
        {"negative zero integer", "-0", Value(0)},
        {"nine digits", "123456789", Value(123456789)},
        {"ten digits below 2^31 stay 32-bit", "1234567890", Value(1234567890)},
        {"int32 max", "2147483647", Value(2147483647)},
        {"2^31 is 64-bit", "2147483648", Value(int64_t{2147483648})},
        {"eleven characters below 2^31", "-2147483647", Value(-2147483647)},
        {"int32 min is 64-bit", "-2147483648", Value(int64_t{-2147483648LL})},
        {"eleven digits", "99999999999", Value(int64_t{99999999999})},
        {"leading zeros, ten characters", "0000000005", Value(5)},
        {"twelve characters are always 64-bit", "000000000005", Value(int64_t{5})},
        {"int64 max", "9223372036854775807", Value(std::numeric_limits<int64_t>::max())},
        {"int64 min", "-9223372036854775808", Value(std::numeric_limits<int64_t>::min())},
        {"eighteen digits", "999999999999999999", Value(int64_t{999999999999999999})},
        {"negative eighteen digits", "-999999999999999999", Value(int64_t{-999999999999999999})},
        {"nineteen digits", "1000000000000000000", Value(int64_t{1000000000000000000})},
        {"fraction is a float", "1.5", Value(1.5f)},
        {"integral with point is a float", "3.0", Value(3.0f)},
        {"exponent form is a float", "1E-05", Value(0.00001f)},
        {"lower-case exponent", "1e5", Value(100000.0f)},
        {"signed exponent", "1.5e+3", Value(1500.0f)},
        {"no leading digit", "-.5", Value(-0.5f)},
        {"trailing point", "5.", Value(5.0f)},
        {"0.1 as float", "0.1", Value(0.1f)},
        {"underflow reads as zero", "1e-400", Value(0.0f)},
        {"float rounding of a double text", "0.333333333333333", Value(0.333333333333333f)},
    };
    for (const DecodeCase& c : cases)
    {
        ExpectDecodes(c);
    }
}

TEST(JsonDecodeTest, StringsAndEscapes)
{
    const DecodeCase cases[] = {
        {"plain", R"("abc")", Value("abc")},
        {"empty", R"("")", Value("")},
        {"simple escapes", R"("\"\\\/\b\f\n\r\t")", Value("\"\\/\b\f\n\r\t")},
        {"unicode escape", R"("caf\u00e9")", Value("caf\xC3\xA9")},
        {"upper-case hex", R"("\u20AC")", Value("\xE2\x82\xAC")},
        {"escaped NUL", R"("a\u0000b")", Value(std::string("a\0b", 3))},
        {"surrogate pair", R"("\ud83d\ude00!")", Value("\xF0\x9F\x98\x80!")},
        {"unknown escape is dropped", R"("a\qb")", Value("ab")},
        {"raw UTF-8 passes through", "\"\xC3\xA9\xF0\x9F\x98\x80\"", Value("\xC3\xA9\xF0\x9F\x98\x80")},
        {"raw invalid UTF-8 becomes U+FFFD", "\"a\xFF\"", Value("a\xEF\xBF\xBD")},
        {"raw control characters are accepted", "\"line\nbreak\"", Value("line\nbreak")},
    };
    for (const DecodeCase& c : cases)
    {
        ExpectDecodes(c);
    }
}

TEST(JsonDecodeTest, LiteralsStructureAndLenientCommas)
{
    // Filled in the order the reader should end up with: "a" keeps its first position and holds
    // the last value, 3.
    Value duplicate;
    duplicate["a"] = 3;
    duplicate["b"] = 2;
    // Commas are skipped much like whitespace, before, between and after elements, but the colon
    // in a member stays mandatory. Reading stops once the first value is complete, which is why
    // trailing text and "truex" succeed.
    const DecodeCase cases[] = {
        {"true", "true", Value(true)},
        {"false", "false", Value(false)},
        {"null", "null", Value()},
        {"empty list", "[]", Value::MakeList()},
        {"empty map", "{}", Value::MakeMap()},
        {"all whitespace kinds", " \t\r\n[ 1 ,\n2 ] ", Value(Value::List{1, 2})},
        {"commas are optional", "[1 2 \"x\"]", Value(Value::List{1, 2, "x"})},
        {"extra commas are skipped", "[,1,,2,]", Value(Value::List{1, 2})},
        {"members without commas", R"({"a":1 "b":2})", Value(Value::Map{{"a", 1}, {"b", 2}})},
        {"member commas skipped", R"({,"a":1,,})", Value(Value::Map{{"a", 1}})},
        {"later duplicate overwrites", R"({"a":1, "b":2, "a":3})", duplicate},
        {"nested", R"({"l":[{"m":{}}, [[]]], "s":"v"})",
         Value(Value::Map{{"l", Value(Value::List{Value(Value::Map{{"m", Value::MakeMap()}}),
                                                  Value(Value::List{Value::MakeList()})})},
                          {"s", "v"}})},
        {"text after the first value is ignored", "[1] trailing", Value(Value::List{1})},
        {"literal directly followed by text", "truex", Value(true)},
    };
    for (const DecodeCase& c : cases)
    {
        ExpectDecodes(c);
    }

    // Order of a decoded map is the text's order, with a duplicate left where it first stood.
    const Value decoded = JsonSerializer::JsonDecode(R"({"z":1, "a":2, "z":3})");
    ASSERT_TRUE(decoded.IsMap());
    EXPECT_EQ(decoded.AsMap()->begin()->first, "z");
    EXPECT_EQ(decoded.Find("z")->AsInt(), 3);
}

TEST(JsonDecodeTest, MalformedInputFailsAsAWhole)
{
    // Leniency ends at tokens and brackets. "1-2" fails although text after a value is ignored,
    // because the sign is taken as part of the number token. "[1," fails for its missing bracket,
    // not for the comma. Surrogate escapes must come as a high one followed by a low one.
    const std::string cases[] = {
        "",
        "   ",
        "\f1",              // form feed is not whitespace
        "\xEF\xBB\xBF[1]",  // nor is a byte-order mark
        "+1",               // a number token starts with '-' or a digit
        ".5",
        "-",
        "1-2",
        "1+2",
        "--1",
        "1.2.3",
        "1e",
        "1e400",                // beyond the float range
        "9223372036854775808",  // beyond int64
        "-9223372036854775809",
        "99999999999999999999",
        "12-",
        "tru",
        "nul",
        "True",
        "\"abc",
        "\"abc\\",
        "\"\\u12\"",
        "\"\\u12g4\"",
        "\"\\ud83d\"",  // lone high surrogate
        "\"\\ud83dx\"",
        "\"\\ud83d\\u0041\"",  // high surrogate followed by a non-low one
        "\"\\ude00\"",         // lone low surrogate
        "[1",
        "[1,",
        "[1}",
        "]",
        "}",
        ":",
        "{\"a\"",
        "{\"a\" 1}",
        "{\"a\":}",
        "{a:1}",
        "{1:2}",
        "{\"a\":1",
        "[1, {\"a\": [true, fals]}]",
        "{\"ok\":1, \"bad\":\"\\ude00\"}",
    };
    for (const std::string& json : cases)
    {
        SCOPED_TRACE(json);
        // Starts as true, the opposite of the expected result, so that a reader which left the
        // flag alone would be caught.
        bool success = true;
        const Value decoded = JsonSerializer::JsonDecode(json, success);
        EXPECT_FALSE(success);
        // Nothing read before the error is handed out: the last row has a good member "ok", and
        // still the result is null.
        EXPECT_TRUE(decoded.IsNull());
    }
}

// Strings are scanned several bytes at a time: a quote, an escape or a non-ASCII byte must be
// found wherever it falls, in keys and values alike.
TEST(JsonDecodeTest, StringStopsAtEveryOffset)
{
    struct Stop
    {
        const char* name;
        std::string text;     // as written inside the quotes
        std::string decoded;  // what it reads as
    };
    // The first row has no special bytes of its own. There the closing quote is the stop, and with
    // the nine-byte tail it falls at offsets 9 to 28.
    const Stop stops[] = {
        {"closing quote", "", ""},
        {"escaped quote", "\\\"", "\""},
        {"unicode escape", "\\u00e9", "\xC3\xA9"},
        {"raw two-byte UTF-8", "\xC3\xA9", "\xC3\xA9"},
        {"raw four-byte UTF-8", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
        {"invalid byte", "\xFF", "\xEF\xBF\xBD"},
    };
    for (const Stop& stop : stops)
    {
        for (std::size_t offset = 0; offset < 20; ++offset)
        {
            SCOPED_TRACE(std::string(stop.name) + " at " + std::to_string(offset));
            const std::string prefix(offset, 'a');
            // The tail makes the scan resume after the stop, so bytes lost or repeated at that
            // point would show up in the comparison.
            const std::string inner = prefix + stop.text + "bcdefghij";
            const std::string expected = prefix + stop.decoded + "bcdefghij";
            bool success = false;
            // Key and value share the same text but start at different places in the input. The
            // member "n" after them shows that the reader continued right behind the closing
            // quote.
            const Value decoded =
                JsonSerializer::JsonDecode("{\"" + inner + "\":\"" + inner + "\", \"n\":1}", success);
            ASSERT_TRUE(success);
            ASSERT_EQ(decoded.Size(), 2u);
            const auto& [key, value] = *decoded.AsMap()->begin();
            EXPECT_EQ(key, expected);
            EXPECT_EQ(value, Value(expected));

            // Without its closing quote the same text fails, whatever its length.
            JsonSerializer::JsonDecode("\"" + inner, success);
            // The flag is still true from the successful read, so this call has to clear it. In
            // the escaped-quote row it also shows that \" is not taken for the closing quote.
            EXPECT_FALSE(success);
        }
    }

    // An escaped key and an escaped value of the same member are decoded apart.
    EXPECT_EQ(JsonSerializer::JsonDecode(R"({"k\u00e9":"v\u00e8", "p\n":"q\t"})"),
              Value(Value::Map{{"k\xC3\xA9", "v\xC3\xA8"}, {"p\n", "q\t"}}));
}

// A member whose key needs decoding (an escape, a non-ASCII byte) and whose value is a container
// with such keys of its own: the outer key must come out whole, on the first read of that shape
// on a thread (when the reader has no size guess for it yet) as on later ones.
TEST(JsonDecodeTest, DecodedKeyHoldingContainersWithDecodedKeys)
{
    const std::string longKey = "k234567890123456\\n";  // 17 bytes once decoded
    const std::string longerKey = std::string(40, 'i') + "\\u00e9";
    // The order of the rows matters, because they run one after another on a single thread and the
    // first needs the key memory still small. Its outer key decodes to 17 bytes and the inner one
    // to 42, so decoding the inner key makes that memory grow while the outer key is still waiting
    // to be stored.
    const DecodeCase cases[] = {
        // First, while the key text is small: the inner key outgrows it and moves it.
        {"long outer key, longer inner key",
         "{\"" + longKey + "\":{\"" + longerKey + "\":1, \"c\\t\":{\"d\\n\":2}}}",
         Value(
             Value::Map{{"k234567890123456\n", Value(Value::Map{{std::string(40, 'i') + "\xC3\xA9", 1},
                                                                {"c\t", Value(Value::Map{{"d\n", 2}})}})}})},
        {"escaped keys at two levels", R"({"a\n":{"b\t":1}})",
         Value(Value::Map{{"a\n", Value(Value::Map{{"b\t", 1}})}})},
        {"invalid UTF-8 in both keys", "{\"cU\xa0\":{\"e3}}\xff\":-23}}",
         Value(Value::Map{{"cU\xEF\xBF\xBD", Value(Value::Map{{"e3}}\xEF\xBF\xBD", -23}})}})},
        {"map inside a list", R"({"l\n":[{"m\t":1}, {"n\r":2}], "o\b":3})",
         Value(Value::Map{
             {"l\n", Value(Value::List{Value(Value::Map{{"m\t", 1}}), Value(Value::Map{{"n\r", 2}})})},
             {"o\b", 3}})},
    };
    // A new thread starts with none of the reader's kept state: each case is its first read there.
    std::thread fresh(
        [&cases]
        {
            for (const DecodeCase& c : cases)
            {
                // The first pass reads the shape without a size guess, the second with the one the
                // first pass left behind.
                for (int read = 0; read < 2; ++read)
                {
                    ExpectDecodes(c);
                }
            }
        });
    // The lambda refers to `cases` on this stack frame, so the thread must be finished before the
    // test returns.
    fresh.join();
}

// The reader keeps working memory between calls; nothing of an earlier call, failed or not,
// shows in a later one.
TEST(JsonDecodeTest, LaterCallsSeeNothingOfEarlierOnes)
{
    // The text breaks off inside four open containers and after a decoded string, so the failed
    // call stops with as much unfinished state as possible before the next one begins.
    bool success = true;
    JsonSerializer::JsonDecode(R"([{"a":[1, 2, {"b":"x\u00e9", "c":[3)", success);
    EXPECT_FALSE(success);
    EXPECT_EQ(JsonSerializer::JsonDecode(R"([3, "y"])"), Value(Value::List{3, "y"}));

    JsonSerializer::JsonDecode(R"([{"a":1, "b":2, "c":3, "d":4}, {"e":5}])", success);
    EXPECT_TRUE(success);
    EXPECT_EQ(JsonSerializer::JsonDecode(R"({"only":[{"x":1}]})"),
              Value(Value::Map{{"only", Value(Value::List{Value(Value::Map{{"x", 1}})})}}));

    // Maps of one shape but changing sizes, smaller and larger than the one before (with a
    // repeated key in the larger ones), within a call and from call to call.
    for (int round = 0; round < 2; ++round)
    {
        std::string json = "[";
        Value expected = Value::MakeList();
        // Sizes jump up and down so that a guess taken from the previous map is too large for some
        // and too small for others, including an empty map. The second round starts after a map of
        // 2 members instead of a fresh reader.
        for (int count : {1, 40, 3, 40, 0, 17, 2})
        {
            json += "{";
            Value map = Value::MakeMap();
            for (int k = 0; k < count; ++k)
            {
                // A comma follows each member, the last one too. The reader skips extra commas, so
                // the text needs no special case at the end.
                json += "\"f" + std::to_string(k) + "\":" + std::to_string(k) + ",";
                map["f" + std::to_string(k)] = k;
            }
            // Applies to the maps of 40 and 17, which surely contain f3 already. The text of the
            // larger ones then has 41 members while the decoded map has 40, with f3 overwritten in
            // its old place.
            if (count > 10)
            {
                json += "\"f3\":\"again\"";
                map["f3"] = "again";
            }
            json += "},";
            expected.Push(std::move(map));
        }
        json += "]";
        EXPECT_EQ(JsonSerializer::JsonDecode(json), expected);
    }
}

TEST(JsonDecodeTest, NestingDepthIsCapped)
{
    const int limit = JsonSerializer::MAX_DEPTH;
    // Builds `depth` lists inside one another, the innermost empty: arrays(2) is [[]]. An empty
    // container counts towards the limit like any other, so arrays(limit) is the deepest text
    // accepted.
    auto arrays = [](int depth)
    {
        return std::string(static_cast<std::size_t>(depth), '[') +
               std::string(static_cast<std::size_t>(depth), ']');
    };
    bool success = false;
    JsonSerializer::JsonDecode(arrays(limit), success);
    EXPECT_TRUE(success);
    JsonSerializer::JsonDecode(arrays(limit + 1), success);
    EXPECT_FALSE(success);

    std::string maps;
    for (int i = 0; i < limit + 1; ++i)
    {
        maps += i % 2 == 0 ? "{\"k\":" : "[";
    }
    JsonSerializer::JsonDecode(maps, success);
    EXPECT_FALSE(success);

    // Hostile input far beyond the cap fails without exhausting the stack.
    JsonSerializer::JsonDecode(std::string(1000000, '['), success);
    EXPECT_FALSE(success);
}

TEST(JsonDecodeTest, ByteOverloadReadsUtf8)
{
    const std::string text = "{\"name\":\"\xC3\xA9t\xC3\xA9\", \"n\":[1, 2.5]}";
    const std::vector<uint8_t> bytes(text.begin(), text.end());
    const Value decoded = JsonSerializer::JsonDecode(bytes);
    EXPECT_EQ(decoded, Value(Value::Map{{"name", "\xC3\xA9t\xC3\xA9"}, {"n", Value(Value::List{1, 2.5f})}}));
    // No bytes at all are malformed like the empty string, and this overload reports that as null.
    EXPECT_TRUE(JsonSerializer::JsonDecode(std::vector<uint8_t>{}).IsNull());
}

//
// Round trips
//

TEST(JsonRoundTripTest, RecordComesBackWithTheReadersKinds)
{
    Value record;
    record["event"] = "level_complete";
    record["level"] = 42;
    // Has 13 digits, few enough for plain integer form. An int64 of 16 digits would be written
    // with an exponent and come back as a float.
    record["install_time"] = int64_t{1700000000123};
    record["ratio"] = 0.25f;
    record["tiny"] = 0.00001f;
    record["three"] = 3.0f;
    record["ok"] = true;
    record["none"] = Value();
    record["text"] = "h\xC3\xA9llo \"w\xC3\xB6rld\" \xE2\x82\xAC\xF0\x9F\x98\x80 \\ / \t\x01";
    record["params"]["ids"] = Value(Value::List{1, 2, 3});
    record["params"]["nested"]["deep"] = "yes";

    const std::optional<std::string> text = JsonSerializer::JsonEncode(record);
    ASSERT_TRUE(text);
    // Everything written is printable ASCII.
    for (char c : *text)
    {
        // Works whether char is signed or not: a byte from 0x80 up is either negative or above
        // 0x7E. DEL, 0x7F, is excluded too, because the writer escapes it.
        ASSERT_TRUE(c >= 0x20 && c <= 0x7E) << static_cast<int>(c);
    }
    bool success = false;
    Value decoded = JsonSerializer::JsonDecode(*text, success);
    ASSERT_TRUE(success);

    // Integral floats come back as integers ("3"); everything else keeps its kind.
    Value expected = record;
    expected["three"] = 3;
    EXPECT_EQ(decoded, expected);
    EXPECT_EQ(decoded.Find("three")->AsFloat(), 3.0f);
    // Holds although "three" is now an integer, since 3 and 3.0f are both written as "3". One trip
    // through the reader is therefore enough to reach a stable text.
    EXPECT_EQ(JsonSerializer::JsonEncode(decoded), text);
}

// Long strings are escaped in slices; characters straddling a slice edge and worst-case
// expansion (six bytes per control character) must come out whole.
TEST(JsonRoundTripTest, LongStringsWithEscapesAtEveryOffset)
{
    const std::string emoji = "\xF0\x9F\x98\x80";
    std::vector<std::string> texts;
    // Moves the seven special bytes forward one position at a time. Byte 4096 is in turn the
    // quote, each byte of the two-byte character and each byte of the emoji, and then plain text.
    for (std::size_t prefix = 4090; prefix < 4100; ++prefix)
    {
        texts.push_back(std::string(prefix, 'a') + emoji + "\xC3\xA9\"" + std::string(5000, 'b'));
    }
    // Each of these bytes becomes six characters, so 20000 bytes grow to 120002 with the quotes.
    // Output space reckoned from the input length alone would be too small.
    texts.push_back(std::string(20000, '\x01'));
    texts.push_back(std::string(6 * 1024 * 1024, 'z'));  // above the writer's kept scratch size
    for (const std::string& text : texts)
    {
        const std::optional<std::string> json = JsonSerializer::JsonEncode(Value(text));
        ASSERT_TRUE(json);
        bool success = false;
        const Value decoded = JsonSerializer::JsonDecode(*json, success);
        ASSERT_TRUE(success);
        ASSERT_EQ(*decoded.AsString(), text);
    }
    // A small encode after a large one carries nothing over.
    EXPECT_EQ(JsonSerializer::JsonEncode(Value("x")), "\"x\"");
}

TEST(JsonRoundTripTest, LargeObjectKeepsOrderAndLastDuplicate)
{
    std::string json = "{";
    for (int i = 0; i < 10000; ++i)
    {
        json += "\"key_" + std::to_string(i) + "\":" + std::to_string(i) + ", ";
    }
    // Repeats a key from near the start after 10000 others, so the text has 10001 members and the
    // result 10000.
    json += "\"key_5\":\"last\"}";
    bool success = false;
    const Value decoded = JsonSerializer::JsonDecode(json, success);
    ASSERT_TRUE(success);
    ASSERT_EQ(decoded.Size(), 10000u);
    EXPECT_EQ(*decoded.Find("key_5")->AsString(), "last");
    EXPECT_EQ(decoded.Find("key_9999")->AsInt(), 9999);
    int index = 0;
    for (const auto& [key, value] : *decoded.AsMap())
    {
        // Checks position as well as content: key_5 has to stay at index 5 with its new value
        // instead of moving to the end.
        ASSERT_EQ(key, "key_" + std::to_string(index++));
    }
}

// Floats are written at their shortest round-trip digits, so every finite float reads back as
// exactly the same float (integral ones through the integer kinds).
TEST(JsonRoundTripTest, EveryFloatReadsBackBitExact)
{
    std::mt19937 random(12345);
    int checked = 0;
    while (checked < 200000)
    {
        // Random bit patterns spread over all exponents, both signs and the subnormals, which
        // random numeric values would hardly reach. The cast matters because mt19937's result type
        // may be wider than 32 bits, and bit_cast needs equal sizes.
        const float value = engine::compat::bit_cast<float>(static_cast<uint32_t>(random()));
        if (!std::isfinite(value))
        {
            // Infinities and NaN are written as null and have no round trip. They are skipped
            // before the counter moves, so 200000 finite values really are checked.
            continue;
        }
        ++checked;
        const std::optional<std::string> text = JsonSerializer::JsonEncode(Value(value));
        ASSERT_TRUE(text);
        bool success = false;
        const Value decoded = JsonSerializer::JsonDecode(*text, success);
        ASSERT_TRUE(success) << *text;
        // AsFloat also converts the integer kinds, which is how an integral float such as
        // 16777216, written without a point, gets back to a float.
        const std::optional<float> back = decoded.AsFloat();
        ASSERT_TRUE(back) << *text;
        // Matches -0.0f as well. The bit comparison below would reject it, as 0x80000000 comes
        // back as 0.
        if (value == 0.0f)
        {
            ASSERT_EQ(*back, 0.0f) << *text;  // "-0" reads as the integer 0
            continue;
        }
        ASSERT_EQ(engine::compat::bit_cast<uint32_t>(*back), engine::compat::bit_cast<uint32_t>(value))
            << *text;
    }
}

}  // namespace
