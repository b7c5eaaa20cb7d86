// The framework's own JSON writer and reader, used for save buckets and analytics records
// (json_writer.cpp, json_reader.cpp).
//
// The text format is fixed by what older saves hold, so it is not plain RFC 8259 output:
// - Writer: members and elements are separated by ", "; every number is written as the double
//   it converts to, in the general 15-significant-digit format (fixed notation for decimal
//   exponents -5 < e < 15, else d.dddE+XX / d.dddE-XX, trailing zeros dropped); a float is first
//   taken at its shortest decimal form, so 0.00001f is "1E-05" and 3.0f is "3". A NaN or infinite
//   number is written as null, and a finite one beyond the float range as the largest float of its
//   sign (each with a warning in the log), so that the reader reads back every text written. Every
//   character outside 0x20..0x7E is escaped as \u plus four lower-case hex digits per UTF-16 unit.
// - Reader: number text containing '.', 'e' or 'E' becomes a FLOAT; otherwise up to 9 characters
//   an INT, 10 or 11 characters an INT when the magnitude is below 2^31 else an INT64, 12 or more
//   an INT64. Commas are optional and repeated commas are skipped; a later duplicate key
//   overwrites; text after the first complete value is ignored.
//
// Stateless; every function is thread-safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/utils/value.h"

namespace VXCore::Utils
{

// Static JSON text <-> Value conversion. Failures never throw, running out of memory included:
// the writer returns nullopt (or false), the reader returns null (and reports success = false).
class JsonSerializer
{
public:
    // Initial capacity of the output text; most records and buckets fit without regrowth.
    static constexpr std::size_t BUILDER_CAPACITY = 2000;
    // Deepest nesting of lists and maps either direction accepts; deeper input fails cleanly
    // instead of exhausting the stack.
    static constexpr int MAX_DEPTH = 512;

    // The JSON text of `value`; nullopt when it cannot be written (nesting deeper than MAX_DEPTH,
    // or no memory for the text). Invalid UTF-8 in strings is written as U+FFFD; numbers as the
    // header says.
    static std::optional<std::string> JsonEncode(const Value& value);
    // Appends the text of `value` to `outJson` (reusing its capacity); on failure returns false
    // and leaves `outJson` as it was.
    static bool JsonEncode(const Value& value, std::string& outJson);
    // Hands the text of `map` (as the text of a Value holding it) to `consume` without copying
    // the map or the text: the view lives only during the call, and `consume` must not encode.
    // False, with `consume` not called, when it cannot be written; false too when `consume` runs
    // out of memory (its std::bad_alloc is caught here).
    static bool JsonEncode(const Value::Map& map, const std::function<void(std::string_view)>& consume);

    // The value of UTF-8 `json`; null on any failure (indistinguishable from the text "null":
    // use the overload with `success` when that matters).
    static Value JsonDecode(std::string_view json);
    // As above; `success` tells a decoded null from a failure.
    static Value JsonDecode(std::string_view json, bool& success);
    // UTF-8 bytes; invalid sequences inside strings read as U+FFFD.
    static Value JsonDecode(const std::vector<uint8_t>& bytes);
};

}  // namespace VXCore::Utils
