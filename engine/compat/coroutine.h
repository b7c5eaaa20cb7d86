// The coroutine library types under engine::compat: those of <coroutine> where the standard
// library has it, else the pre-standard ones of <experimental/coroutine> (older libc++, such as
// the one of the WebAssembly toolchain, whose compiler looks for them there).
#pragma once

#if __has_include(<coroutine>)
#include <coroutine>
#define ENGINE_COMPAT_COROUTINE_NAMESPACE std
#else
#include <experimental/coroutine>
#define ENGINE_COMPAT_COROUTINE_NAMESPACE std::experimental
#endif

namespace engine::compat
{
using ENGINE_COMPAT_COROUTINE_NAMESPACE::coroutine_handle;
using ENGINE_COMPAT_COROUTINE_NAMESPACE::coroutine_traits;
using ENGINE_COMPAT_COROUTINE_NAMESPACE::noop_coroutine;
using ENGINE_COMPAT_COROUTINE_NAMESPACE::noop_coroutine_handle;
using ENGINE_COMPAT_COROUTINE_NAMESPACE::noop_coroutine_promise;
using ENGINE_COMPAT_COROUTINE_NAMESPACE::suspend_always;
using ENGINE_COMPAT_COROUTINE_NAMESPACE::suspend_never;
}  // namespace engine::compat

#undef ENGINE_COMPAT_COROUTINE_NAMESPACE
