// engine::compat::to_chars / from_chars: the standard library's overloads, with floating-point ones
// added where it has only the integer ones (older libc++, such as the one of the WebAssembly
// toolchain). Code that converts floating-point numbers calls these, so that nothing is added
// to namespace std. The fallbacks (charconv.cpp) give the same text as the standard ones for the
// forms this code base uses: shortest round-trip digits, scientific with a precision, and
// general-format parsing.
#pragma once

#include <charconv>
#include <version>

namespace engine::compat
{
// Portable floating-point conversions, the ones the fallback overloads below forward to.
// `precision` below 0 asks for the shortest text that reads back as the same value.
std::to_chars_result FloatToChars(char* first, char* last, float value, std::chars_format format,
                                  int precision);
std::to_chars_result FloatToChars(char* first, char* last, double value, std::chars_format format,
                                  int precision);
std::from_chars_result FloatFromChars(const char* first, const char* last, float& value,
                                      std::chars_format format);
std::from_chars_result FloatFromChars(const char* first, const char* last, double& value,
                                      std::chars_format format);

using std::from_chars;
using std::to_chars;

#if !defined(__cpp_lib_to_chars)
#define ENGINE_COMPAT_FLOAT_CHARCONV 1
std::to_chars_result to_chars(char* first, char* last, float value);
std::to_chars_result to_chars(char* first, char* last, double value);
std::to_chars_result to_chars(char* first, char* last, float value, std::chars_format format);
std::to_chars_result to_chars(char* first, char* last, double value, std::chars_format format);
std::to_chars_result to_chars(char* first, char* last, float value, std::chars_format format, int precision);
std::to_chars_result to_chars(char* first, char* last, double value, std::chars_format format, int precision);
std::from_chars_result from_chars(const char* first, const char* last, float& value,
                                  std::chars_format format = std::chars_format::general);
std::from_chars_result from_chars(const char* first, const char* last, double& value,
                                  std::chars_format format = std::chars_format::general);
#endif
}  // namespace engine::compat
