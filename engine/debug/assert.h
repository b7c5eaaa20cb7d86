// Checks of programmer mistakes: a dead handle dereferenced, an index out of its range, a
// teardown in the wrong order. ENGINE_ASSERT(condition, message) is compiled in when the build
// defines GUARDLINE_ASSERTS (the CMake option of the same name; CI's test and sanitizer builds
// switch it on) and costs nothing otherwise: the condition is then not evaluated.
//
// A failed check calls the installed handler with the file, the line, the condition's text and
// the message. The default handler prints them to stderr and aborts; a test can install one
// that throws, to check that a misuse is caught. The handler is process-wide and meant to be
// set once at start-up or by a test fixture, not raced from several threads.
#pragma once

namespace engine
{
// Called for a failed check; the default prints and aborts. A handler that returns lets the
// program go on past the check (a throwing one unwinds from it).
using AssertHandler = void (*)(const char* file, int line, const char* condition, const char* message);

// Installs `handler` (nullptr restores the default) and returns the one it replaced.
AssertHandler SetAssertHandler(AssertHandler handler);

// True when this build evaluates ENGINE_ASSERT.
constexpr bool AssertsEnabled()
{
#ifdef GUARDLINE_ASSERTS
    return true;
#else
    return false;
#endif
}

namespace detail
{
// Calls the installed handler. Out of line and cold, so a check costs one branch at its site.
[[gnu::cold, gnu::noinline]] void AssertFailed(const char* file, int line, const char* condition,
                                               const char* message);
}  // namespace detail
}  // namespace engine

#ifdef GUARDLINE_ASSERTS
#define ENGINE_ASSERT(condition, message)                                            \
    do                                                                               \
    {                                                                                \
        if (!(condition)) [[unlikely]]                                               \
            ::engine::detail::AssertFailed(__FILE__, __LINE__, #condition, message); \
    } while (false)
#else
// The condition stays compiled (so it cannot rot) but is never evaluated.
#define ENGINE_ASSERT(condition, message) \
    do                                    \
    {                                     \
        if (false)                        \
        {                                 \
            static_cast<void>(condition); \
            static_cast<void>(message);   \
        }                                 \
    } while (false)
#endif
