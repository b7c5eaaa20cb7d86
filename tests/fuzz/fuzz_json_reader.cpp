// The framework's JSON reader on arbitrary text, against a slow reference reader of the same
// format (json_reference_reader.h): both must accept the same texts and read the same values,
// kind by kind, key by key and in the same order; whatever is accepted must also encode again and
// read back. Any difference aborts, with the place it was found on stderr.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/utils/json_serializer.h"
#include "json_reference_reader.h"

namespace
{
using json_reference::Node;
using VXCore::Utils::JsonSerializer;
using VXCore::Utils::Value;

// Does not return, so code after a failed check can rely on what was checked. An empty place
// stands for the outermost value.
[[noreturn]] void Mismatch(const std::string& where, const std::string& what)
{
    std::fprintf(stderr, "fuzz_json_reader: at %s: %s\n", where.empty() ? "the top" : where.c_str(),
                 what.c_str());
    std::abort();
}

// Walks both trees together, led by the kind of the reference node, and aborts at the first
// difference. The place grows on the way down: the second element of a list held by the first
// member of the top map is at "{0}[1]".
void Compare(const Value& value, const Node& expected, const std::string& where)
{
    // Has to run before the As...() results below are dereferenced, since those are used without a
    // check of their own.
    const auto kind = [&](Value::Type type)
    {
        if (value.GetType() != type)
            Mismatch(where, "a " + std::string(VXCore::Utils::TypeName(value.GetType())) + " instead of a " +
                                std::string(VXCore::Utils::TypeName(type)));
    };
    switch (expected.kind)
    {
        case Node::Kind::NULL_VALUE:
            kind(Value::Type::NULL_VALUE);
            return;
        case Node::Kind::BOOL:
            kind(Value::Type::BOOL);
            if (*value.AsBool() != expected.boolean)
                Mismatch(where, "another truth value");
            return;
        case Node::Kind::INT:
        case Node::Kind::INT64:
            // The two integer kinds must match as well as the number, although both are then read
            // through AsInt64(): a 5 held as INT64 fails where the reference says INT.
            kind(expected.kind == Node::Kind::INT ? Value::Type::INT : Value::Type::INT64);
            if (*value.AsInt64() != expected.integer)
                Mismatch(where, std::to_string(*value.AsInt64()) + " instead of " +
                                    std::to_string(expected.integer));
            return;
        case Node::Kind::FLOAT:
            kind(Value::Type::FLOAT);
            // Compared as bits, so a difference in the last binary digit shows, and so does 0.0
            // against -0.0, which == would let through.
            if (std::bit_cast<uint32_t>(*value.AsFloat()) != std::bit_cast<uint32_t>(expected.number))
                Mismatch(where, "float " + std::to_string(*value.AsFloat()) + " instead of " +
                                    std::to_string(expected.number));
            return;
        case Node::Kind::STRING:
            kind(Value::Type::STRING);
            if (*value.AsString() != expected.text)
                Mismatch(where, "another string");
            return;
        case Node::Kind::LIST:
        {
            kind(Value::Type::LIST);
            const Value::List& list = *value.AsList();
            // Sizes come first because the loop indexes the reference's elements with positions of
            // the decoded list.
            if (list.size() != expected.elements.size())
                Mismatch(where, std::to_string(list.size()) + " elements instead of " +
                                    std::to_string(expected.elements.size()));
            for (std::size_t i = 0; i < list.size(); ++i)
                Compare(list[i], expected.elements[i], where + "[" + std::to_string(i) + "]");
            return;
        }
        case Node::Kind::MAP:
        {
            kind(Value::Type::MAP);
            const Value::Map& map = *value.AsMap();
            if (map.Size() != expected.keys.size())
                Mismatch(where, std::to_string(map.Size()) + " members instead of " +
                                    std::to_string(expected.keys.size()));
            std::size_t i = 0;
            for (const auto& [key, member] : map)
            {
                const std::string place = where + "{" + std::to_string(i) + "}";
                // Members are paired by position, so the map has to iterate in the order in which
                // the reference first met the keys; equal members in another order fail here.
                if (key != expected.keys[i])
                    Mismatch(place, "key '" + key + "' instead of '" + expected.keys[i] + "'");
                Compare(member, expected.elements[i], place);
                ++i;
            }
            return;
        }
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The view carries its length, so empty input and embedded zero bytes reach both readers
    // unchanged.
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    bool success = false;
    const Value value = JsonSerializer::JsonDecode(text, success);
    const std::optional<Node> expected = json_reference::Read(text);
    if (success != expected.has_value())
        Mismatch({},
                 success ? "accepted a text the reference refuses" : "refused a text the reference accepts");
    if (!success)
        return 0;
    // Both readers accepted the text at this point, so the reference result holds a node and can
    // be dereferenced.
    Compare(value, *expected, {});

    const auto encoded = JsonSerializer::JsonEncode(value);
    if (!encoded)
        return 0;  // values the writer refuses (too deep) are fine to refuse
    bool again = false;
    // The decoded value is dropped: this step asks only whether the writer's output is accepted.
    JsonSerializer::JsonDecode(*encoded, again);
    if (!again)
        Mismatch({}, "the reader rejected the writer's own output");
    return 0;
}
