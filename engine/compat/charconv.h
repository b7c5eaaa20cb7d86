// <charconv> with floating-point to_chars / from_chars also where the standard library has only
// the integer ones (older libc++, such as the one of the WebAssembly toolchain). The fallbacks
// (charconv.cpp) give the same text as the standard ones for the forms this code base uses:
// shortest round-trip digits, scientific with a precision, and general-format parsing.
#pragma once

#include <charconv>
#include <version>

namespace engine::compat
{
// Portable floating-point conversions, the ones the std overloads below forward to. `precision`
// below 0 asks for the shortest text that reads back as the same value.
std::to_chars_result FloatToChars(char* first, char* last, float value, std::chars_format format,
                                  int precision);
std::to_chars_result FloatToChars(char* first, char* last, double value, std::chars_format format,
                                  int precision);
std::from_chars_result FloatFromChars(const char* first, const char* last, float& value,
                                      std::chars_format format);
std::from_chars_result FloatFromChars(const char* first, const char* last, double& value,
                                      std::chars_format format);
}  // namespace engine::compat

#if !defined(__cpp_lib_to_chars)
#define ENGINE_COMPAT_FLOAT_CHARCONV 1
namespace std
{
to_chars_result to_chars(char* first, char* last, float value);
to_chars_result to_chars(char* first, char* last, double value);
to_chars_result to_chars(char* first, char* last, float value, chars_format format);
to_chars_result to_chars(char* first, char* last, double value, chars_format format);
to_chars_result to_chars(char* first, char* last, float value, chars_format format, int precision);
to_chars_result to_chars(char* first, char* last, double value, chars_format format, int precision);
from_chars_result from_chars(const char* first, const char* last, float& value,
                             chars_format format = chars_format::general);
from_chars_result from_chars(const char* first, const char* last, double& value,
                             chars_format format = chars_format::general);
}  // namespace std
#endif
