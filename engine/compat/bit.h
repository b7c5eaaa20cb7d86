// engine::compat::bit_cast: std::bit_cast where the standard library has it, else the same over
// the compiler's built-in (older libc++, such as the one of the WebAssembly toolchain).
#pragma once

#include <bit>
#include <version>

#if !defined(__cpp_lib_bit_cast)
#include <type_traits>
#endif

namespace engine::compat
{
#if defined(__cpp_lib_bit_cast)
using std::bit_cast;
#else
template <class To, class From>
requires(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<To> &&
         std::is_trivially_copyable_v<From>) constexpr To bit_cast(const From& from) noexcept
{
    return __builtin_bit_cast(To, from);
}
#endif
}  // namespace engine::compat
