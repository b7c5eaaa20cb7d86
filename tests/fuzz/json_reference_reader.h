// A slow, plain reader of the framework's JSON text, the reference the JSON fuzz target compares
// JsonSerializer::JsonDecode with. Written from the format's rules alone (see
// core/utils/json_serializer.h): one character at a time, recursive, fresh strings, nothing kept
// between calls and no Value, so that it shares no code and no state with the reader under test.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace json_reference
{
// One decoded value. A map's members are keys[i] with elements[i], in first-appearance order; a
// repeated key holds the last value read for it.
struct Node
{
    enum class Kind
    {
        NULL_VALUE,
        BOOL,
        INT,    // 32-bit integer, in `integer`
        INT64,  // 64-bit integer, in `integer`
        FLOAT,  // 32-bit float, in `number`
        STRING,
        LIST,
        MAP,
    };

    Kind kind = Kind::NULL_VALUE;
    bool boolean = false;
    int64_t integer = 0;
    float number = 0.0f;
    std::string text;
    std::vector<Node> elements;
    std::vector<std::string> keys;
};

// The value of `json`, or nullopt where the reader must fail.
std::optional<Node> Read(std::string_view json);

}  // namespace json_reference
