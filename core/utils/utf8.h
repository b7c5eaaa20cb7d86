// Strict UTF-8: decoding one sequence and encoding one code point. Used by the JSON writer (which
// escapes every non-ASCII character as UTF-16 units) and reader (which keeps raw UTF-8 and turns
// escapes back into it). Stateless; thread-safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace VXCore::Utils
{
// U+FFFD, which stands for bytes that are not valid UTF-8, and its three-byte UTF-8 form.
inline constexpr uint32_t REPLACEMENT_CHARACTER = 0xFFFD;
inline constexpr char REPLACEMENT_UTF8[] = "\xEF\xBF\xBD";

// Length of the valid UTF-8 sequence at `text` (at most `available` bytes, at least one), or 0
// when the bytes there are not one; sets `codePoint` on success. Overlong forms, surrogates and
// values above U+10FFFF are invalid, as in any strict decoder.
std::size_t DecodeUtf8(const unsigned char* text, std::size_t available, uint32_t& codePoint);

// Appends the UTF-8 form of `codePoint` (at most U+10FFFF, not a surrogate) to `out`.
void AppendUtf8(std::string& out, uint32_t codePoint);

}  // namespace VXCore::Utils
